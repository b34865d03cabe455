/*
 * Turns one raw feed line into a headline value and supplies the keys by which headlines are
 * filtered and sorted. Parsing cuts fields off the front of a view, checks their form and copies
 * them into strings only once the checks have passed, so a caller gets a whole headline or none.
 * Sorting and the clock text both rest on the fixed-width stamp.
 */
#include "newsheadline.h"

#include <algorithm>

namespace {

// The next comma-separated field; false when there is no comma left.
bool takeField(std::string_view& rest, std::string_view& field)
{
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos)
        return false;
    field = rest.substr(0, comma);
    rest.remove_prefix(comma + 1);
    return true;
}

bool allDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool NewsHeadline::names(std::string_view symbol) const
{
    return std::find(symbols.begin(), symbols.end(), symbol) != symbols.end();
}

std::string NewsHeadline::timeOfDay() const
{
    if (dateTime.size() != 15 || dateTime[8] != ' ')
        return {};
    // The six digits after the blank: "20240105 093015" leaves "093015", which becomes "09:30:15".
    const std::string_view t = std::string_view(dateTime).substr(9);
    return std::string(t.substr(0, 2)) + ':' + std::string(t.substr(2, 2)) + ':' + std::string(t.substr(4, 2));
}

// The stamp has a fixed width, so comparing the texts compares time first and story number second.
// Id "987" gets 17 zeros in front and so sorts before "1000"; an id of 20 or more characters goes
// in as it is.
std::string NewsHeadline::orderKey() const
{
    // Story numbers are digits: left-padded they sort as numbers do.
    constexpr size_t kWidth = 20;
    std::string key = dateTime;
    key += ' ';
    if (storyId.size() < kWidth)
        key.append(kWidth - storyId.size(), '0');
    key += storyId;
    return key;
}

bool NewsHeadline::isNewerThan(const NewsHeadline& other) const
{
    return orderKey() > other.orderKey();
}

std::optional<NewsHeadline> NewsHeadline::parse(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    std::string_view rest = line;
    std::string_view kind, source, id, symbols, stamp;
    // Five commas are needed; what follows the fifth is the text, which may be empty.
    if (!takeField(rest, kind) || kind != "N" || !takeField(rest, source) || !takeField(rest, id)
        || !takeField(rest, symbols) || !takeField(rest, stamp))
        return std::nullopt;
    if (!allDigits(id) || symbols.empty() || stamp.size() != 15 || stamp[8] != ' '
        || !allDigits(stamp.substr(0, 8)) || !allDigits(stamp.substr(9)))
        return std::nullopt;
    NewsHeadline h;
    h.source = std::string(source);
    h.storyId = std::string(id);
    while (!symbols.empty()) {
        const size_t colon = symbols.find(':');
        const std::string_view one = symbols.substr(0, colon);
        if (!one.empty())
            h.symbols.emplace_back(one);
        if (colon == std::string_view::npos)
            break;
        symbols.remove_prefix(colon + 1);
    }
    // A field such as ":" is not empty, yet it names no symbol.
    if (h.symbols.empty())
        return std::nullopt;
    h.dateTime = std::string(stamp);
    h.text = std::string(rest);
    return h;
}
