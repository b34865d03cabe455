/*
 * Turns history request parameters into comma-separated command lines and reads the text of the
 * replies back into fields, kinds, numbers and dates. A request ends with an id made of its type
 * and number, which the id parser takes apart again, so a reply can be matched to its request. The
 * functions keep no state between calls: results go into the return value or the caller's
 * arguments.
 */
#include "controls/history/historyprotocol.h"

#include "feedwire/exchangetime.h"
#include "feedwire/feedvalue.h"
#include "platform/leadingnumber.h"

#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace halv {

// The ranges rest on the numeric order of the type constants: a new one placed between two others
// joins their group.
HistoryGroup GroupOfType(int type)
{
    if (type >= kHTX && type <= kHTT)
        return HistoryGroup::Ticks;
    if (type >= kHIX && type <= kHIT)
        return HistoryGroup::Intervals;
    if (type >= kHDX && type <= kHMX)
        return HistoryGroup::Days;
    return HistoryGroup::None;
}

bool IsOpenEndedRequest(int type, const HistoryRequestParams& p)
{
    switch (type) {
    case kHTX: case kHIX: case kHDX: return true;
    // This request sends no end date, so only the filter's end time can close it.
    case kHTD: return p.endFilterTime.empty();
    case kHTT: return p.endDate.empty() && p.endTime.empty() && p.endFilterTime.empty();
    case kHID: case kHIT: return p.endDate.empty() && p.endTime.empty();
    case kHDT: return p.endDate.empty();
    default: return false; // weekly, monthly, and no request
    }
}

// A type without a case gives an empty string, not even a newline. Doubled commas leave a field
// empty so that those after it keep their positions.
std::string FormatHistoryRequest(const HistoryRequestParams& p, uint64_t number)
{
    // Type 3 with number 42 gives "342". The type must stay a single digit, because ParseHistoryId
    // takes just the first character as the type.
    const std::string id = std::to_string(p.type) + std::to_string(number);
    const std::string& s = p.symbol;
    auto n = [](int v) { return std::to_string(v); };
    auto joined = [](const std::string& date, const std::string& time) { return date + ' ' + time; };
    std::string line;
    switch (p.type) {
    case kHTX: line = "HTX," + s + ',' + n(p.maxDatapoints) + ',' + p.direction; break;
    case kHTD:
        line = "HTD," + s + ',' + n(p.days) + ",," + p.beginFilterTime + ',' + p.endFilterTime + ',' + p.direction;
        break;
    case kHTT:
        line = "HTT," + s + ',' + joined(p.beginDate, p.beginTime) + ',' + joined(p.endDate, p.endTime) + ",,"
               + p.beginFilterTime + ',' + p.endFilterTime + ',' + p.direction;
        break;
    case kHIX: line = "HIX," + s + ',' + n(p.interval) + ',' + n(p.maxDatapoints) + ',' + p.direction; break;
    case kHID:
        line = "HID," + s + ',' + n(p.interval) + ',' + n(p.days) + ",," + p.beginFilterTime + ','
               + p.endFilterTime + ',' + p.direction;
        break;
    case kHIT:
        line = "HIT," + s + ',' + n(p.interval) + ',' + joined(p.beginDate, p.beginTime) + ','
               + joined(p.endDate, p.endTime) + ",," + p.beginFilterTime + ',' + p.endFilterTime + ','
               + p.direction;
        break;
    case kHDX: line = "HDX," + s + ',' + n(p.maxDatapoints) + ',' + p.direction; break;
    case kHDT: line = "HDT," + s + ',' + p.beginDate + ',' + p.endDate + ",," + p.direction; break;
    case kHWX: line = "HWX," + s + ',' + n(p.maxDatapoints) + ',' + p.direction; break;
    case kHMX: line = "HMX," + s + ',' + n(p.maxDatapoints) + ',' + p.direction; break;
    default: return {};
    }
    line += ',';
    line += id;
    line += '\n';
    return line;
}

// Splits "342" into type 3 and number 42; on false, id is left as it was.
bool ParseHistoryId(std::string_view field, HistoryId& id)
{
    // One type digit and at most 18 more: the largest number, 18 nines, fits 64 bits, so the loop
    // below cannot wrap before the limit is checked.
    if (field.size() < 2 || field.size() > 19 || field[0] < '0' || field[0] > '9')
        return false;
    uint64_t number = 0;
    for (char c : field.substr(1)) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + uint64_t(c - '0');
    }
    if (number > kMaxRequestNumber)
        return false;
    id.type = field[0] - '0';
    id.number = number;
    return true;
}

HistoryLineKind ClassifyHistoryLine(std::string_view line, std::string_view field1)
{
    if (line.empty() || line[0] == 'E' || line[0] == 'S')
        return HistoryLineKind::Ignored;
    // End and notice lines start alike here; only the end message within the field tells them
    // apart.
    if (!field1.empty() && (field1[0] == '!' || field1[0] == 'E'))
        return field1.find(kEndMessage) != std::string_view::npos ? HistoryLineKind::End
                                                                     : HistoryLineKind::Notice;
    return HistoryLineKind::Data;
}

