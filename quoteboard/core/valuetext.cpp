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
    const QByteArray bytes = item.toLatin1();
    return Atoi(std::string_view(bytes.constData(), size_t(bytes.size())));
}

double ItemDouble(QStringView item)
{
    const QByteArray bytes = item.toLatin1();
    return Atof(std::string_view(bytes.constData(), size_t(bytes.size())));
}

bool IsListRow(int row)
{
    return row >= 1 && row <= kMaxRow;
}

} // namespace halv::qb
