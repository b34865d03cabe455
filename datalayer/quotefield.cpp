#include "datalayer/quotefield.h"

#include "platform/leadingnumber.h"
#include "datalayer/datalayerlog.h"
#include "datalayer/l1fieldtables.h"
#include "datalayer/l1namecache.h"
#include "feedwire/feedvalue.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace halv {

void detail::BadQuoteFieldKind() {}

namespace {

constexpr size_t kTickHistoryLength = 10;

template <class M, class V>
inline void SetWithChange(M& member, V value)
{
    // Prices move either way at random: arithmetic on the comparisons, not
    // branches (a higher value also differs: flat - 1 + 2 is up).
    static_assert(kQuoteDown == kQuoteFlat - 1 && kQuoteUp == kQuoteFlat + 1);
    const int higher = value > member.value;
    const int differs = value != member.value;
    const int moved = kQuoteFlat - differs + 2 * higher;
    member.state = member.state != kQuoteNeverSet ? moved : kQuoteFlat;
    member.value = value;
}

// Values refused on this thread since the last line that reported them.
thread_local uint64_t t_refused = 0;
thread_local uint64_t t_refusedTotal = 0;

// A price, change or percentage the feed cannot mean keeps the member as it
// was: no window shows NaN, an infinity or 1e308.
inline void SetPrice(sQuoteValue& member, double value)
{
    if (IsFeedPrice(value))
        SetWithChange(member, value);
    else
        ++t_refused;
}

// Counts (sizes, volumes, tick ids) come here read and checked: never below
// zero, at most 2^63-1.
inline void SetCount(sQuoteCount& member, uint64_t value)
{
    SetWithChange(member, value);
}

inline void SetInt(sQuoteInt& member, int32_t value)
{
    SetWithChange(member, value);
}


inline void SetText(sQuoteText& member, std::string_view text)
{
    member.value = text;
    member.state = kQuoteFlat;
}

// A date that could not be read: the default date, marked invalid.
inline OleDateTime BadDate()
{
    OleDateTime d = DefaultQuoteDate();
    d.SetStatus(OleDateTime::invalid);
    return d;
}

// Two-digit years: below 50 is this century, 50 to 99 the last one.
inline int PivotYear(int year)
{
    if (year < 50)
        return year + 2000;
    if (year < 100)
        return year + 1900;
    return year;
}

inline OleDateTime MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    OleDateTime d;
    if (!IsFeedYear(year) || d.SetDateTime(year, month, day, hour, minute, second) != 0)
        return BadDate();
    return d;
}

// sscanf-like reading of "%d" and of a literal character.
struct Scanner {
    std::string_view text;

    bool Int(int& out)
    {
        size_t used = 0;
        const int32_t v = Strtol(text, 10, &used);
        if (used == 0)
            return false;
        out = v;
        text.remove_prefix(used);
        return true;
    }
    bool Double(double& out)
    {
        size_t used = 0;
        const double v = Strtod(text, &used);
        if (used == 0)
            return false;
        out = v;
        text.remove_prefix(used);
        return true;
    }
    bool Literal(char c)
    {
        if (text.empty() || text.front() != c)
            return false;
        text.remove_prefix(1);
        return true;
    }
    void Space()
    {
        while (!text.empty() && IsCSpace(text.front()))
            text.remove_prefix(1);
    }
};

// "%d/%d/%d" or, with two parts, "%d/%d"; parts that are missing stay 0.
inline void ScanDate(Scanner& s, int* parts, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !s.Literal('/'))
            return;
        if (!s.Int(parts[i]))
            return;
    }
}