// The fields are views into line, so they last only as long as its buffer. Empty fields in the
// middle are kept, but a comma at the very end adds none: "a,,b," gives "a", "" and "b".
void SplitHistoryFields(std::string_view line, std::vector<std::string_view>& fields)
{
    // Commas are found sixteen bytes at a time; the tail byte by byte, so
    // nothing past the line is read.
    fields.clear();
    const char* const begin = line.data();
    const size_t n = line.size();
    size_t start = 0;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    for (; i + 16 <= n; i += 16) {
        auto mask = unsigned(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i)), comma)));
        // Bit k stands for byte i + k. Taking the lowest bit first keeps the fields in order:
        // commas at 3 and 7 give mask 0x88, then 0x80 once the first is cleared. A field may span
        // blocks, as start carries over.
        while (mask) {
            const size_t at = i + size_t(__builtin_ctz(mask));
            fields.emplace_back(begin + start, at - start);
            start = at + 1;
            mask &= mask - 1;
        }
    }
#endif
    for (; i < n; ++i) {
        if (begin[i] == ',') {
            fields.emplace_back(begin + start, i - start);
            start = i + 1;
        }
    }
    if (start < n)
        fields.emplace_back(begin + start, n - start);
}

// With a point, the code is ten plus the number of decimals, held within 11 to 30: "12.34" gives 5
// - 2 + 9 = 12, and "5." gives 10, raised to 11.
int DisplayCodeFromPrice(std::string_view priceText)
{
    const size_t point = priceText.find('.');
    const long position = point == std::string_view::npos ? -1 : long(point);
    const long code = long(priceText.size()) - position + 9;
    return code < 11 ? 11 : code > 30 ? 30 : int(code);
}

// Too large a magnitude becomes INT64_MAX or its negative, so the negation cannot overflow.
int64_t ReadFeedInt64(std::string_view text)
{
    const detail::Magnitude m = detail::ReadMagnitude<10>(text, uint64_t(INT64_MAX));
    const auto v = m.overflow ? INT64_MAX : int64_t(m.value);
    return m.negative ? -v : v;
}

// Codes are taken from the lowest byte up, until the first zero byte: "3D87" gives 0x87, then
// 0x3D, and returns 2. A value over 32 bits gives none. Entries past the returned count are not
// written.
int ParseConditionCodes(std::string_view hexText, std::array<uint8_t, 4>& codes)
{
    const detail::Magnitude m = detail::ReadMagnitude<16>(hexText, UINT32_MAX);
    const uint64_t value = m.overflow ? 0 : m.value;
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        const auto code = uint8_t((value >> (8 * i)) & 0xff);
        if (code == 0)
            break;
        codes[size_t(count++)] = code;
    }
    return count;
}

namespace {

// Needs exactly count digits from at; value changes only on success.
bool Digits(std::string_view text, size_t at, size_t count, int& value)
{
    if (at + count > text.size())
        return false;
    int v = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

} // namespace

// Reads by fixed position, as in "2024-03-05 09:30:15.123456", without looking at the separators
// or at calendar ranges. Microseconds need all six digits. On false, s may be partly filled.
bool ParseHistoryStamp(std::string_view t, StampForm form, HistoryStamp& s)
{
    s = HistoryStamp{};
    if (!Digits(t, 0, 4, s.year) || !Digits(t, 5, 2, s.month) || !Digits(t, 8, 2, s.day))
        return false;
    if (form == StampForm::Date)
        return true;
    if (!Digits(t, 11, 2, s.hour) || !Digits(t, 14, 2, s.minute) || !Digits(t, 17, 2, s.second))
        return false;
    return form == StampForm::Time || Digits(t, 20, 6, s.microseconds);
}

// Reads month, day, year, and writes the results only when the whole text fits; whether the day
// exists is left to the caller.
bool ParseTradeDate(std::string_view mdy, int& year, int& month, int& day)
{
    mdy = TrimCSpace(mdy);
    // Up to maxDigits digits (at least one), then the separator or the end.
    auto number = [&mdy](size_t maxDigits, char separator, int& value) {
        size_t n = 0;
        int v = 0;
        while (n < mdy.size() && n < maxDigits && mdy[n] >= '0' && mdy[n] <= '9')
            v = v * 10 + (mdy[n++] - '0');
        if (n == 0)
            return false;
        mdy.remove_prefix(n);
        if (separator) {
            if (mdy.empty() || mdy.front() != separator)
                return false;
            mdy.remove_prefix(1);
        }
        value = v;
        return true;
    };
    int m, d, y;
    // Each call takes its part off the front of mdy, so the order matters. Text left after the
    // year refuses the date, as the fifth digit in "3/5/20245" does.
    if (!number(2, '/', m) || !number(2, '/', d) || !number(4, '\0', y) || !mdy.empty())
        return false;
    // Two-digit years: below 50 is this century, 50 to 99 the last one.
    year = y < 50 ? y + 2000 : y < 100 ? y + 1900 : y;
    month = m;
    day = d;
    return true;
}

// Adds what ParseTradeDate leaves open: the earliest year, and whether the date exists. A date
// such as 2/30 returns false but has already overwritten day.
bool ParseTradeDay(std::string_view mdy, OleDateTime& day)
{
    int year, month, dayOfMonth;
    if (!ParseTradeDate(mdy, year, month, dayOfMonth) || year < kFirstFeedYear)
        return false;
    day = OleDateTime(year, month, dayOfMonth, 0, 0, 0);
    return day.IsValid();
}

OleDateTime LiveTradeDay(std::string_view mdy)
{
    OleDateTime day;
    if (ParseTradeDay(mdy, day))
        return day;
    // An unreadable date becomes the exchange's current day, which the result does not show; a
    // caller who must know asks ParseTradeDay.
    const QDate session = ExchangeTime::Today();
    return OleDateTime(session.year(), session.month(), session.day(), 0, 0, 0);
}

} // namespace halv
