#include "lineformatter.h"

#include "lookuptables.h"
#include "marketengine.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace nyro {

namespace {

constexpr size_t kPriceRoom = 32;

// Powers of ten as pow gives them, so the scaling is the one of the general
// form below.
constexpr int kFastDecimals = 10;
const std::array<double, kFastDecimals>& scales()
{
    static const auto a = [] {
        std::array<double, kFastDecimals> t{};
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = std::pow(10.0, double(i));
        return t;
    }();
    return a;
}

// The digits of u / 10^D, a point and D more: constant divisors compile to
// multiplications.
template <int D>
char* writeScaled(char* p, uint64_t u)
{
    constexpr uint64_t scale = [] {
        uint64_t v = 1;
        for (int i = 0; i < D; ++i)
            v *= 10;
        return v;
    }();
    p = std::to_chars(p, p + 20, u / scale).ptr;
    if constexpr (D > 0) {
        *p++ = '.';
        auto f = uint32_t(u % scale); // D <= 9
        for (int i = D - 1; i >= 0; --i) {
            p[i] = char('0' + f % 10);
            f /= 10;
        }
        p += D;
    }
    return p;
}

// A price rounded half away from zero to `decimals` places, written at p as
// std::to_chars prints round(value * 10^d) / 10^d in fixed form. Below 1e15
// units that double's nearest d-place decimal is exactly the rounded integer,
// so its digits give the same text without the general float printer. Null
// when the value is out of that range (or not finite).
char* writePrice(char* p, double value, int decimals)
{
    if (decimals < 0 || decimals >= kFastDecimals)
        return nullptr;
    const double x = value * scales()[size_t(decimals)];
    if (!(std::fabs(x) < 1e15))
        return nullptr;
    // round(): the fraction of a double below 2^52 is exact.
    int64_t n = int64_t(x);
    const double frac = x - double(n);
    if (frac >= 0.5)
        ++n;
    else if (frac <= -0.5)
        --n;
    uint64_t u;
    if (n < 0) {
        *p++ = '-'; // never "-0.00": n is 0 then
        u = uint64_t(-n);
    } else {
        u = uint64_t(n);
    }
    switch (decimals) {
    case 0: return writeScaled<0>(p, u);
    case 1: return writeScaled<1>(p, u);
    case 2: return writeScaled<2>(p, u);
    case 3: return writeScaled<3>(p, u);
    case 4: return writeScaled<4>(p, u);
    case 5: return writeScaled<5>(p, u);
    case 6: return writeScaled<6>(p, u);
    case 7: return writeScaled<7>(p, u);
    case 8: return writeScaled<8>(p, u);
    default: return writeScaled<9>(p, u);
    }
}

char* writeHex(char* p, unsigned v, int minDigits) // upper case, at most 8 + minDigits
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    for (int n = int(r.ptr - buf); n < minDigits; ++n)
        *p++ = '0';
    for (char* q = buf; q < r.ptr; ++q)
        *p++ = char(std::toupper(static_cast<unsigned char>(*q)));
    return p;
}

char* writeTwo(char* p, int v)
{
    *p++ = char('0' + (v / 10) % 10);
    *p++ = char('0' + v % 10);
    return p;
}

// Builds a line in a buffer of its own and hands it to the string in large
// pieces: quote lines are the feed's hot path, one character at a time into
// a std::string is what made them slow.
class LineWriter {
public:
    explicit LineWriter(std::string& out) : out_(out) {}
    ~LineWriter() { flush(); }

    // Makes room for n (at most kLargest) characters and returns where they go.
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
    void integer(int64_t v) { done(std::to_chars(at(20), p_ + 20, v).ptr); }
    void price(double v, int decimals)
    {
        if (char* end = writePrice(at(kPriceRoom), v, decimals)) {
            done(end);
        } else {
            flush();
            LineFormatter::appendPrice(out_, v, decimals);
        }
    }
    void hex(unsigned v, int minDigits) { done(writeHex(at(16), v, minDigits)); }
    void time(int64_t tod, bool micros) { done(SessionClock::writeTime(at(16), tod, micros)); }
    void dateMDY(const SessionClock& c) { done(c.writeDateMDY(at(20))); }
    void date(int64_t days, bool longYear) // MM/DD/YYYY or MM/DD/YY
    {
        int y, m, d;
        SessionClock::civilFromDays(days, y, m, d);
        char* p = writeTwo(at(24), m);
        *p++ = '/';
        p = writeTwo(p, d);
        *p++ = '/';
        done(longYear ? std::to_chars(p, p + 11, y).ptr : writeTwo(p, y % 100));
    }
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
            d[size_t(e.code)] = std::atoi(e.extra2.c_str());
        return d;
    }();
    return marketId >= 0 && marketId < 256 ? delays[size_t(marketId)] : 0;
}

bool hasBook(InstrumentKind k)
{
    return k != InstrumentKind::Index && k != InstrumentKind::MutualFund && k != InstrumentKind::MoneyMarket;
}

bool isFund(InstrumentKind k) { return k == InstrumentKind::MutualFund || k == InstrumentKind::MoneyMarket; }

} // namespace