// Equal texts of n characters, n up to 16, compared without a call.
inline bool SameShortText(const char* a, const char* b, size_t n)
{
    if (n < 8)
        return std::memcmp(a, b, n) == 0;
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&a1, a + n - 8, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&b1, b + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

void ParseDate(sQuoteDate& member, std::string_view field)
{
    // The dates of one line, and of line after line, are mostly the same day.
    struct LastDate {
        char text[16];
        size_t size = 0;
        OleDateTime value;
    };
    thread_local LastDate last;
    static_assert(sizeof(last.text) <= 16);
    if (field.size() == last.size && SameShortText(field.data(), last.text, field.size())) {
        member.value = last.value;
    } else {
        int mdy[3] = {0, 0, 0};
        Scanner s{field};
        ScanDate(s, mdy, 3);
        member.value = MakeDate(PivotYear(mdy[2]), mdy[0], mdy[1]);
        if (field.size() <= sizeof(last.text)) {
            std::memcpy(last.text, field.data(), field.size());
            last.size = field.size();
            last.value = member.value;
        }
    }
    member.state = kQuoteFlat;
}

void ParseMonthDay(sQuoteDate& member, std::string_view field)
{
    int md[2] = {0, 0};
    Scanner s{field};
    ScanDate(s, md, 2);
    member.value = MakeDate(kMonthDayYear, md[0], md[1]);
    member.state = kQuoteFlat;
}

void ParseTimeOfDay(sQuoteTime& member, std::string_view field)
{
    static constexpr std::string_view kMarkers = "tTbao";
    char marker = 't';
    const size_t at = field.find_first_of(kMarkers);
    std::string stripped; // short enough to stay in the string's own buffer
    if (at != std::string_view::npos) {
        marker = field[at];
        stripped.reserve(field.size());
        for (char c : field)
            if (c != marker)
                stripped.push_back(c);
        field = stripped;
    }
    int hms[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const size_t colon = field.find(':');
        hms[i] = Strtol(field.substr(0, colon), 10);
        if (colon == std::string_view::npos)
            break;
        field.remove_prefix(colon + 1);
    }
    member.marker = marker;
    member.value = MakeDate(1980, 1, 1, hms[0], hms[1], hms[2]);
    member.state = kQuoteFlat;
}

void ParseRatioDate(sQuoteRatioDate& member, std::string_view field)
{
    double ratio = 0.0;
    int mdy[3] = {0, 0, 0};
    Scanner s{field};
    if (s.Double(ratio)) {
        s.Space();
        ScanDate(s, mdy, 3);
    }
    member.ratio = ratio;
    if (mdy[0] >= 1 && mdy[0] <= 12 && mdy[1] > 0) {
        member.date.value = MakeDate(PivotYear(mdy[2]), mdy[0], mdy[1]);
        member.date.state = kQuoteFlat;
    } else {
        member.date.value = DefaultQuoteDate();
        member.date.state = kQuoteNeverSet;
    }
}

void ParseMonthName(sQuoteText& member, std::string_view field)
{
    static constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                                   "July",    "August",   "September", "October", "November", "December"};
    const int month = Atoi(field);
    SetText(member, month >= 1 && month <= 12 ? kMonths[month - 1] : std::string_view("Invalid"));
}

void ParseTick(sQuoteText& member, std::string_view field, bool history)
{
    char mark = 0;
    int state = kQuoteNeverSet;
    switch (Atoi(field)) {
    case 173: mark = '+'; state = kQuoteUp; break;
    case 175: mark = '-'; state = kQuoteDown; break;
    case 183: mark = '.'; state = kQuoteFlat; break;
    default: break;
    }
    if (history) {
        // Newest mark first; the history keeps its first ten marks.
        const std::string_view old = member.value.view().substr(0, kTickHistoryLength);
        if (mark) {
            char marks[kTickHistoryLength];
            marks[0] = mark;
            const size_t kept = std::min(old.size(), kTickHistoryLength - 1);
            std::memcpy(marks + 1, old.data(), kept);
            member.value.assign(std::string_view(marks, kept + 1));
        } else if (old.size() != member.value.size()) {
            member.value.assign(old);
        }
    } else {
        member.value.assign(mark ? std::string_view(&mark, 1) : std::string_view());
    }
    member.state = state;
}

