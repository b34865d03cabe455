#include "splitcommalist.h"

namespace halv {

void SplitCommaList(const QString& text, QStringList& out)
{
    out.clear();
    qsizetype start = 0;
    for (qsizetype comma = text.indexOf(QLatin1Char(',')); comma >= 0;
         comma = text.indexOf(QLatin1Char(','), start)) {
        out.append(text.mid(start, comma - start));
        start = comma + 1;
    }
    if (start < text.size())
        out.append(text.mid(start));
}

} // namespace halv