void LineFormatter::appendPrice(std::string& out, double value, int decimals)
{
    char buf[kPriceRoom];
    if (char* end = writePrice(buf, value, decimals)) {
        out.append(buf, size_t(end - buf));
        return;
    }
    const double scale = std::pow(10.0, decimals);
    double v = std::round(value * scale) / scale;
    if (v == 0 || !std::isfinite(v))
        v = 0; // never "-0.00"
    // Room for the largest double in fixed form; on a failure r.ptr is the
    // buffer's end, which must not put uninitialised bytes on the wire.
    char big[400];
    auto r = std::to_chars(big, big + sizeof big, v, std::chars_format::fixed, decimals);
    out.append(big, r.ec == std::errc() ? size_t(r.ptr - big) : 0);
}

void LineFormatter::appendInt(std::string& out, int64_t value)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(r.ptr - buf));
}

void LineFormatter::appendQuote(std::string& out, char kind, MarketEngine& engine, int index,
                                const FieldLayout& layout)
{
    const Instrument& in = engine.universe().at(index);
    const QuoteState& s = engine.state(index);
    const SessionClock& clock = engine.clock();
    const int dp = in.decimals;
    const bool book = hasBook(in.kind);
    const bool expires = in.expiryDays != 0;
    const double change = s.last - s.close;

    LineWriter w(out);
    w.put(kind);
    w.put(',');
    for (Field f : layout.fields()) {
        switch (f) {
        case Field::Symbol: w.put(in.symbol); break;
        case Field::ExchangeId: w.hex(unsigned(in.listedMarket), 1); break;
        case Field::Change:
        case Field::ExtendedTradingChange: w.price(change, dp); break;
        case Field::PercentChange:
            if (s.close > 0) w.price(change / s.close, 4);
            break;
        case Field::TotalVolume: w.integer(s.volume); break;
        case Field::High: w.price(s.high, dp); break;
        case Field::Low: w.price(s.low, dp); break;
        case Field::Bid: if (book) w.price(s.bid, dp); break;
        case Field::Ask: if (book) w.price(s.ask, dp); break;
        case Field::BidSize: if (book) w.integer(s.bidSize); break;
        case Field::AskSize: if (book) w.integer(s.askSize); break;
        case Field::Tick: w.integer(s.tick); break;
        case Field::BidTick: w.integer(s.bidTick); break;
        case Field::Range: w.price(s.high - s.low, dp); break;
        case Field::OpenInterest: w.integer(s.openInterest); break;
        case Field::Open: w.price(s.open, dp); break;
        case Field::Close: w.price(s.close, dp); break;
        case Field::Spread: if (book) w.price(s.ask - s.bid, dp); break;
        case Field::Settle: if (s.settle > 0) w.price(s.settle, dp); break;
        case Field::Delay: w.integer(delayOf(in.listedMarket)); break;
        case Field::RestrictedCode: break;
        case Field::NetAssetValue:
        case Field::NetAssetValue2: if (isFund(in.kind)) w.integer(std::llround(s.last)); break;
        case Field::AverageMaturity: if (in.kind == InstrumentKind::MoneyMarket) w.put("45"); break;
        case Field::PERatio: if (in.eps > 0) w.price(s.last / in.eps, 2); break;
        case Field::SevenDayYield: if (in.kind == InstrumentKind::MoneyMarket) w.put("4.85"); break;
        case Field::PercentOffAverageVolume:
            if (in.avgVolume > 0) w.price(double(s.volume) / in.avgVolume - 1.0, 4);
            break;
        case Field::BidChange: if (book) w.price(s.bid - s.prevBid, dp); break;
        case Field::AskChange: if (book) w.price(s.ask - s.prevAsk, dp); break;
        case Field::ChangeFromOpen: w.price(s.last - s.open, dp); break;
        case Field::MarketOpen: w.put(clock.marketOpen() ? '1' : '0'); break;
        case Field::Volatility: w.price(in.volatility, 4); break;
        case Field::MarketCapitalization: // thousands, to stay within 32 bits
            if (in.sharesOut > 0)
                w.integer(int64_t(in.sharesOut * s.last / 1000.0));
            break;
        case Field::FractionDisplayCode: w.integer(10 + dp); break;
        case Field::DecimalPrecision: w.integer(dp); break;
        case Field::DaysToExpiration: if (expires) w.integer(engine.daysToExpiration(index)); break;
        case Field::PreviousDayVolume: w.integer(s.prevDayVolume); break;
        case Field::OpenRange1:
        case Field::OpenRange2: w.price(s.open, dp); break;
        case Field::CloseRange1:
        case Field::CloseRange2: w.price(s.close, dp); break;
        case Field::NumberOfTradesToday: w.integer(s.trades); break;
        case Field::BidTime: w.time(s.bidTimeUs, false); break;
        case Field::AskTime: w.time(s.askTimeUs, false); break;
        case Field::VWAP:
            w.price(s.volume > 0 && s.turnover > 0 ? s.turnover / double(s.volume) : s.last, dp);
            break;
        case Field::TickID: w.integer(s.tickId); break;
        case Field::FinancialStatusIndicator: break;
        case Field::SettlementDate: if (in.kind == InstrumentKind::Future) w.date(in.expiryDays, true); break;
        case Field::BidMarketCenter: w.integer(s.bidMarket); break;
        case Field::AskMarketCenter: w.integer(s.askMarket); break;
        case Field::AvailableRegions:
            for (size_t i = 0; i < in.regionals.size(); ++i) {
                if (i) w.put('-');
                w.integer(engine.universe().at(in.regionals[i]).listedMarket);
            }
            break;
        case Field::MessageContents: if (kind == 'Q') w.put(s.message); break;
        case Field::MostRecentTradeConditions: w.hex(unsigned(s.conditions), 2); break;
        case Field::MostRecentTrade:
        case Field::ExtendedTrade:
        case Field::Last: w.price(s.last, dp); break;
        case Field::MostRecentTradeSize:
        case Field::ExtendedTradeSize:
        case Field::LastSize:
        case Field::IncrementalVolume: w.integer(s.lastSize); break;
        case Field::MostRecentTradeTime:
        case Field::ExtendedTradeTime:
        case Field::LastTime: w.time(s.tradeTimeUs, true); break;
        case Field::LastTradeTime:
            w.time(s.tradeTimeUs, false);
            w.put('t');
            break;
        case Field::MostRecentTradeMarketCenter:
        case Field::ExtendedTradeMarketCenter:
        case Field::LastMarketCenter:
        case Field::MarketCenter: w.integer(s.tradeMarket); break;
        case Field::MostRecentTradeDate:
        case Field::ExtendedTradeDate:
        case Field::LastDate:
        case Field::LastTradeDate: w.dateMDY(clock); break;
        case Field::ExtendedTradingDifference: w.price(0.0, dp); break;
        case Field::Strike: if (in.kind == InstrumentKind::Option) w.price(in.strike, 2); break;
        case Field::ExpirationDate: if (expires) w.date(in.expiryDays, false); break;
        case Field::RegionalVolume: if (in.kind == InstrumentKind::Regional) w.integer(s.volume); break;
        case Field::Reserved:
        case Field::Unknown: break;
        }
        w.put(',');
    }
    w.put('\n');
}