// The resolver of one parse, and the thread's names kept from line to line.
struct sNames {
    const CL1NameResolver* resolver;
    CL1NameCache& cache;

    std::string_view Market(long id) const { return cache.MarketName(resolver, id); }
};

CL1NameCache& ThreadNames()
{
    thread_local CL1NameCache cache;
    return cache;
}

// A market centre text as the socket keeps it: the name of the id it starts
// with, or the text itself when it holds no number.
void SetMarketName(sQuoteText& member, std::string_view field, const sNames& names)
{
    size_t used = 0;
    const long id = Strtol(field, 10, &used);
    SetText(member, used ? names.Market(id) : field);
}

void SetIdAndName(sQuoteInt& id, sQuoteText& name, long value, std::string_view text)
{
    id.value = static_cast<int>(value);
    id.state = kQuoteFlat;
    SetText(name, text);
}

// Region ids joined by "-" become their market names joined by "-".
void ParseRegionNames(sQuoteText& out, std::string_view field, const sNames& names)
{
    SetText(out, names.cache.RegionNames(names.resolver, field));
}

inline bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

template <class Rec>
void ApplyField(const sQuoteField<Rec>& f, std::string_view field, Rec& rec, const sNames& names)
{
    switch (f.type) {
    case kFieldHex: {
        sQuoteInt& m = rec.*f.asInt;
        m.value = Strtol(field, 16);
        m.state = kQuoteFlat;
        break;
    }
    case kFieldInt: {
        int32_t value = 0;
        if (ReadsAsFeedInteger(field, &value))
            SetInt(rec.*f.asInt, value);
        else
            ++t_refused;
        break;
    }
    case kFieldCount: {
        int64_t value = 0;
        if (ReadsAsFeedCount(field, kMaxFeedCount, &value))
            SetCount(rec.*f.asCount, static_cast<uint64_t>(value));
        else
            ++t_refused;
        break;
    }
    case kFieldPrice:
    case kFieldPercent: {
        double value = 0.0;
        if (ReadsAsFeedPrice(field, &value))
            SetPrice(rec.*f.asValue, f.type == kFieldPercent ? value * 100.0 : value);
        else
            ++t_refused;
        break;
    }
    case kFieldText:
        SetText(rec.*f.asText, field);
        break;
    case kFieldDate:
        ParseDate(rec.*f.asDate, field);
        break;
    case kFieldMonthDay:
        ParseMonthDay(rec.*f.asDate, field);
        break;
    case kFieldTimeOfDay:
        ParseTimeOfDay(rec.*f.asTime, field);
        break;
    case kFieldRatioDate:
        ParseRatioDate(rec.*f.asRatio, field);
        break;
    case kFieldTradePrice: {
        if constexpr (std::is_same_v<Rec, sQuoteRec>) {
            if (EqualsNoCase(field, "Not Found")) {
                rec.symbol.state = kQuoteFlat;
                SetText(rec.tradeStatusText, "Not Found");
                SetPrice(rec.*f.asValue, 0.0); // the status's price, as atof reads it
                break;
            }
        }
        double value = 0.0;
        if (ReadsAsFeedPrice(field, &value))
            SetPrice(rec.*f.asValue, value);
        else
            ++t_refused;
        break;
    }
    case kFieldMonthName:
        ParseMonthName(rec.*f.asText, field);
        break;
    case kFieldTickHistory:
    case kFieldTick:
        ParseTick(rec.*f.asText, field, f.type == kFieldTickHistory);
        break;
    case kFieldListedMarket:
        if constexpr (std::is_same_v<Rec, sFundamentalRec>) {
            const long id = Strtol(field, 10);
            SetIdAndName(rec.listedMarket, rec.listedMarketName, id, names.Market(id));
        }
        break;
    case kFieldSecurityType:
        if constexpr (std::is_same_v<Rec, sFundamentalRec>) {
            const long id = Strtol(field, 10);
            SetIdAndName(rec.securityType, rec.securityTypeName, id,
                         names.resolver ? names.resolver->SecurityTypeName(id) : std::string_view());
        }
        break;
    case kFieldTradeMarketCenter:
    case kFieldBidMarketCenter:
    case kFieldAskMarketCenter:
        if constexpr (std::is_same_v<Rec, sQuoteRec>) {
            const long id = Strtol(field, 10);
            const std::string_view name = names.Market(id);
            if (f.type == kFieldTradeMarketCenter)
                SetIdAndName(rec.tradeMarketCenterId, rec.tradeMarketCenterName, id, name);
            else if (f.type == kFieldBidMarketCenter)
                SetIdAndName(rec.bidMarketCenter, rec.bidMarketCenterName, id, name);
            else
                SetIdAndName(rec.askMarketCenter, rec.askMarketCenterName, id, name);
        }
        break;
    case kFieldRegions:
        SetText(rec.*f.asText, field);
        if constexpr (std::is_same_v<Rec, sQuoteRec>)
            ParseRegionNames(rec.regionNames, field, names);
        break;
    default: // skipped positions and unknown codes
        break;
    }
}


