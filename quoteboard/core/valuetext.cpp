#include "quoteboard/core/valuetext.h"

#include "platform/leadingnumber.h"
#include "quoteboard/core/quoteboardconstants.h"

namespace halv::qb {

QStringView TakeItem(QStringView& text, QChar sep)
{
    const qsizetype at = text.indexOf(sep);
    if (at < 0) {
        const QStringView item = text;
        text = {};
        return item;
    }
    const QStringView item = text.left(at);
    text = text.mid(at + 1);
    return item;
}

int ItemInt(QStringView item)
{
    return Atoi(item);
}

double ItemDouble(QStringView item)
{
    return Atof(item);
}

bool IsListRow(int row)
{
    return row >= 1 && row <= kMaxRow;
}

} // namespace halv::qb
