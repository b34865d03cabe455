#include "nyrolink/lineformatter.h"

#include "feedwire/feedsymbol.h"
#include "nyrolink/feedrandom.h"
#include "nyrolink/lookuptables.h"
#include "nyrolink/marketengine.h"
#include "nyrolink/numbertext.h"
#include "platform/leadingnumber.h"
#include "nyrolink/yearranges.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace nyro {

namespace {

// Room for a price of any size: the largest double in fixed form.
constexpr size_t kAnyPriceRoom = 400;

char* writeAnyPrice(char* p, double value, int decimals)
{
    if (char* end = NumberText::writePrice(p, value, decimals))
        return end;
    const double scale = std::pow(10.0, decimals);
    double v = std::round(value * scale) / scale;
    if (v == 0 || !std::isfinite(v))
        v = 0; // never "-0.00"
    // On a failure r.ptr is the room's end, which must not put bytes on the wire.
    auto r = std::to_chars(p, p + kAnyPriceRoom, v, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? r.ptr : p;
}

// The most each kind of text takes in a P or Q line.
constexpr size_t kPriceWidest = 18;   // sign, 16 digits and the point: what writePrice writes
constexpr size_t kIntegerWidest = 20; // any 64-bit value with its sign
constexpr size_t kHexWidest = 8;      // any 32-bit value
constexpr size_t kTimeWidest = 8;     // HH:MM:SS
constexpr size_t kTimeMicrosWidest = 15;
constexpr size_t kDateWidest = 17;    // MM/DD/ and a year of any int
constexpr size_t kShortDateWidest = 8; // MM/DD/YY

// A price of a P or Q line, within kPriceWidest: a value past writePrice's
// range (far beyond any the market makes) is left empty rather than make a
// line longer than a selection was allowed to make it.
char* writeLinePrice(char* p, double value, int decimals)
{
    if (char* end = NumberText::writePrice(p, value, decimals))
        return end;
    char any[kAnyPriceRoom];
    const size_t n = size_t(writeAnyPrice(any, value, decimals) - any);
    if (n > kPriceWidest)
        return p;
    std::memcpy(p, any, n);
    return p + n;
}

// MM/DD/YYYY or MM/DD/YY of a day, within kDateWidest.
char* writeDate(char* p, int64_t days, bool longYear)
{
    int y, m, d;
    SessionClock::civilFromDays(days, y, m, d);
    p = NumberText::writeTwo(p, unsigned(m));
    *p++ = '/';
    p = NumberText::writeTwo(p, unsigned(d));
    *p++ = '/';
    return longYear ? std::to_chars(p, p + 11, y).ptr : NumberText::writeTwo(p, unsigned(y % 100));
}

char* writeHex(char* p, unsigned v, int minDigits) // upper case, at most 8 + minDigits
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    int n = 1;
    while (n < 8 && (v >> (4 * n)) != 0)
        ++n;
    for (int i = n; i < minDigits; ++i)
        *p++ = '0';
    for (int i = n - 1; i >= 0; --i)
        *p++ = kHex[(v >> (4 * i)) & 15];
    return p;
}

// Builds a line in a buffer of its own and hands it to the string in large
// pieces, rather than one character at a time.
class LineWriter {
public:
    explicit LineWriter(std::string& out) : out_(out) {}
    ~LineWriter() { flush(); }

    // Makes room for n (at most the buffer's size) characters and returns where they go.
    char* at(size_t n)
    {
        if (size_t(buf_ + sizeof buf_ - p_) < n)
            flush();
        return p_;
    }
    void done(char* end) { p_ = end; }