// A table position compiled for the scan: its conversion, where a numeric or
// text member lies in the record, and whether the number can be read in place.
struct sFieldStep {
    uint32_t offset = 0;
    QuoteFieldType type = kFieldSkip;
    uint8_t flags = 0;
    uint8_t marketBit = 0; // a quote's market centre text: its bit in the named mask
    bool time = false;     // a text that holds a time of day
};

enum : uint8_t {
    kStepInteger = 1, // kFieldHex, kFieldInt, kFieldCount
    kStepDecimal = 2, // kFieldPrice, kFieldPercent, kFieldTradePrice
    kStepShort = 4,   // all of them but kFieldHex: the short decimal forms apply
};

// The text members that hold times of day.
template <class Rec>
bool IsTimeMember(sQuoteText Rec::*member)
{
    if constexpr (std::is_same_v<Rec, sQuoteRec>)
        return member == &sQuoteRec::bidTime || member == &sQuoteRec::askTime
               || member == &sQuoteRec::mostRecentTradeTime || member == &sQuoteRec::extendedTradeTime
               || member == &sQuoteRec::lastTime;
    else
        return false;
}

template <class Rec, class M>
uint32_t MemberOffset(const Rec& probe, M Rec::*member)
{
    return static_cast<uint32_t>(reinterpret_cast<const char*>(&(probe.*member))
                                 - reinterpret_cast<const char*>(&probe));
}

template <class Rec>
sFieldStep CompileStep(const sQuoteField<Rec>& f, const Rec& probe)
{
    sFieldStep s;
    s.type = f.type;
    switch (f.type) {
    case kFieldHex:
        s.offset = MemberOffset(probe, f.asInt);
        s.flags = kStepInteger;
        break;
    case kFieldInt:
        s.offset = MemberOffset(probe, f.asInt);
        s.flags = kStepInteger | kStepShort;
        break;
    case kFieldCount:
        s.offset = MemberOffset(probe, f.asCount);
        s.flags = kStepInteger | kStepShort;
        break;
    case kFieldPrice:
    case kFieldPercent:
    case kFieldTradePrice:
        s.offset = MemberOffset(probe, f.asValue);
        s.flags = kStepDecimal | kStepShort;
        break;
    case kFieldText:
        s.offset = MemberOffset(probe, f.asText);
        s.time = IsTimeMember(f.asText);
        if constexpr (std::is_same_v<Rec, sQuoteRec>)
            for (size_t k = 0; k < std::size(kMarketCenterTexts); ++k)
                if (f.asText == kMarketCenterTexts[k])
                    s.marketBit = static_cast<uint8_t>(1u << k);
        break;
    case kFieldDate:
        s.offset = MemberOffset(probe, f.asDate);
        break;
    case kFieldTickHistory:
        s.offset = MemberOffset(probe, f.asText);
        break;
    default:
        break;
    }
    return s;
}

