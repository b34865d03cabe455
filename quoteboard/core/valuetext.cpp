/*
 * Splits list values into fields and reads numbers from them, leniently or strictly. TakeItem
 * shortens the caller's view and returns another into the same characters, so the text behind them
 * must outlive both. The Item readers accept a number with other text after it; the Whole readers
 * go through WholeNumber, which refuses the item unless the number fills it.
 */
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
    // Steps over the separator: "1,4," gives "1" and leaves "4,"; after "4" nothing is left.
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

// The number in the item's bytes and how many it took, when every character
// is ASCII and no blank leads (numbers hold no other); none else.
template <class Number, class Read>
std::optional<Number> WholeNumber(QStringView item, Read read)
{
    std::string bytes;
    bytes.reserve(size_t(item.size()));
    for (const QChar c : item) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
        bytes += char(c.unicode());
    }
    if (bytes.empty() || IsCSpace(bytes.front()))
        return std::nullopt;
    size_t used = 0;
    const Number value = read(bytes, &used);
    // "12x" uses two of three bytes and is refused.
    if (used != bytes.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> WholeDouble(QStringView item)
{
    const auto value = WholeNumber<double>(item, [](std::string_view t, size_t* used) { return Strtod(t, used); });
    return value && std::isfinite(*value) ? value : std::nullopt;
}

std::optional<int> WholeInt(QStringView item)
{
    const auto value = WholeNumber<int64_t>(item, [](std::string_view t, size_t* used) { return Strtoll(t, used); });
    // Read in 64 bits first, so 2147483648 is refused instead of wrapping.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

bool IsListRow(int row)
{
    return row >= 1 && row <= kMaxRow;
}

} // namespace halv::qb
