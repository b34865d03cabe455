/*
 * Turns one request line into a checked ScanRequest, or into nothing. The line is split at its
 * commas, the number of parts is tested, and only then are the fixed fields and the criteria
 * groups read by position. Numbers must fill their part completely, and a single bad one refuses
 * the whole line.
 */
#include "nyrolink/scanrequest.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace nyro {

namespace {

// The field codes of the scanner's criteria table.
constexpr int kFieldCodes[] = {0,  1,  3,  4,  5,  7,  8,  9,  11, 12, 13, 14, 15, 16, 17, 18,
                               19, 20, 21, 38, 22, 23, 25, 26, 27, 28, 29, 30, 31, 34, 36, 37};

// The parts are views into text and live no longer than it does. Empty parts are kept, so
// positions hold and a missing number is refused later.
std::vector<std::string_view> splitAtCommas(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return parts;
        text.remove_prefix(comma + 1);
    }
}

bool readInt(std::string_view text, int& out)
{
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars stops at the first character it cannot use, so the end is compared too: "12x" is
    // refused, not read as 12.
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool readDouble(std::string_view text, double& out)
{
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also reads "inf" and "nan", which no criterion could compare sensibly.
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(out);
}

} // namespace

bool ScanRequest::knownField(int code)
{
    return std::find(std::begin(kFieldCodes), std::end(kFieldCodes), code) != std::end(kFieldCodes);
}

std::optional<ScanRequest> ScanRequest::parse(std::string_view line)
{
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || line.front() != 'w')
        return std::nullopt;
    line.remove_prefix(1);
    const std::vector<std::string_view> parts = splitAtCommas(line);
    // Five fixed fields and at least one group of four: 9, 13 or 17 parts pass, 10 does not. The
    // loop below relies on this when it reads up to i + 3.
    if (parts.size() < 9 || (parts.size() - 5) % 4 != 0)
        return std::nullopt;
    ScanRequest r;
    r.login = std::string(parts[0]);
    if (!readInt(parts[1], r.rows) || !readInt(parts[2], r.mask) || !readInt(parts[3], r.direction)
        || !readInt(parts[4], r.field))
        return std::nullopt;
    if (r.rows < 0 || r.mask < 0 || r.mask > 15 || (r.direction != 0 && r.direction != 1)
        || (r.field != kNoField && !knownField(r.field)))
        return std::nullopt;
    // Too many rows are cut, not refused: 200 becomes 50.
    r.rows = std::min(r.rows, kMaxRows);
    for (size_t i = 5; i < parts.size(); i += 4) {
        Criterion c;
        if (!readInt(parts[i], c.field) || !readInt(parts[i + 1], c.condition) || !readDouble(parts[i + 2], c.value1)
            || !readDouble(parts[i + 3], c.value2))
            return std::nullopt;
        if (c.condition < None || c.condition > Smallest)
            return std::nullopt;
        // "0,0,0,0" is no criterion: the field code 0 with no condition.
        if (c.condition != None && c.field != kNoField && !knownField(c.field))
            return std::nullopt;
        r.criteria.push_back(c);
    }
    return r;
}

} // namespace nyro