    void put(char c) { *at(1) = c, ++p_; }
    void put(std::string_view s)
    {
        if (s.size() > kLargest) {
            flush();
            out_.append(s);
            return;
        }
        std::memcpy(at(s.size()), s.data(), s.size());
        p_ += s.size();
    }
    void integer(int64_t v) { done(NumberText::writeInt(at(20), v)); }
    void price(double v, int decimals) { done(writeAnyPrice(at(kAnyPriceRoom), v, decimals)); }
    void linePrice(double v, int decimals) { done(writeLinePrice(at(NumberText::kPriceRoom), v, decimals)); }
    void hex(unsigned v, int minDigits) { done(writeHex(at(16), v, minDigits)); }
    void time(int64_t tod, bool micros) { done(SessionClock::writeTime(at(16), tod, micros)); }
    void date(int64_t days, bool longYear) { done(writeDate(at(24), days, longYear)); }
    void flush()
    {
        out_.append(buf_, size_t(p_ - buf_));
        p_ = buf_;
    }

    static constexpr size_t kLargest = 256;

private:
    std::string& out_;
    char buf_[2048];
    char* p_ = buf_;
};

int delayOf(int marketId)
{
    static const std::vector<int> delays = [] {
        std::vector<int> d(256, 0);
        for (const auto& e : LookupTables::listedMarkets())
            d[size_t(e.code)] = halv::Atoi(e.extra2);
        return d;
    }();
    return marketId >= 0 && marketId < 256 ? delays[size_t(marketId)] : 0;
}

bool hasBook(InstrumentKind k)
{
    return k != InstrumentKind::Index && k != InstrumentKind::MutualFund && k != InstrumentKind::MoneyMarket;
}

bool isFund(InstrumentKind k) { return k == InstrumentKind::MutualFund || k == InstrumentKind::MoneyMarket; }

// Everything the fields of one quote line are written from.
struct QuoteContext {
    QuoteContext(MarketEngine& e, int i) : engine(e), index(i), in(e.universe().at(i)), s(e.quoteUpToNow(i)), clock(e.clock()) {}
    MarketEngine& engine;
    int index;
    const Instrument& in;
    const QuoteState& s;
    const SessionClock& clock;
};

// Where a field's text comes from, for one instrument.
enum class Source : uint8_t {
    None,       // always empty
    Instrument, // the instrument, the market tables or the session's day: fixed
    Quote,      // may change with every update
};

Source sourceOf(Field f, const Instrument& in, char kind)
{
    const auto when = [](bool has, Source s) { return has ? s : Source::None; };
    switch (f) {
    case Field::Symbol:
    case Field::ExchangeId:
    case Field::Delay:
    case Field::Volatility:
    case Field::FractionDisplayCode:
    case Field::DecimalPrecision:
    case Field::AvailableRegions:
    case Field::ExtendedTradingDifference: return Source::Instrument;
    case Field::AverageMaturity:
    case Field::SevenDayYield: return when(in.kind == InstrumentKind::MoneyMarket, Source::Instrument);
    case Field::Strike: return when(in.kind == InstrumentKind::Option, Source::Instrument);
    case Field::SettlementDate: return when(in.kind == InstrumentKind::Future, Source::Instrument);
    case Field::DaysToExpiration:
    case Field::ExpirationDate: return when(in.expiryDays != 0, Source::Instrument);
    case Field::RestrictedCode:
    case Field::FinancialStatusIndicator:
    case Field::Reserved:
    case Field::Unknown: return Source::None;
    case Field::Bid:
    case Field::Ask:
    case Field::BidSize:
    case Field::AskSize:
    case Field::Spread:
    case Field::BidChange:
    case Field::AskChange: return when(hasBook(in.kind), Source::Quote);
    case Field::NetAssetValue:
    case Field::NetAssetValue2: return when(isFund(in.kind), Source::Quote);
    case Field::PERatio: return when(in.eps > 0, Source::Quote);
    case Field::PercentOffAverageVolume: return when(in.avgVolume > 0, Source::Quote);
    case Field::MarketCapitalization: return when(in.sharesOut > 0, Source::Quote);
    case Field::MessageContents: return when(kind == 'Q', Source::Quote);
    case Field::RegionalVolume: return when(in.kind == InstrumentKind::Regional, Source::Quote);
    default: return Source::Quote;
    }
}

// The text of a field whose source is the instrument.
void writeFixed(LineWriter& w, Field f, const QuoteContext& c)
{
    const Instrument& in = c.in;
    const int dp = in.decimals;
    switch (f) {
    case Field::Symbol: w.put(in.symbol); break;
    case Field::ExchangeId: w.hex(unsigned(in.listedMarket), 1); break;
    case Field::Delay: w.integer(delayOf(in.listedMarket)); break;
    case Field::Volatility: w.linePrice(in.volatility, 4); break;
    case Field::FractionDisplayCode: w.integer(10 + dp); break;
    case Field::DecimalPrecision: w.integer(dp); break;
    case Field::AvailableRegions:
        for (size_t i = 0; i < in.regionals.size() && i < Universe::kMostRegionals; ++i) {
            if (i) w.put('-');
            w.integer(c.engine.universe().at(in.regionals[i]).listedMarket);
        }
        break;
    case Field::ExtendedTradingDifference: w.linePrice(0.0, dp); break;
    case Field::AverageMaturity: w.put("45"); break;
    case Field::SevenDayYield: w.put("4.85"); break;
    case Field::Strike: w.linePrice(in.strike, 2); break;
    case Field::SettlementDate: w.date(in.expiryDays, true); break;
    case Field::DaysToExpiration: w.integer(c.engine.daysToExpiration(c.index)); break;
    case Field::ExpirationDate: w.date(in.expiryDays, false); break;
    default: break;
    }
}

// A quote field's value and the form it is written in. Its text depends on
// these alone, so a value equal to the last one gives the last one's text.
enum class Form : int32_t { Unset, Empty, Price, Integer, Time, TimeMicros, TradeTime, Date, Conditions, Letters, Flag };

struct Value {
    uint64_t bits = 0;
    Form form = Form::Unset;
    int decimals = 0; // of a price

