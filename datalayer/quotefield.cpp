#include "datalayer/quotefield.h"

#include "datalayer/feedconvert.h"

#include <algorithm>
#include <cstring>
#include <string>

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

inline void SetText(sQuoteText& member, std::string_view text)
{
    member.value.assign(text.data(), text.size());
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
    if (d.SetDateTime(year, month, day, hour, minute, second) != 0)
        return BadDate();
    return d;
}

// sscanf-like reading of "%d" and of a literal character.
struct Scanner {
    std::string_view text;

    bool Int(int& out)
    {
        size_t used = 0;
        const int32_t v = FeedStrtol(text, 10, &used);
        if (used == 0)
            return false;
        out = v;
        text.remove_prefix(used);
        return true;
    }
    bool Double(double& out)
    {
        size_t used = 0;
        const double v = FeedStrtod(text, &used);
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
        while (!text.empty() && IsFeedSpace(text.front()))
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

void ParseDate(sQuoteDate& member, std::string_view field)
{
    // The dates of one line, and of line after line, are mostly the same day.
    struct LastDate {
        char text[16];
        size_t size = 0;
        OleDateTime value;
    };
    thread_local LastDate last;
    if (field.size() == last.size && std::memcmp(field.data(), last.text, field.size()) == 0) {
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
    member.value = MakeDate(1980, md[0], md[1]);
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
        hms[i] = FeedStrtol(field.substr(0, colon), 10);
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
    const int month = FeedAtoi(field);
    SetText(member, month >= 1 && month <= 12 ? kMonths[month - 1] : std::string_view("Invalid"));
}

void ParseTick(sQuoteText& member, std::string_view field, bool history)
{
    char mark = 0;
    int state = kQuoteNeverSet;
    switch (FeedAtoi(field)) {
    case 173: mark = '+'; state = kQuoteUp; break;
    case 175: mark = '-'; state = kQuoteDown; break;
    case 183: mark = '.'; state = kQuoteFlat; break;
    default: break;
    }
    std::string& text = member.value;
    if (history) {
        // Newest mark first; the history keeps its first ten marks.
        if (mark)
            text.insert(text.begin(), mark);
        if (text.size() > kTickHistoryLength)
            text.resize(kTickHistoryLength);
    } else {
        text.clear();
        if (mark)
            text.push_back(mark);
    }
    member.state = state;
}

inline std::string_view ListedMarketName(const CL1NameResolver* names, long id)
{
    return names ? names->ListedMarketName(id) : std::string_view();
}

void SetIdAndName(sQuoteInt& id, sQuoteText& name, long value, std::string_view text)
{
    id.value = static_cast<int>(value);
    id.state = kQuoteFlat;
    SetText(name, text);
}

// Region ids joined by "-" become their market names joined by "-".
void ParseRegionNames(sQuoteText& out, std::string_view field, const CL1NameResolver* names)
{
    std::string& joined = out.value;
    joined.clear();
    while (!field.empty()) {
        const size_t dash = field.find('-');
        const std::string_view idText = field.substr(0, dash);
        field.remove_prefix(dash == std::string_view::npos ? field.size() : dash + 1);
        if (idText.empty())
            continue;
        const std::string_view name = ListedMarketName(names, FeedStrtol(idText, 10));
        if (!joined.empty())
            joined.push_back('-');
        joined.append(name);
    }
    out.state = kQuoteFlat;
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
void ApplyField(const sQuoteField<Rec>& f, std::string_view field, Rec& rec, const CL1NameResolver* names)
{
    switch (f.type) {
    case kFieldHex: {
        sQuoteInt& m = rec.*f.asInt;
        m.value = FeedStrtol(field, 16);
        m.state = kQuoteFlat;
        break;
    }
    case kFieldInt:
        SetWithChange(rec.*f.asInt, FeedStrtol(field, 10));
        break;
    case kFieldCount:
        SetWithChange(rec.*f.asCount, FeedStrtoul(field));
        break;
    case kFieldPrice:
        SetWithChange(rec.*f.asValue, FeedStrtod(field));
        break;
    case kFieldPercent:
        SetWithChange(rec.*f.asValue, FeedStrtod(field) * 100.0);
        break;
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
    case kFieldTradePrice:
        if constexpr (std::is_same_v<Rec, sQuoteRec>) {
            if (EqualsNoCase(field, "Not Found")) {
                rec.symbol.state = kQuoteFlat;
                SetText(rec.tradeStatusText, "Not Found");
            }
        }
        SetWithChange(rec.*f.asValue, FeedStrtod(field));
        break;
    case kFieldMonthName:
        ParseMonthName(rec.*f.asText, field);
        break;
    case kFieldTickHistory:
    case kFieldTick:
        ParseTick(rec.*f.asText, field, f.type == kFieldTickHistory);
        break;
    case kFieldListedMarket:
        if constexpr (std::is_same_v<Rec, sFundamentalRec>) {
            const long id = FeedStrtol(field, 10);
            SetIdAndName(rec.listedMarket, rec.listedMarketName, id, ListedMarketName(names, id));
        }
        break;
    case kFieldSecurityType:
        if constexpr (std::is_same_v<Rec, sFundamentalRec>) {
            const long id = FeedStrtol(field, 10);
            SetIdAndName(rec.securityType, rec.securityTypeName, id,
                         names ? names->SecurityTypeName(id) : std::string_view());
        }
        break;
    case kFieldTradeMarketCenter:
    case kFieldBidMarketCenter:
    case kFieldAskMarketCenter:
        if constexpr (std::is_same_v<Rec, sQuoteRec>) {
            const long id = FeedStrtol(field, 10);
            const std::string_view name = ListedMarketName(names, id);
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


// Where the fields of a line end: the offsets of the commas behind fields
// 0, 1, ... (field 0 starts at index 2), up to the first NUL and at most
// limit of them. One pass over the line, sixteen bytes at a time.
size_t FieldEnds(std::string_view line, uint32_t* ends, size_t limit)
{
    const char* const base = line.data();
    const size_t size = line.size();
    size_t pos = 2;
    size_t count = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i nul = _mm_setzero_si128();
    for (; pos + 16 <= size && count < limit; pos += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + pos));
        auto commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma)));
        const auto nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nul)));
        if (nuls)
            commas &= (1u << __builtin_ctz(nuls)) - 1;
        for (; commas && count < limit; commas &= commas - 1)
            ends[count++] = static_cast<uint32_t>(pos + static_cast<size_t>(__builtin_ctz(commas)));
        if (nuls)
            return count;
    }
