#include "quoteboard/core/valuetext.h"

#include "platform/leadingnumber.h"
#include "quoteboard/core/quoteboardconstants.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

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

namespace {

// The item's bytes when every character is ASCII: numbers hold no other.
std::optional<std::string> AsciiOf(QStringView item)
{
    if (item.isEmpty())
        return std::nullopt;
    std::string bytes;
    bytes.reserve(size_t(item.size()));
    for (const QChar c : item) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
        bytes += char(c.unicode());
    }
    return bytes;
}

} // namespace

std::optional<double> WholeDouble(QStringView item)
{
    const std::optional<std::string> bytes = AsciiOf(item);
    if (!bytes || IsCSpace(bytes->front()))
        return std::nullopt;
    size_t used = 0;
    const double value = Strtod(*bytes, &used);
    if (used != bytes->size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> WholeInt(QStringView item)
{
    const std::optional<std::string> bytes = AsciiOf(item);
    if (!bytes || IsCSpace(bytes->front()))
        return std::nullopt;
    size_t used = 0;
    const int64_t value = Strtoll(*bytes, &used);
    if (used != bytes->size() || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

bool IsListRow(int row)
{
    return row >= 1 && row <= kMaxRow;
}

} // namespace halv::qb