    bool operator==(const Value&) const = default;
};

Value price(double v, int decimals) { return {std::bit_cast<uint64_t>(v), Form::Price, decimals}; }
Value integer(int64_t v) { return {uint64_t(v), Form::Integer}; }
Value empty() { return {0, Form::Empty}; }

// The letter after the last trade time says what the line carries: "t" a
// new trade (clients take it as one), "b" or "a" a new bid or ask only, "o"
// anything else. A line that repeats the last trade is no trade.
int tradeMarker(const QuoteState& s)
{
    switch (s.message[0]) {
    case 'C':
    case 'E':
    case 'O':
    case 'S': return 't';
    default: break;
    }
    if (std::strchr(s.message, 'b'))
        return 'b';
    return std::strchr(s.message, 'a') ? 'a' : 'o';
}

// The value of a field whose source is the quote. Inline in the line loop:
// it runs for every quote field of every update.
[[gnu::always_inline]] inline Value valueOf(Field f, const QuoteContext& c)
{
    const Instrument& in = c.in;
    const QuoteState& s = c.s;
    const int dp = in.decimals;
    switch (f) {
    case Field::Change:
    case Field::ExtendedTradingChange: return price(s.last - s.close, dp);
    case Field::PercentChange: return s.close > 0 ? price((s.last - s.close) / s.close, 4) : empty();
    case Field::TotalVolume:
    case Field::RegionalVolume: return integer(s.volume);
    // An option has no open, high or low before its first trade of the day.
    case Field::High: return s.high > 0 ? price(s.high, dp) : empty();
    case Field::Low: return s.low > 0 ? price(s.low, dp) : empty();
    case Field::Bid: return price(s.bid, dp);
    case Field::Ask: return price(s.ask, dp);
    case Field::BidSize: return integer(s.bidSize);
    case Field::AskSize: return integer(s.askSize);
    case Field::Tick: return integer(s.tick);
    case Field::BidTick: return integer(s.bidTick);
    case Field::Range: return s.high > 0 ? price(s.high - s.low, dp) : empty();
    case Field::OpenInterest: return integer(s.openInterest);
    case Field::Open:
    case Field::OpenRange1:
    case Field::OpenRange2: return s.open > 0 ? price(s.open, dp) : empty();
    case Field::Close:
    case Field::CloseRange1:
    case Field::CloseRange2: return price(s.close, dp);
    case Field::Spread: return price(s.ask - s.bid, dp);
    case Field::Settle: return s.settle > 0 ? price(s.settle, dp) : empty();
    case Field::NetAssetValue:
    case Field::NetAssetValue2: return integer(std::llround(s.last));
    case Field::PERatio: return price(s.last / in.eps, 2);
    case Field::PercentOffAverageVolume: return price(double(s.volume) / in.avgVolume - 1.0, 4);
    case Field::BidChange: return price(s.bid - s.prevBid, dp);
    case Field::AskChange: return price(s.ask - s.prevAsk, dp);
    case Field::ChangeFromOpen: return s.open > 0 ? price(s.last - s.open, dp) : empty();
    case Field::MarketOpen: return {c.clock.marketOpen(), Form::Flag};
    case Field::MarketCapitalization: // thousands, to stay within 32 bits
        return integer(int64_t(in.sharesOut * s.last / 1000.0));
    case Field::PreviousDayVolume: return integer(c.engine.previousDayVolume(c.index));
    case Field::NumberOfTradesToday: return integer(s.trades);
    case Field::BidTime: return {uint64_t(s.bidTimeUs), Form::Time};
    case Field::AskTime: return {uint64_t(s.askTimeUs), Form::Time};
    case Field::VWAP: return price(s.volume > 0 && s.turnover > 0 ? s.turnover / double(s.volume) : s.last, dp);
    case Field::TickID: return integer(s.tickId);
    case Field::BidMarketCenter: return integer(s.bidMarket);
    case Field::AskMarketCenter: return integer(s.askMarket);
    case Field::MessageContents: {
        static_assert(sizeof s.message == sizeof(uint64_t));
        uint64_t letters;
        std::memcpy(&letters, s.message, sizeof letters);
        return {letters, Form::Letters};
    }
    case Field::MostRecentTradeConditions: return {unsigned(s.conditions), Form::Conditions};
    case Field::MostRecentTrade:
    case Field::ExtendedTrade:
    case Field::Last: return price(s.last, dp);
    case Field::MostRecentTradeSize:
    case Field::ExtendedTradeSize:
    case Field::LastSize:
    case Field::IncrementalVolume: return integer(s.lastSize);
    case Field::MostRecentTradeTime:
    case Field::ExtendedTradeTime:
    case Field::LastTime: return {uint64_t(s.tradeTimeUs), Form::TimeMicros};
    case Field::LastTradeTime: return {uint64_t(s.tradeTimeUs), Form::TradeTime, tradeMarker(s)};
    // The day of the quote's trade: before the session's first, the day
    // before's closing print is the trade, of that day.
    case Field::MostRecentTradeDate:
    case Field::ExtendedTradeDate:
    case Field::LastDate:
    case Field::LastTradeDate: {
        const int64_t today = c.clock.daysSinceEpoch();
        return {uint64_t(s.printedToday ? today : MarketEngine::previousWeekday(today)), Form::Date};
    }
    case Field::MostRecentTradeMarketCenter:
    case Field::ExtendedTradeMarketCenter:
    case Field::LastMarketCenter:
    case Field::MarketCenter: return integer(s.tradeMarket);
    default: return empty(); // the instrument's fields never get here
    }
}

constexpr size_t kValueRoom = kAnyPriceRoom;

char* writeValue(char* p, Value v)
{
    switch (v.form) {
    case Form::Price: return writeLinePrice(p, std::bit_cast<double>(v.bits), v.decimals);
    case Form::Integer: return NumberText::writeInt(p, int64_t(v.bits));
    case Form::Time: return SessionClock::writeTime(p, int64_t(v.bits), false);
    case Form::TimeMicros: return SessionClock::writeTime(p, int64_t(v.bits), true);
    case Form::TradeTime: // with its marker, kept where a price keeps its decimals
        p = SessionClock::writeTime(p, int64_t(v.bits), false);
        *p = char(v.decimals);
        return p + 1;
    case Form::Date: return writeDate(p, int64_t(v.bits), true);
    case Form::Conditions: return writeHex(p, unsigned(v.bits), 2);
    case Form::Letters: {
        char letters[sizeof v.bits];
        std::memcpy(letters, &v.bits, sizeof letters);
        const size_t n = strnlen(letters, sizeof letters);
        std::memcpy(p, letters, n);
        return p + n;
    }
    case Form::Flag: *p = v.bits ? '1' : '0'; return p + 1;
    case Form::Unset:
    case Form::Empty: break;
    }
    return p;
}

// Copies n characters in 16-byte blocks: from and to have 15 to spare.
char* copyBlocks(char* to, const char* from, size_t n)
{
    std::memcpy(to, from, 16); // mostly all there is
    for (size_t i = 16; i < n; i += 16)
        std::memcpy(to + i, from + i, 16);
    return to + n;
}

// The end of the company's latest fiscal quarter before the day: its
// quarters end with the month of its fiscal year's end and every third
// month from there.
int64_t balanceDate(int64_t day, int fiscalYearEnd)
{
    int y, m, d;
    SessionClock::civilFromDays(day, y, m, d);
    int month = y * 12 + (m - 1) - 1; // months since year 0, from the one before the day's
    while (((month % 12 + 1) - fiscalYearEnd) % 3 != 0)
        --month;
    const int next = month + 1;
    return SessionClock::daysFromCivil(next / 12, next % 12 + 1, 1) - 1;
}

// The company's latest dividend by the day: its ex-date (on or before the
// day) and its pay date, from a quarterly schedule the symbol keeps, so both
// stay the same until its next ex-date.
std::pair<int64_t, int64_t> dividendDates(int64_t day, uint64_t key)
{
    const uint64_t mixed = FeedRandom::mix(key ^ 0x646976ULL);
    const int phase = int(mixed % 3);               // its months: phase + 1, + 4, + 7, + 10
    const int exDay = 1 + int((mixed >> 8) % 28);   // every month has it
    const int payAfter = 14 + int((mixed >> 16) % 21);
    int y, m, d;
    SessionClock::civilFromDays(day, y, m, d);
    int month = y * 12 + (m - 1); // months since year 0
    if (d < exDay)
        --month;
    while ((month % 12) % 3 != phase)
        --month;
    const int64_t ex = SessionClock::daysFromCivil(month / 12, month % 12 + 1, exDay);
    return {ex + payAfter, ex};
}

} // namespace

