#include "splitcommalist.h"

#include "common/splitstring.h"

namespace halv {

void SplitCommaList(const QString& text, QStringList& out)
{
    SplitString(QLatin1Char(','), text, out);
}

} // namespace halv
