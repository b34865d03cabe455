/*
 * Parses a decimal colour digit by digit, refusing signs and inner blanks.
 */
#include "platform/colortext.h"

namespace halv {

std::optional<quint32> ColorFromText(QStringView text)
{
    const QStringView digits = text.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + quint64(c.unicode() - u'0');
        // Tested per digit, so 64 bits never wrap, however long the text.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return quint32(value) & 0x00FFFFFFu;
}

} // namespace halv