// One kind of line of one instrument in one layout: the fixed text up to
// each quote field, then that field; after the last one the rest. Each
// quote field keeps its last value and text, and most of a quote is the same
// as in its last update.
class LineFormatter::Template {
public:
    Template(char kind, MarketEngine& engine, int index, const FieldLayout& layout)
    {
        const QuoteContext c(engine, index);
        std::string fixed{kind, ','};
        for (Field f : layout.fields()) {
            switch (sourceOf(f, c.in, kind)) {
            case Source::None: break;
            case Source::Instrument: {
                LineWriter w(fixed);
                writeFixed(w, f, c);
                break;
            }
            case Source::Quote:
                steps_.push_back({uint32_t(fixed.size()), f});
                text_ += fixed;
                fixed.clear();
                break;
            }
            fixed += ',';
        }
        fixed += '\n';
        text_ += fixed;
        textLength_ = text_.size();
        text_.append(16, '\0'); // for copyBlocks
        memos_.resize(steps_.size());
    }

    // Room the line may need, with the blocks' spare.
    size_t room() const { return textLength_ + steps_.size() * kValueRoom + 16; }
    size_t fields() const { return steps_.size(); }

    // The line at start; written needs room for fields() entries.
    char* write(char* const start, MarketEngine& engine, int index, Written* const written)
    {
        const QuoteContext c(engine, index);
        // Locals: every write through p may alias members, as far as the
        // compiler knows.
        char* p = start;
        const char* text = text_.data();
        Memo* const memos = memos_.data();
        Memo* memo = memos;
        Written* w = written;
        for (const Step& step : steps_) {
            p = copyBlocks(p, text, step.fixedLength);
            text += step.fixedLength;
            const Value v = valueOf(step.field, c);
            Memo& m = *memo++;
            if (v == m.value) {
                std::memcpy(p, m.text, sizeof m.text);
                p += m.length();
                continue;
            }
            char* end = writeValue(p, v);
            const size_t n = size_t(end - p);
            m.value = n <= Memo::kLongest ? v : Value();
            m.text[Memo::kLongest] = char(n);
            if (n <= Memo::kLongest)
                *w++ = {uint32_t(&m - memos), uint32_t(p - start)};
            p = end;
        }
        p = copyBlocks(p, text, size_t(text_.data() + textLength_ - text));
        // Texts are kept once the line is done: read back at once, digits
        // still on their way to memory stall the read.
        for (const Written* k = written; k != w; ++k)
            std::memcpy(memos[k->field].text, start + k->at, Memo::kLongest);
        return p;
    }

private:
    struct Step {
        uint32_t fixedLength;
        Field field;
    };
    // Half a cache line: with many instruments watched, the memos of all
    // their templates are what the formatter's memory traffic is.
    struct Memo {
        static constexpr size_t kLongest = 15;
        Value value;      // Unset: no text kept
        char text[16]{};  // and in the last byte its length, copied along and passed over
        size_t length() const { return uint8_t(text[kLongest]); }
    };
    static_assert(sizeof(Memo) == 32);
    std::string text_;
    size_t textLength_ = 0;
    std::vector<Step> steps_;
    std::vector<Memo> memos_;
};