template <class Rec>
std::vector<sFieldStep> CompileSteps(std::span<const sQuoteField<Rec>> table)
{
    static const Rec probe{};
    std::vector<sFieldStep> steps;
    steps.reserve(table.size());
    for (const sQuoteField<Rec>& f : table)
        steps.push_back(CompileStep(f, probe));
    return steps;
}

// The steps of a table: the program's own tables (or a front part of one)
// are compiled once, any other table on each call.
template <class Rec>
std::span<const sFieldStep> StepsFor(std::span<const sQuoteField<Rec>> table, std::span<const sQuoteField<Rec>> known,
                                     std::vector<sFieldStep>& scratch)
{
    if (table.data() == known.data() && table.size() <= known.size()) {
        static const std::vector<sFieldStep> compiled = CompileSteps(known);
        return std::span<const sFieldStep>(compiled).first(table.size());
    }
    scratch = CompileSteps(table);
    return scratch;
}

template <class Rec>
std::span<const sQuoteField<Rec>> OwnTable();
template <>
std::span<const sQuoteField<sQuoteRec>> OwnTable<sQuoteRec>() { return L1UpdateTable(); }
template <>
std::span<const sQuoteField<sFundamentalRec>> OwnTable<sFundamentalRec>() { return L1FundamentalTable(); }
template <>
std::span<const sQuoteField<sRegQuoteData>> OwnTable<sRegQuoteData>() { return L1RegionalTable(); }

template <class M>
M& MemberAt(void* rec, uint32_t offset)
{
    return *reinterpret_cast<M*>(static_cast<char*>(rec) + offset);
}

// The common short forms of a numeric field, "-12", "149900", "27.49", ".5",
// when its comma follows at once; length counts up to the comma.
struct sShortNumber {
    uint64_t mantissa = 0;
    int fraction = 0; // digits behind the point
    bool negative = false;
    bool point = false;
    size_t length = 0;
};

// At most fifteen digits in all: the mantissa stays exact in a double, and
// so does the power of ten it is divided by. Feed numbers are short, so a
// digit at a time beats wider loads. The line must end with a comma: every
// loop stops there at the latest, so none checks the end.
[[gnu::always_inline]] inline bool ReadShortNumber(const char* p, sShortNumber& n)
{
    const char* q = p;
    const bool negative = *q == '-';
    q += negative;
    uint64_t mantissa = 0;
    unsigned d;
    const char* const wholeFrom = q;
    for (; (d = static_cast<unsigned char>(*q - '0')) < 10; ++q)
        mantissa = mantissa * 10 + d;
    const bool point = *q == '.';
    const char* fractionFrom = q;
    if (point) {
        fractionFrom = ++q;
        for (; (d = static_cast<unsigned char>(*q - '0')) < 10; ++q)
            mantissa = mantissa * 10 + d;
    }
    // One test for "1 to 15 digits": none wraps to a huge count.
    const auto digits = static_cast<size_t>(q - wholeFrom - point);
    if (digits - 1 >= 15 || *q != ',')
        return false;
    n.mantissa = mantissa;
    n.fraction = static_cast<int>(q - fractionFrom);
    n.negative = negative;
    n.point = point;
    n.length = static_cast<size_t>(q - p);
    return true;
}