#endif
    for (; pos < size && count < limit && base[pos] != '\0'; ++pos)
        if (base[pos] == ',')
            ends[count++] = static_cast<uint32_t>(pos);
    return count;
}

// Tables are short; a longer one is read in the same way, a block of
// positions at a time.
constexpr size_t kEndsBlock = 128;

template <class Rec>
bool ParseLine(std::string_view line, std::span<const sQuoteField<Rec>> table, Rec& rec,
               const CL1NameResolver* names)
{
    if (line.size() < 2 || line.size() > UINT32_MAX)
        return table.empty();
    uint32_t ends[kEndsBlock];
    size_t start = 2;
    bool complete = true;
    for (size_t first = 0; first < table.size() && complete; first += kEndsBlock) {
        const size_t want = std::min(kEndsBlock, table.size() - first);
        const std::string_view rest = line.substr(start - 2);
        const size_t got = FieldEnds(rest, ends, want);
        complete = got == want;
        const size_t shift = start - 2;
        for (size_t i = 0; i < got; ++i) {
            const size_t end = ends[i] + shift;
            // end lies inside the line: no bounds check needed.
            const std::string_view field = TrimFeedSpace(std::string_view(line.data() + start, end - start));
            if (!field.empty())
                ApplyField(table[first + i], field, rec, names);
            start = end + 1;
        }
    }
    return complete;
}

} // namespace

template <class Rec>
bool ParseFields(std::string_view line, std::span<const sQuoteField<Rec>> table, Rec& rec,
                 const CL1NameResolver* names)
{
    return ParseLine(line, table, rec, names);
}

template bool ParseFields<sQuoteRec>(std::string_view, std::span<const sQuoteField<sQuoteRec>>, sQuoteRec&,
                                     const CL1NameResolver*);
template bool ParseFields<sFundamentalRec>(std::string_view, std::span<const sQuoteField<sFundamentalRec>>,
                                           sFundamentalRec&, const CL1NameResolver*);
template bool ParseFields<sRegQuoteData>(std::string_view, std::span<const sQuoteField<sRegQuoteData>>,
                                         sRegQuoteData&, const CL1NameResolver*);

} // namespace halv