LineFormatter::LineFormatter() = default;
LineFormatter::~LineFormatter() = default;

void LineFormatter::appendUpdate(std::string& out, MarketEngine& engine, int index, int layoutId,
                                 const FieldLayout& layout)
{
    if (templates_.size() <= size_t(layoutId))
        templates_.resize(size_t(layoutId) + 1);
    auto& row = templates_[size_t(layoutId)];
    if (row.empty())
        row.resize(size_t(engine.universe().size()));
    auto& t = row[size_t(index)];
    if (!t)
        t = std::make_unique<Template>('Q', engine, index, layout);
    if (scratch_.size() < t->room())
        scratch_.resize(t->room());
    if (written_.size() < t->fields())
        written_.resize(t->fields());
    out.append(scratch_.data(), size_t(t->write(scratch_.data(), engine, index, written_.data()) - scratch_.data()));
}

void LineFormatter::dropTemplates()
{
    templates_.clear();
}

void LineFormatter::forgetLayout(int layoutId)
{
    if (size_t(layoutId) < templates_.size())
        std::vector<std::unique_ptr<Template>>().swap(templates_[size_t(layoutId)]);
}

size_t LineFormatter::widest(Field f)
{
    switch (f) {
    case Field::Symbol: return halv::kMaxFeedSymbolLength; // a longer one is never watched
    case Field::ExchangeId:
    case Field::MostRecentTradeConditions:
    case Field::MessageContents: return kHexWidest; // eight letters at most too
    case Field::AvailableRegions: return Universe::kMostRegionals * (kIntegerWidest + 1) - 1;
    case Field::MostRecentTradeDate:
    case Field::ExtendedTradeDate:
    case Field::LastDate:
    case Field::LastTradeDate:
    case Field::SettlementDate: return kDateWidest;
    case Field::ExpirationDate: return kShortDateWidest;
    case Field::AverageMaturity:
    case Field::SevenDayYield: return 4;
    case Field::MarketOpen: return 1;
    case Field::BidTime:
    case Field::AskTime: return kTimeWidest;
    case Field::LastTradeTime: return kTimeWidest + 1; // and its marker
    case Field::MostRecentTradeTime:
    case Field::ExtendedTradeTime:
    case Field::LastTime: return kTimeMicrosWidest;
    case Field::RestrictedCode:
    case Field::FinancialStatusIndicator:
    case Field::Reserved:
    case Field::Unknown: return 0;
    case Field::Delay:
    case Field::FractionDisplayCode:
    case Field::DecimalPrecision:
    case Field::DaysToExpiration:
    case Field::TotalVolume:
    case Field::RegionalVolume:
    case Field::BidSize:
    case Field::AskSize:
    case Field::Tick:
    case Field::BidTick:
    case Field::OpenInterest:
    case Field::NetAssetValue:
    case Field::NetAssetValue2:
    case Field::MarketCapitalization:
    case Field::PreviousDayVolume:
    case Field::NumberOfTradesToday:
    case Field::TickID:
    case Field::BidMarketCenter:
    case Field::AskMarketCenter:
    case Field::MostRecentTradeSize:
    case Field::ExtendedTradeSize:
    case Field::LastSize:
    case Field::IncrementalVolume:
    case Field::MostRecentTradeMarketCenter:
    case Field::ExtendedTradeMarketCenter:
    case Field::LastMarketCenter:
    case Field::MarketCenter: return kIntegerWidest;
    case Field::Change:
    case Field::PercentChange:
    case Field::High:
    case Field::Low:
    case Field::Bid:
    case Field::Ask:
    case Field::Range:
    case Field::Open:
    case Field::Close:
    case Field::Spread:
    case Field::Settle:
    case Field::PERatio:
    case Field::PercentOffAverageVolume:
    case Field::BidChange:
    case Field::AskChange:
    case Field::ChangeFromOpen:
    case Field::Volatility:
    case Field::OpenRange1:
    case Field::CloseRange1:
    case Field::OpenRange2:
    case Field::CloseRange2:
    case Field::VWAP:
    case Field::MostRecentTrade:
    case Field::ExtendedTrade:
    case Field::ExtendedTradingChange:
    case Field::ExtendedTradingDifference:
    case Field::Last:
    case Field::Strike: return kPriceWidest;
    }
    return kPriceWidest;
}