// A number that runs right up to its field's comma is the whole field, read
// exactly as the field alone would be: applied in place, and p moves past the
// comma. Anything else (spaces behind it, exponents, text, saturation) is
// left to the field's own conversion.
// closed: the line ends with a comma.
template <class Rec>
[[gnu::always_inline]] inline bool ApplyNumberInPlace(const sFieldStep& s, const char*& p, const char* end, bool closed,
                                                      Rec& rec)
{
    // The short forms first; they give what the conversions below would.
    if (sShortNumber n; closed && (s.flags & kStepShort) && ReadShortNumber(p, n)) {
        if (s.flags & kStepDecimal) {
            static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            const double magnitude = static_cast<double>(n.mantissa) / kPow10[n.fraction];
            const double v = n.negative ? -magnitude : magnitude;
            SetPrice(MemberAt<sQuoteValue>(&rec, s.offset), s.type == kFieldPercent ? v * 100.0 : v);
            p += n.length + 1;
            return true;
        }
        // Integers: the integer part, as the C conversion reads it. Fifteen
        // digits always fit a count.
        static constexpr uint64_t kPow10Whole[] = {1,
                                                   10,
                                                   100,
                                                   1000,
                                                   10000,
                                                   100000,
                                                   1000000,
                                                   10000000,
                                                   100000000,
                                                   1000000000,
                                                   10000000000,
                                                   100000000000,
                                                   1000000000000,
                                                   10000000000000,
                                                   100000000000000,
                                                   1000000000000000};
        const uint64_t whole = n.point ? n.mantissa / kPow10Whole[n.fraction] : n.mantissa;
        if (s.type == kFieldCount) {
            if (n.negative && n.mantissa != 0)
                ++t_refused; // below zero; "-0" is 0
            else
                SetCount(MemberAt<sQuoteCount>(&rec, s.offset), whole);
            p += n.length + 1;
            return true;
        }
        if (whole <= (n.negative ? uint64_t{1} << 31 : uint64_t{INT32_MAX})) {
            SetInt(MemberAt<sQuoteInt>(&rec, s.offset),
                   static_cast<int32_t>(n.negative ? -static_cast<int64_t>(whole) : static_cast<int64_t>(whole)));
            p += n.length + 1;
            return true;
        }
    }
    if (s.type == kFieldHex && closed) {
        // One to seven hex digits: no sign, prefix or saturation to mind.
        uint32_t v = 0;
        const char* q = p;
        for (int d; q - p < 8 && (d = detail::DigitValue(*q)) < 16; ++q)
            v = v * 16 + static_cast<uint32_t>(d);
        if (q != p && q - p < 8 && *q == ',') {
            sQuoteInt& m = MemberAt<sQuoteInt>(&rec, s.offset);
            m.value = static_cast<int>(v);
            m.state = kQuoteFlat;
            p = q + 1;
            return true;
        }
    }
    // Longer decimals; integers past the short forms take the field's own
    // reading, which knows every limit.
    if (!(s.flags & kStepDecimal))
        return false;
    const std::string_view rest(p, static_cast<size_t>(end - p));
    size_t used = 0;
    double v = 0.0;
    if (!detail::FastDecimal(rest, v, used) || used == rest.size() || p[used] != ',')
        return false;
    SetPrice(MemberAt<sQuoteValue>(&rec, s.offset), s.type == kFieldPercent ? v * 100.0 : v);
    p += used + 1;
    return true;
}

// The comma that ends the field at p, or the NUL that ends the line first,
// or end. Texts and times run to a dozen bytes: sixteen at a time.
inline const char* FieldEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i nul = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto hits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, nul))));
        if (hits)
            return p + __builtin_ctz(hits);
    }
#endif
    while (p != end && *p != ',' && *p != '\0')
        ++p;
    return p;
}

