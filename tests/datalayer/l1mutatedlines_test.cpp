// A million level-1 lines, realistic ones bent in every way a feed or a wire
// can bend them, through the store as the socket hands them over; the state
// of the records after every 10,000 lines is reduced to a digest and compared
// with the digests recorded beside this test (data/l1mutatedlines.txt). Any
// change in what the parser makes of a line shows as a changed digest.
//
// The digests were taken from a parser known to be right. To record them
// again after a deliberate change of behaviour:
//   HALV_RECORD_L1_DIGESTS=1 test_datalayer --gtest_filter='L1MutatedLines.*'

#include "datalayer/l1datastore.h"
#include "datalayer/l1fieldtables.h"
#include "l1testlines.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

using namespace halv;

namespace {

// Builds lines from a fixed seed, feeds them to a store that has no network link, and hashes what
// the store holds after each chunk. LineMaker draws lines from its pools and bends them,
// RunMutatedLines passes them on in pieces, StoreDigest folds counters and records into one number
// through the Add overloads, and the test records or compares the list. Store, paint count and
// generator carry over from chunk to chunk, so one changed draw, constant or hashed member can
// alter the later digests too, and the recorded list then has to be made again.
constexpr int kChunks = 100;
constexpr int kLinesPerChunk = 10000;
// SYM0 to SYM47. SYM48 to SYM55 are the unwatched ones, and StoreDigest looks up both groups by
// the same numbering.
constexpr int kSymbols = 48;   // watched
constexpr int kUnwatched = 8;  // sent too; the store keeps them as it meets them

// The build must define the macro as a string literal, since it is joined to the file name by
// literal concatenation.
const char* DigestFile()
{
    return HALV_DATALAYER_TEST_DATA "/l1mutatedlines.txt";
}

// Two resolvers with different names, switched during the run; one name is
// long enough to need the heap.
class NamesA : public CL1NameResolver {
public:
    // Walks from space to space. For id 4, from goes 0, 4, 10, 15 and the result is "NMS". The
    // view points into static storage, so it outlives the call.
    std::string_view ListedMarketName(long id) const override
    {
        static constexpr std::string_view kNames = "OTC OTCBB PINK NMS NASDAQ NYSEALT NYSE CHX PSE BSE PHLX CSE";
        if (id < 1 || id > 12)
            return {};
        // The id-th name of the list.
        size_t from = 0;
        for (long i = 1; i < id; ++i)
            from = kNames.find(' ', from) + 1;
        // Behind the last name find returns npos. The count is then far too large and substr cuts
        // it at the end of the list, so id 12 still gives "CSE".
        return kNames.substr(from, kNames.find(' ', from) - from);
    }
    std::string_view SecurityTypeName(long id) const override { return id == 1 ? "EQUITY" : ""; }
};

class NamesB : public CL1NameResolver {
public:
    std::string_view ListedMarketName(long id) const override
    {
        // Ids 7, 8 and 9 have another name in NamesA, so a switch of resolver shows in the names
        // stored afterwards. Id 255 is named only here; the generated region lists and market ids
        // can contain it.
        switch (id) {
        case 7: return "A-MARKET-NAME-LONG-ENOUGH-FOR-THE-HEAP";
        case 8: return "C";
        case 9: return "ARCA";
        case 255: return "LAST";
        default: return {};
        }
    }
    std::string_view SecurityTypeName(long id) const override { return id == 2 ? "OPTION" : ""; }
};

// FNV-1a, 64 bits.
class Digest {
public:
    // Takes the bytes in memory order, so a digest depends on the width and byte order of what is
    // passed in, not just on its numeric value.
    void Bytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            m_hash = (m_hash ^ p[i]) * 0x100000001b3ull;
    }
    template <class T>
    void Value(T v)
    {
        // Keeps out structs, whose padding would be hashed, and pointers, which change from run to
        // run. Enums are refused too, which is why the Add overloads cast each state to int.
        static_assert(std::is_arithmetic_v<T>);
        Bytes(&v, sizeof v);
    }
    void Text(std::string_view s)
    {
        // The length goes in first, so that "AB" followed by "C" does not hash like "A" followed
        // by "BC".
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t Get() const { return m_hash; }

private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

// The text of a text member, whatever type keeps it.
template <class T>
std::string_view TextOf(const T& text)
{
    // The second branch is compiled only for types that offer data() and size() but no conversion,
    // so a change of the text type in the records needs no change here.
    if constexpr (std::is_convertible_v<const T&, std::string_view>)
        return text;
    else
        return std::string_view(text.data(), text.size());
}

// This and the overloads below hash a member's state along with its value, so a value that stays
// the same while its state changes still alters the digest.
void Add(Digest& d, const sQuoteText& m)
{
    d.Text(TextOf(m.value));
    d.Value(int(m.state));
}
void Add(Digest& d, const sQuoteInt& m)
{
    d.Value(int(m.value));
    d.Value(int(m.state));
}
void Add(Digest& d, const sQuoteCount& m)
{
    d.Value(uint64_t(m.value)); // whole: sizes pass 32 bits
    d.Value(int(m.state));
}
void Add(Digest& d, const sQuoteValue& m)
{
    d.Value(double(m.value)); // the bits: -0.0 and 0.0 differ
    d.Value(int(m.state));
}
void Add(Digest& d, const sQuoteDate& m)
{
    // The day number and the date's own status are hashed apart from the member's state, so a
    // change in just one of the three is seen.
    d.Value(m.value.GetDayNumber());
    d.Value(int(m.value.GetStatus()));
    d.Value(int(m.state));
}
void Add(Digest& d, const sQuoteTime& m)
{
    // The cast picks the sQuoteDate overload. Without it this function would call itself without
    // end.
    Add(d, static_cast<const sQuoteDate&>(m));
    d.Value(m.marker);
}
void Add(Digest& d, const sQuoteRatioDate& m)
{
    d.Value(m.ratio);
    Add(d, m.date);
}

// Each member pointer has its own type, so the overload of Add is chosen member by member. The
// comma fold runs left to right, which makes the order of the arguments part of the digest.
template <class Rec, class... M>
void AddMembers(Digest& d, const Rec& rec, M Rec::*... members)
{
    (Add(d, rec.*members), ...);
}

// Only members named in these lists reach the digest. Adding, removing or reordering one changes
// the hash even when the parser behaves as before.
void Add(Digest& d, const sQuoteRec& q)
{
    using Q = sQuoteRec;
    AddMembers(d, q, &Q::tick, &Q::symbol, &Q::statusText, &Q::tradeStatusText, &Q::restrictedCode, &Q::regionNames,
               &Q::bidTime, &Q::askTime, &Q::financialStatusIndicator, &Q::tradeMarketCenterName,
               &Q::bidMarketCenterName, &Q::askMarketCenterName, &Q::availableRegions, &Q::messageContents,
               &Q::mostRecentTradeTime, &Q::mostRecentTradeMarketCenter, &Q::mostRecentTradeConditions,
               &Q::extendedTradeTime, &Q::extendedTradeMarketCenter, &Q::lastTime, &Q::lastMarketCenter);
    AddMembers(d, q, &Q::reservedDate, &Q::settlementDate, &Q::mostRecentTradeDate, &Q::extendedTradeDate,
               &Q::lastDate);
    AddMembers(d, q, &Q::averageMaturity, &Q::netAssetValue, &Q::bidSize, &Q::askSize, &Q::openInterest, &Q::delay,
               &Q::exchangeId, &Q::marketOpen, &Q::fractionDisplayCode, &Q::decimalPrecision, &Q::daysToExpiration,
               &Q::numberOfTradesToday, &Q::tradeMarketCenterId, &Q::bidMarketCenter, &Q::askMarketCenter,
               &Q::mostRecentTradeSize, &Q::extendedTradeSize, &Q::lastSize);
    AddMembers(d, q, &Q::totalVolume, &Q::marketCapitalization, &Q::previousDayVolume, &Q::tickId);
    AddMembers(d, q, &Q::sevenDayYield, &Q::extendedTradingChange, &Q::extendedTradingDifference, &Q::tickDirection,
               &Q::change, &Q::percentChange, &Q::high, &Q::low, &Q::bid, &Q::ask, &Q::range, &Q::open, &Q::close,
               &Q::spread, &Q::reservedPrice, &Q::settle, &Q::priceEarningsRatio, &Q::percentOffAverageVolume,
               &Q::bidChange, &Q::askChange, &Q::changeFromOpen, &Q::volatility, &Q::openRange1, &Q::closeRange1,
               &Q::openRange2, &Q::closeRange2, &Q::vwap, &Q::mostRecentTrade, &Q::extendedTrade, &Q::last);
}

void Add(Digest& d, const sFundamentalRec& f)
{
    using F = sFundamentalRec;
    AddMembers(d, f, &F::text37, &F::exchange, &F::symbol, &F::fiscYrEnd, &F::name, &F::optionSymbols,
               &F::leapSymbols, &F::securityTypeName, &F::listedMarketName, &F::exchangeRoot);
    AddMembers(d, f, &F::divPayDate, &F::exDivDate, &F::balDate, &F::high52wkDate, &F::low52wkDate,
               &F::calHighDate, &F::calLowDate, &F::maturityDate, &F::expirationDate);
    AddMembers(d, f, &F::ltDebt, &F::exchangeId, &F::value38, &F::value39, &F::sic, &F::securityType,
               &F::listedMarket, &F::naics, &F::optionsMultipleDeliverables);
    AddMembers(d, f, &F::sharesOut, &F::avgVol, &F::shortInterest);
    AddMembers(d, f, &F::high52wk, &F::low52wk, &F::calHigh, &F::calLow, &F::divYield, &F::divAmt, &F::divRate,
               &F::eps, &F::estEps, &F::growth5yr, &F::pctHeld, &F::beta, &F::assets, &F::liabilities, &F::pe,
               &F::histVol, &F::yearEndClose, &F::couponRate, &F::strikePrice, &F::optionsPremiumMultipliers);
    AddMembers(d, f, &F::split1, &F::split2);
}

void Add(Digest& d, const sRegQuoteData& r)
{
    using R = sRegQuoteData;
    AddMembers(d, r, &R::symbol, &R::regionText);
    AddMembers(d, r, &R::askTime, &R::bidTime);
    AddMembers(d, r, &R::askSize, &R::bidSize, &R::fractionDisplayCode, &R::decimalPrecision, &R::marketCenter);
    AddMembers(d, r, &R::ask, &R::bid);
}

// The one spelling shared by the generated lines, the watches and the lookups in StoreDigest; the
// three must agree or records would not be found.
std::string SymbolName(int i)
{
    return "SYM" + std::to_string(i);
}

// splitmix64: a small generator whose sequence is fixed by its seed.
class Random {
public:
    // The seed is the whole state, so equal seeds and an equal number of earlier calls give equal
    // numbers.
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t operator()()
    {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

private:
    uint64_t m_state;
};

// The lines: realistic ones from a fixed seed, then bent. Formatting a line
// costs more than parsing it, so realistic lines are made once into pools
// and each line handed over is one of them, bent afresh.
class LineMaker {
public:
    // The pools are filled from the same generator that later picks and bends the lines. Changing
    // a pool size or the order of these calls therefore shifts the whole run that follows.
    explicit LineMaker(uint64_t seed) : m_rng(seed)
    {
        std::vector<std::string> fields;
        for (int i = 0; i < 2048; ++i) {
            // The one vector is reused; each of the three fill functions assigns it afresh, so
            // nothing is left over from the line before.
            UpdateFields(fields);
            m_updates.push_back(l1test::JoinLine('Q', fields));
        }
        for (int i = 0; i < 256; ++i) {
            FundamentalFields(fields);
            m_fundamentals.push_back(l1test::JoinLine('F', fields));
            RegionalFields(fields);
            m_regionals.push_back(l1test::JoinLine('R', fields));
        }
    }

    // The next line, in line.
    void Next(std::string& line)
    {
        // Out of 100 draws, 0 to 79 give a Q line, 80 to 87 a P line, 88 to 93 an F line, 94 to 98
        // an R line, and 99 an n line.
        const unsigned kind = Below(100);
        if (kind < 88) {
            line = m_updates[Below(unsigned(m_updates.size()))];
            // P lines come from the Q pool: only the leading letter differs, the fields are laid
            // out alike.
            if (kind >= 80)
                line[0] = 'P';
        } else if (kind < 94) {
            line = m_fundamentals[Below(unsigned(m_fundamentals.size()))];
        } else if (kind < 99) {
            line = m_regionals[Below(unsigned(m_regionals.size()))];
        } else {
            // Leaves before the bending steps below, so these lines go out as built.
            line = "n," + Symbol();
            return;
        }
        // The start skips the type letter and its comma but may fall inside the symbol, so SYM12
        // can turn into SYM19.
        if (OneIn(2)) // values move from line to line
            ChangeDigit(line, 2 + Below(unsigned(line.size() - 2)));
        // Zero to three bends. They may hit the same field twice, and a comma added by one bend
        // shifts the fields that the next one counts.
        for (unsigned n = Below(4); n > 0; --n)
            BendField(line);
        if (OneIn(10))
            BendBytes(line);
    }

private:
    // Gives 0 to n - 1. n must not be 0, as the remainder would be undefined.
    unsigned Below(unsigned n) { return static_cast<unsigned>(m_rng() % n); }
    bool OneIn(unsigned n) { return Below(n) == 0; }

    std::string Format(const char* format, double v)
    {
        char text[64];
        std::snprintf(text, sizeof text, format, v);
        return text;
    }
    // From 0.00 to 19999.99, or a hundredth of that one time in three, printed with two or four
    // decimals.
    std::string Price() { return Format(OneIn(4) ? "%.4f" : "%.2f", 0.01 * Below(2000000) / (OneIn(3) ? 100 : 1)); }
    std::string Change()
    {
        // Below is unsigned, so the cast must come before the subtraction or values under 2000
        // would wrap. The result runs from -20.00 to 20.00.
        return Format("%.2f", (int(Below(4001)) - 2000) * 0.01);
    }
    std::string Int(unsigned below) { return std::to_string(Below(below)); }
    std::string Hex(unsigned below)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%X", Below(below));
        return text;
    }
    std::string Time()
    {
        char t[32];
        // Hours run from 4 to 19. The short format leaves the last argument unused, which printf
        // allows, and its draw is made all the same, so both forms use up equally many numbers.
        std::snprintf(t, sizeof t, OneIn(2) ? "%02u:%02u:%02u" : "%02u:%02u:%02u.%06u", 4 + Below(16), Below(60),
                      Below(60), Below(1000000));
        return t;
    }
    std::string Date()
    {
        // The repeated entry is a weight: half of the drawn dates are the same day, the rest are
        // other years, short forms and a leap day.
        static const char* const dates[] = {"01/05/2024", "01/05/2024", "01/05/2024", "12/31/2023", "1/2/03", "2/29/2024"};
        return dates[Below(std::size(dates))];
    }
    std::string Symbol()
    {
        // Covers watched and unwatched symbols alike. A few get a regional suffix or a leading
        // space, to exercise the symbol handling as well.
        const unsigned i = Below(kSymbols + kUnwatched);
        std::string s = SymbolName(int(i));
        if (OneIn(200))
            s += "--CHX";
        else if (OneIn(300))
            s = " " + s;
        return s;
    }

    // Fills fields by their type in the table, then overwrites some by position. Types without a
    // case stay empty unless set below.
    void UpdateFields(std::vector<std::string>& f)
    {
        const auto table = L1UpdateTable();
        f.assign(kL1UpdateFieldCount, std::string());
        for (size_t i = 0; i < f.size(); ++i) {
            if (OneIn(12)) // the feed leaves fields out
                continue;
            switch (table[i].type) {
            case kFieldHex: f[i] = Hex(40); break;
            // Price fields at index 2 and from 25 on get signed changes, the others plain prices.
            case kFieldPrice: f[i] = i == 2 || i >= 25 ? Change() : Price(); break;
            case kFieldPercent: f[i] = Format("%.4f", (int(Below(2001)) - 1000) * 0.0001); break;
            // One time in eight the limit is 4000000000, so some counts pass 2147483647, the
            // largest signed 32-bit value.
            case kFieldCount: f[i] = Int(OneIn(8) ? 4000000000u : 10000000u); break;
            case kFieldInt: f[i] = Int(OneIn(4) ? 100000 : 1000); break;
            // Mostly one of 173, 175, 181 and 183, since OneIn counts as 0 or 1 in the sum; one
            // time in nine any number from 0 to 299.
            case kFieldTickHistory: f[i] = OneIn(9) ? Int(300) : std::to_string(173 + 2 * Below(2) + 8 * OneIn(3)); break;
            case kFieldTradePrice: f[i] = OneIn(200) ? (OneIn(2) ? "Not Found" : "NOT FOUND") : Price(); break;
            case kFieldDate: f[i] = Date(); break;
            case kFieldBidMarketCenter:
            case kFieldAskMarketCenter: f[i] = Int(OneIn(10) ? 300 : 14); break;
            case kFieldRegions: {
                static const char* const regions[] = {"8-9-10", "8-9-10", "7", "-1--7-", "1-99-7", "255-8", "9-8"};
                f[i] = regions[Below(std::size(regions))];
                break;
            }
            default: break;
            }
        }
        // Set after the loop, so the symbol is present even when the loop left field 0 out.
        f[0] = Symbol();
        f[19] = OneIn(5) ? "R" : "";
        f[40] = Time();
        f[41] = Time();
        f[44] = OneIn(3) ? "N" : "";
        static const char* const contents[] = {"C", "b", "C", "8", "a", "Cbao", "o"};
        f[49] = contents[Below(std::size(contents))];
        f[50] = Int(40);
        for (size_t i : {53, 58, 65})
            f[i] = Time();
        // Usually an id from 0 to 13, sometimes one up to 299, and one time in twenty a name where
        // a number is usual.
        for (size_t i : {54, 59, 66})
            f[i] = OneIn(20) ? "ARCA" : Int(OneIn(10) ? 300 : 14);
    }

    void FundamentalFields(std::vector<std::string>& f)
    {
        f.assign(kL1FundamentalFieldCount, std::string());
        const auto table = L1FundamentalTable();
        for (size_t i = 0; i < f.size(); ++i) {
            if (OneIn(10))
                continue;
            switch (table[i].type) {
            case kFieldHex: f[i] = Hex(40); break;
            case kFieldPrice: f[i] = Price(); break;
            case kFieldInt: f[i] = Int(OneIn(3) ? 3000000 : 1000); break;
            case kFieldCount: {
                // Share counts and volumes past 32 bits, the largest count
                // and the first number past it.
                static const char* const large[] = {"5000000000", "9223372036854775807", "9223372036854775808"};
                f[i] = OneIn(4) ? large[Below(std::size(large))] : Int(OneIn(3) ? 3000000 : 1000);
                break;
            }
            case kFieldDate: f[i] = Date(); break;
            // The day runs from 0 to 31 whatever the month, so impossible days such as 2/31 or 5/0
            // occur.
            case kFieldMonthDay: f[i] = std::to_string(1 + Below(12)) + "/" + Int(32); break;
            // Runs from 0 to 13, one step outside the twelve months at either end.
            case kFieldMonthName: f[i] = Int(14); break;
            case kFieldRatioDate: f[i] = OneIn(2) ? "2:1 06/01/2010" : "0.5 13/01/99"; break;
            case kFieldText: f[i] = OneIn(2) ? "SOME COMPANY " + Int(100) : "X"; break;
            case kFieldListedMarket:
            case kFieldSecurityType: f[i] = Int(12); break;
            default: break;
            }
        }
        f[0] = Symbol();
    }

    void RegionalFields(std::vector<std::string>& f)
    {
        f.assign(kL1RegionalFieldCount, std::string());
        // Uses the plain name rather than Symbol(), so no suffix or space is added; the region is
        // carried by the fields that follow.
        f[0] = SymbolName(int(Below(kSymbols + kUnwatched)));
        f[1] = OneIn(2) ? "CHX" : "";
        f[2] = Price();
        f[3] = Int(5000);
        // Half the times end in "t", a quarter in "b" and a quarter in nothing. The other time
        // field instead gets a leading "a" one time in three.
        f[4] = Time() + (OneIn(2) ? "t" : OneIn(2) ? "b" : "");
        f[5] = Price();
        f[6] = Int(5000);
        f[7] = OneIn(3) ? "a" + Time() : Time();
        f[8] = Int(20);
        f[9] = Int(8);
        f[10] = std::to_string(7 + Below(4));
    }

    std::string Digits(unsigned n)
    {
        std::string s;
        for (unsigned i = 0; i < n; ++i)
            s += char('0' + Below(10));
        return s;
    }

    // Changes the first digit at or after from. Without one the line stays as it is, and the new
    // digit may equal the old.
    void ChangeDigit(std::string& line, size_t from)
    {
        for (size_t i = from; i < line.size(); ++i)
            if (line[i] >= '0' && line[i] <= '9') {
                line[i] = char('0' + Below(10));
                return;
            }
    }

    // One field of the line, bent. The symbol stays as it is: bent symbols
    // would make a record each.
    void BendField(std::string& line)
    {
        // With fewer than three commas no field behind the symbol is closed by a comma, and
        // Below(commas - 2) could be called with 0.
        const unsigned commas = unsigned(std::count(line.begin(), line.end(), ','));
        if (commas < 3)
            return;
        size_t start = line.find(',', line.find(',', 0) + 1) + 1; // behind the symbol
        for (unsigned skip = Below(commas - 2); skip > 0; --skip)
            start = line.find(',', start) + 1;
        // Always found: at most commas - 3 fields are skipped, so start lies behind the last comma
        // but one at the latest. With four commas, start follows the second or the third.
        const size_t end = line.find(',', start);
        std::string f = line.substr(start, end - start);
        Bend(f);
        line.replace(start, end - start, f);
    }

    void Bend(std::string& f)
    {
        static const char* const odd[] = {
            "13/45/2024", "1/2",   "//",     "2/30/10",  "0/0/0",     "12/31/99999", "25:61:99", "9:3",
            "t09:30",     ":::",   "1e5",    "1E-3",     "-1e400",    "inf",         "nan",      "0x1F",
            " 12.5 ",     "\t7",   "-",      "+",        ".",         "-.",          "+.5",      "5.",
            "--5",        "1..2",  "-0",     "-0.00",    "00012",     "0.000000001", "4294967296", "-2147483649",
            "2147483648", "ffff",  "1,2",    " ",        "Not Found", "not found",   "1:2:3:4",  "99/99/99",
            "2:1",        "2:1 1/2/2003", "abc", "12a",  "a12",       "1 2",         "\x01",     "\xff\xfe",
        };
        switch (Below(12)) {
        case 0: // a digit changed
            // Each digit has an even chance of being picked and the first one picked ends the
            // loop, so at most one changes. An empty field stays empty.
            for (char& c : f)
                if (c >= '0' && c <= '9' && OneIn(2)) {
                    c = char('0' + Below(10));
                    break;
                }
            break;
        case 1: f.clear(); break;
        case 2: f += OneIn(2) ? Digits(1 + Below(6)) : std::string(1 + Below(40), 'x'); break;
        // The position may equal the size, which appends. The new comma splits the field and moves
        // all later ones along by one.
        case 3: f.insert(Below(unsigned(f.size() + 1)), ","); break;
        case 4: f.insert(0, OneIn(2) ? "-" : "+"); break;
        case 5: f.insert(Below(unsigned(f.size() + 1)), "."); break;
        case 6: f.insert(Below(unsigned(f.size() + 1)), 1, char(OneIn(2) ? 'a' + Below(26) : 'A' + Below(26))); break;
        // 14 to 33 digits, often with up to 20 decimals: more than a 64-bit integer or a double
        // can hold exactly.
        case 7: f = (OneIn(3) ? "-" : "") + Digits(14 + Below(20)) + (OneIn(2) ? "." + Digits(1 + Below(20)) : ""); break;
        case 8: f = odd[Below(std::size(odd))]; break;
        case 9: f = std::string(" ") + f + (OneIn(2) ? " " : ""); break;
        case 10: f = Digits(1 + Below(16)); break;
        // The fraction may have no digits, which leaves a number ending in its point, such as
        // "-12.".
        default: f = "-" + Digits(1 + Below(3)) + "." + Digits(Below(18)); break;
        }
    }

    void BendBytes(std::string& line)
    {
        // Ranges from 2 to the size of the line, so the type letter and first comma stay. At the
        // size itself inserts append, while cutting and erasing change nothing.
        const size_t at = 2 + Below(unsigned(line.size() - 1));
        switch (Below(6)) {
        case 0: line.resize(at); break;                            // cut short
        // Removes the next comma, which joins two fields and moves the later ones back by one.
        // With no comma left, the byte at this place goes instead.
        case 1: line.erase(line.find(',', at) == std::string::npos ? at : line.find(',', at), 1); break;
        case 2: line.insert(at, 1, '\0'); break;                    // a NUL ends the line
        case 3: line.insert(at, 1, '\r'); break;                    // so does a CR
        case 4: line.insert(at, ",,,"); break;
        default: line.erase(at, 1 + Below(8)); break;
        }
    }

    Random m_rng;
    std::vector<std::string> m_updates;
    std::vector<std::string> m_fundamentals;
    std::vector<std::string> m_regionals;
};

// Every watched record, the unwatched ones the store met, and the socket's
// counts.
uint64_t StoreDigest(CL1DataStore& store, long long paints)
{
    Digest d;
    // A running total over all chunks, so one paint post too many or too few also shows in the
    // digests after it.
    d.Value(paints);
    d.Value(store.Socket().LineCount());
    d.Value(store.Socket().BadLineCount());
    d.Value(store.Socket().ShortLineCount());
    d.Value(store.SymbolCount());
    for (int i = 0; i < kSymbols + kUnwatched; ++i) {
        CL1SymbolRec* record = nullptr;
        // The result is hashed before the null test, so a symbol that is missing from the store
        // still leaves its mark.
        d.Value(store.LookupSymbol(SymbolName(i), record));
        if (!record)
            continue;
        d.Value(record->QuoteReceived());
        d.Value(record->FundamentalsReceived());
        Add(d, record->Quote());
        Add(d, record->Fundamentals());
        for (const sL1Regional& r : record->Regionals()) {
            Add(d, r.quote);
            // The number of watching windows goes in too, so a regional entry that gains or loses
            // one is noticed.
            d.Value(r.windows.size());
        }
        for (const sTimeAndSalesRec& t : record->Trades()) {
            d.Value(t.sequence);
            d.Text(t.Time());
            d.Value(t.price);
            d.Value(t.size);
            d.Value(t.bid);
            d.Value(t.ask);
        }
    }
    return d.Get();
}

std::vector<uint64_t> RunMutatedLines()
{
    // Declared before the store so that they outlive it, as it is given pointers to them.
    const NamesA namesA;
    const NamesB namesB;
    CL1DataStore store;
    long long paints = 0;
    // Counts paint posts instead of sending them, so the made-up window handles below need not
    // belong to real windows.
    store.SetPaintPoster([&paints](Hwnd, MsgId, WParam, LParam) { ++paints; });
    const std::string keyOk = "S,KEYOK\n"; // watches without a link
    store.Socket().AssembleLines(keyOk.data(), keyOk.size());
    store.SetTradeCapacity(4);
    for (int i = 0; i < kSymbols; ++i) {
        store.Watch(SymbolName(i), Hwnd{0x1000u + unsigned(i)});
        // Every sixth symbol also gets a regional watch: SYM0, SYM12, SYM24 and SYM36 with --NYSE,
        // SYM6, SYM18, SYM30 and SYM42 with --CHX.
        if (i % 6 == 0)
            store.Watch(SymbolName(i) + (i % 12 ? "--CHX" : "--NYSE"), Hwnd{0x2000u + unsigned(i)});
    }
    LineMaker maker(20240105);
    std::vector<uint64_t> digests;
    std::string chunk;
    std::string line;
    for (int c = 0; c < kChunks; ++c) {
        // Names change under the lines now and then, or are not there.
        const CL1NameResolver* const resolvers[] = {&namesA, &namesA, &namesB, nullptr};
        // Three chunks per entry: chunks 0 to 5 use namesA, 6 to 8 namesB, 9 to 11 none, and chunk
        // 12 starts over.
        store.Socket().SetNameResolver(resolvers[c / 3 % 4]);
        chunk.clear();
        for (int i = 0; i < kLinesPerChunk; ++i) {
            maker.Next(line);
            chunk += line;
            // Ends every chunk on a line end, so no half line is waiting in the socket when the
            // digest is taken. The pieces below range from one byte in chunk 0 to 2911 bytes in
            // chunk 30.
            chunk += '\n';
        }
        // In receive-sized pieces that cut lines anywhere.
        for (size_t at = 0, piece = 1 + size_t(c) * 97 % 3000; at < chunk.size(); at += piece)
            store.Socket().AssembleLines(chunk.data() + at, std::min(piece, chunk.size() - at));
        digests.push_back(StoreDigest(store, paints));
    }
    return digests;
}

} // namespace

TEST(L1MutatedLines, RecordsMatchTheRecordedDigests)
{
    const std::vector<uint64_t> digests = RunMutatedLines();
    ASSERT_EQ(digests.size(), size_t(kChunks));
    // Only the presence of the variable counts, so even an empty value starts a recording.
    if (qEnvironmentVariableIsSet("HALV_RECORD_L1_DIGESTS")) {
        QFile out(QString::fromLocal8Bit(DigestFile()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const uint64_t d : digests)
            out.write(QByteArray::number(qulonglong(d), 16).rightJustified(16, '0') + '\n');
        // Ends the test here, so a recording run is reported as skipped and not as a passed
        // comparison.
        GTEST_SKIP() << "digests recorded in " << DigestFile();
    }
    QFile in(QString::fromLocal8Bit(DigestFile()));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << DigestFile();
    // trimmed drops the final newline, which would otherwise give split an empty entry at the end
    // and fail the size check.
    const QList<QByteArray> expected = in.readAll().trimmed().split('\n');
    ASSERT_EQ(expected.size(), qsizetype(kChunks));
    for (int c = 0; c < kChunks; ++c) {
        bool ok = false;
        EXPECT_EQ(digests[size_t(c)], expected[c].toULongLong(&ok, 16))
            << "first difference after line " << (c + 1) * kLinesPerChunk;
        // An entry that is not a hexadecimal number stops the test here rather than passing for a
        // digest of 0.
        ASSERT_TRUE(ok);
        if (digests[size_t(c)] != expected[c].toULongLong(nullptr, 16))
            break; // the later chunks differ with it
    }
}