void LineFormatter::appendFundamentals(std::string& out, MarketEngine& engine, int index)
{
    const Instrument& in = engine.universe().at(index);
    const QuoteState& s = engine.state(index);
    const int64_t today = engine.clock().daysSinceEpoch();
    const int dp = in.decimals;
    const bool equity = in.kind == InstrumentKind::Equity || in.kind == InstrumentKind::Regional;
    int y, m, d;
    SessionClock::civilFromDays(today, y, m, d);

    LineWriter w(out);
    w.put("F,");
    for (int pos = 0; pos < 57; ++pos) {
        switch (pos) {
        case 0: w.put(in.symbol); break;
        case 1: w.hex(unsigned(in.listedMarket), 1); break;
        case 2: if (in.eps > 0) w.price(s.close / in.eps, 2); break;
        case 3: if (in.avgVolume > 0) w.integer(int64_t(in.avgVolume)); break;
        case 4: if (in.high52 > 0) w.price(in.high52, dp); break;
        case 5: if (in.low52 > 0) w.price(in.low52, dp); break;
        case 6: if (in.calHigh > 0) w.price(in.calHigh, dp); break;
        case 7: if (in.calLow > 0) w.price(in.calLow, dp); break;
        case 8: if (in.divRate > 0) w.price(in.divRate / in.basePrice * 100.0, 2); break;
        case 9: if (in.divRate > 0) w.price(in.divRate / 4.0, 2); break;
        case 10: if (in.divRate > 0) w.price(in.divRate, 2); break;
        case 11: if (in.divRate > 0) w.date(today + 20, true); break;
        case 12:
            if (in.divRate > 0) {
                int ey, em, ed;
                SessionClock::civilFromDays(today + 6, ey, em, ed);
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
        case 30: if (equity) w.date(today - 37, true); break;
        case 31: if (in.debt > 0) w.integer(int64_t(in.debt)); break;
        case 32: if (in.sharesOut > 0) w.integer(int64_t(in.sharesOut)); break;
        case 37: w.integer(in.listedMarket); break;
        case 38: w.integer(10 + dp); break;
        case 39: w.integer(dp); break;
        case 40: if (in.sic) w.integer(in.sic); break;
        case 41: w.price(in.volatility * 100.0, 2); break;
        case 42: w.integer(in.secType); break;
        case 43: w.integer(in.listedMarket); break;
        case 44: if (in.high52 > 0) w.date(today - in.high52Days, true); break;
        case 45: if (in.low52 > 0) w.date(today - in.low52Days, true); break;
        case 46: if (in.calHigh > 0) w.date(today - (in.high52Days % (d + 1)), true); break;
        case 47: if (in.calLow > 0) w.date(today - (in.low52Days % (d + 1)), true); break;
        case 48: if (equity) w.price(in.basePrice, dp); break;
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
    const QuoteState& s = engine.state(regionalIndex);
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