// One scan over the line: each field is applied as its comma is found. Field
// 0 starts at index 2; a NUL ends the line, and the field it stands in is
// not read. With named, market centre texts become names (ParseQuoteFields).
template <class Rec>
bool ParseLine(std::string_view line, std::span<const sQuoteField<Rec>> table, Rec& rec,
               const CL1NameResolver* resolver, unsigned* named = nullptr)
{
    const sNames names{resolver, ThreadNames()};
    if (line.size() < 2 || line.size() > UINT32_MAX)
        return table.empty();
    std::vector<sFieldStep> scratch;
    const std::span<const sFieldStep> steps = StepsFor(table, OwnTable<Rec>(), scratch);
    const char* p = line.data() + 2;
    const char* const end = line.data() + line.size();
    const bool closed = line.back() == ',';
    for (size_t i = 0; i < steps.size(); ++i) {
        if (p == end)
            return false;
        if (*p == ',') { // empty: the member stays as it was
            ++p;
            continue;
        }
        const sFieldStep& s = steps[i];
        if (s.flags && ApplyNumberInPlace(s, p, end, closed, rec))
            continue;
        const char* const comma = FieldEnd(p, end);
        if (comma == end || *comma == '\0')
            return false;
        std::string_view field(p, static_cast<size_t>(comma - p)); // not empty: *p is no comma
        if (IsCSpace(field.front()) || IsCSpace(field.back()))
            field = TrimCSpace(field);
        if (field.empty())
            ; // spaces only: the member stays as it was
        else if (s.type == kFieldText) { // the commonest kind of the rest, without the call
            sQuoteText& member = MemberAt<sQuoteText>(&rec, s.offset);
            if (s.marketBit && named) {
                SetMarketName(member, field, names);
                *named |= s.marketBit;
            } else if (s.time && !ReadsAsFeedTime(field)) {
                ++t_refused; // a time shows as a time or not at all
            } else {
                SetText(member, field);
            }
        } else if (s.type == kFieldDate) { // four in each update line
            ParseDate(MemberAt<sQuoteDate>(&rec, s.offset), field);
        } else if (s.type == kFieldTickHistory) { // one in each
            ParseTick(MemberAt<sQuoteText>(&rec, s.offset), field, true);
        } else {
            ApplyField(table[i], field, rec, names);
        }
        p = comma + 1;
    }
    return true;
}

// One log line for the first refused value of a thread and then one for
// each further 4,096, so a feed that sends nothing else cannot flood the log.
void ReportRefused(std::string_view line)
{
    if (t_refused == 0)
        return;
    const uint64_t before = t_refusedTotal;
    t_refusedTotal += t_refused;
    t_refused = 0;
    if (before == 0 || before / 4096 != t_refusedTotal / 4096) {
        const size_t comma = line.find(',', 2);
        const std::string_view symbol = line.size() > 2 ? line.substr(2, comma == line.npos ? line.npos : comma - 2)
                                                        : std::string_view();
        qCWarning(lcL1, "refused a value no market gives (text that is not wholly a number or a time, NaN, "
                        "infinity, a price past 1e9, a negative size) for %.*s; the last good one stays "
                        "(%llu refused so far)",
                  int(std::min<size_t>(symbol.size(), 40)), symbol.data(),
                  static_cast<unsigned long long>(t_refusedTotal));
    }
}

} // namespace

template <class Rec>
bool ParseFields(std::string_view line, std::span<const sQuoteField<Rec>> table, Rec& rec,
                 const CL1NameResolver* names)
{
    const bool whole = ParseLine(line, table, rec, names);
    ReportRefused(line);
    return whole;
}

bool ParseQuoteFields(std::string_view line, sQuoteRec& rec, const CL1NameResolver* names, unsigned& named)
{
    const bool whole = ParseLine(line, L1UpdateTable(), rec, names, &named);
    ReportRefused(line);
    return whole;
}

template bool ParseFields<sQuoteRec>(std::string_view, std::span<const sQuoteField<sQuoteRec>>, sQuoteRec&,
                                     const CL1NameResolver*);
template bool ParseFields<sFundamentalRec>(std::string_view, std::span<const sQuoteField<sFundamentalRec>>,
                                           sFundamentalRec&, const CL1NameResolver*);
template bool ParseFields<sRegQuoteData>(std::string_view, std::span<const sQuoteField<sRegQuoteData>>,
                                         sRegQuoteData&, const CL1NameResolver*);

} // namespace halv