void LineFormatter::appendPrice(std::string& out, double value, int decimals)
{
    char buf[kAnyPriceRoom];
    out.append(buf, size_t(writeAnyPrice(buf, value, decimals) - buf));
}

void LineFormatter::appendInt(std::string& out, int64_t value)
{
    char buf[24];
    out.append(buf, size_t(NumberText::writeInt(buf, value) - buf));
}

void LineFormatter::appendQuote(std::string& out, char kind, MarketEngine& engine, int index,
                                const FieldLayout& layout)
{
    Template t(kind, engine, index, layout);
    std::vector<char> buf(t.room());
    std::vector<Written> written(t.fields());
    out.append(buf.data(), size_t(t.write(buf.data(), engine, index, written.data()) - buf.data()));
}

void LineFormatter::appendFundamentals(std::string& out, MarketEngine& engine, int index, const YearRanges& ranges)
{
    const Instrument& in = engine.universe().at(index);
    const QuoteState& s = engine.quoteUpToNow(index);
    const int64_t today = engine.clock().daysSinceEpoch();
    const int dp = in.decimals;
    const bool equity = in.kind == InstrumentKind::Equity || in.kind == InstrumentKind::Regional;

    LineWriter w(out);
    w.put("F,");
    for (int pos = 0; pos < 57; ++pos) {
        switch (pos) {
        case 0: w.put(in.symbol); break;
        case 1: w.hex(unsigned(in.listedMarket), 1); break;
        case 2: if (in.eps > 0) w.price(s.close / in.eps, 2); break;
        case 3: if (in.avgVolume > 0) w.integer(int64_t(in.avgVolume)); break;
        case 4: if (equity && ranges.high52 > 0) w.price(ranges.high52, dp); break;
        case 5: if (equity && ranges.low52 > 0) w.price(ranges.low52, dp); break;
        case 6: if (equity && ranges.calHigh > 0) w.price(ranges.calHigh, dp); break;
        case 7: if (equity && ranges.calLow > 0) w.price(ranges.calLow, dp); break;
        case 8: if (in.divRate > 0) w.price(in.divRate / in.basePrice * 100.0, 2); break;
        case 9: if (in.divRate > 0) w.price(in.divRate / 4.0, 2); break;
        case 10: if (in.divRate > 0) w.price(in.divRate, 2); break;
        case 11: if (in.divRate > 0) w.date(dividendDates(today, engine.symbolKey(index)).first, true); break;
        case 12:
            if (in.divRate > 0) {
                int ey, em, ed;
                SessionClock::civilFromDays(dividendDates(today, engine.symbolKey(index)).second, ey, em, ed);
                w.put(std::to_string(em) + "/" + std::to_string(ed));
            }
            break;
        case 16: if (equity) w.integer(int64_t(in.shortInterest)); break;
        case 18: if (equity) w.price(in.eps, 2); break;
        case 19: if (equity) w.price(in.estEps, 2); break;
        case 20: if (equity) w.price(in.growth, 2); break;
        case 21: if (equity) w.integer(in.fiscalYearEnd); break;
        case 23: w.put(in.name); break;
        case 24: if (!in.options.empty()) w.put(in.symbol); break; // option root
        case 25: if (equity) w.price(in.pctHeld, 2); break;
        case 26: if (equity) w.price(in.beta, 2); break;
        case 28: if (in.assets > 0) w.price(in.assets, 1); break;
        case 29: if (in.liabilities > 0) w.price(in.liabilities, 1); break;
        case 30: if (equity) w.date(balanceDate(today, in.fiscalYearEnd), true); break;
        case 31: if (in.debt > 0) w.integer(int64_t(in.debt)); break;
        case 32: if (in.sharesOut > 0) w.integer(int64_t(std::llround(in.sharesOut / 1000.0))); break; // thousands
        case 37: w.integer(in.listedMarket); break;
        case 38: w.integer(10 + dp); break;
        case 39: w.integer(dp); break;
        case 40: if (in.sic) w.integer(in.sic); break;
        case 41: w.price(in.volatility * 100.0, 2); break;
        case 42: w.integer(in.secType); break;
        case 43: w.integer(in.listedMarket); break;
        case 44: if (equity && ranges.high52 > 0) w.date(ranges.high52Day, true); break;
        case 45: if (equity && ranges.low52 > 0) w.date(ranges.low52Day, true); break;
        case 46: if (equity && ranges.calHigh > 0) w.date(ranges.calHighDay, true); break;
        case 47: if (equity && ranges.calLow > 0) w.date(ranges.calLowDay, true); break;
        case 48: if (equity && ranges.yearEndClose > 0) w.price(ranges.yearEndClose, dp); break;
        case 51: if (in.expiryDays) w.date(in.expiryDays, false); break;
        case 52: if (in.kind == InstrumentKind::Option) w.price(in.strike, 2); break;
        case 53: if (in.naics) w.integer(in.naics); break;
        case 54: if (!in.root.empty()) w.put(in.root); break;
        case 55: if (in.multiplier > 0) w.price(in.multiplier, 2); break;
        case 56: if (in.kind == InstrumentKind::Option) w.put('0'); break;
        default: break;
        }
        w.put(',');
    }
    w.put('\n');
}

void LineFormatter::appendRegional(std::string& out, MarketEngine& engine, int regionalIndex)
{
    const Instrument& in = engine.universe().at(regionalIndex);
    const QuoteState& s = engine.quoteUpToNow(regionalIndex);
    const Instrument& base = engine.universe().at(in.underlying);
    LineWriter w(out);
    w.put("R,");
    w.put(base.symbol);
    w.put(',');
    w.put(LookupTables::marketName(in.listedMarket));
    w.put(',');
    w.price(s.bid, in.decimals);
    w.put(',');
    w.integer(s.bidSize);
    w.put(',');
    w.time(s.bidTimeUs, false);
    w.put(',');
    w.price(s.ask, in.decimals);
    w.put(',');
    w.integer(s.askSize);
    w.put(',');
    w.time(s.askTimeUs, false);
    w.put(',');
    w.integer(10 + in.decimals);
    w.put(',');
    w.integer(in.decimals);
    w.put(',');
    w.integer(in.listedMarket);
    w.put(",\n");
}

} // namespace nyro
