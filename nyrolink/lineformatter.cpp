#include "lineformatter.h"

#include "lookuptables.h"
#include "marketengine.h"

#include <charconv>
#include <cmath>

namespace nyro {

namespace {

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

void appendHex(std::string& out, unsigned v, int minDigits)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    for (int n = int(r.ptr - buf); n < minDigits; ++n)
        out += '0';
    for (char* p = buf; p < r.ptr; ++p)
        out += char(std::toupper(static_cast<unsigned char>(*p)));
}

void appendDateShort(std::string& out, int64_t days) // MM/DD/YY
{
    int y, m, d;
    SessionClock::civilFromDays(days, y, m, d);
    SessionClock::appendTwo(out, m);
    out += '/';
    SessionClock::appendTwo(out, d);
    out += '/';
    SessionClock::appendTwo(out, y % 100);
}

void appendDateLong(std::string& out, int64_t days) // MM/DD/YYYY
{
    int y, m, d;
    SessionClock::civilFromDays(days, y, m, d);
    SessionClock::appendTwo(out, m);
    out += '/';
    SessionClock::appendTwo(out, d);
    out += '/';
    out += std::to_string(y);
}

void appendFraction(std::string& out, double v) { LineFormatter::appendPrice(out, v, 4); }

bool hasBook(InstrumentKind k)
{
    return k != InstrumentKind::Index && k != InstrumentKind::MutualFund && k != InstrumentKind::MoneyMarket;
}

bool isFund(InstrumentKind k) { return k == InstrumentKind::MutualFund || k == InstrumentKind::MoneyMarket; }

} // namespace

void LineFormatter::appendPrice(std::string& out, double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    double v = std::round(value * scale) / scale;
    if (v == 0 || !std::isfinite(v))
        v = 0; // never "-0.00"
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, size_t(r.ptr - buf));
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

    out += kind;
    out += ',';
    for (Field f : layout.fields()) {
        switch (f) {
        case Field::Symbol: out += in.symbol; break;
        case Field::ExchangeId: appendHex(out, unsigned(in.listedMarket), 1); break;
        case Field::Change:
        case Field::ExtendedTradingChange: appendPrice(out, change, dp); break;
        case Field::PercentChange:
            if (s.close > 0) appendFraction(out, change / s.close);
            break;
        case Field::TotalVolume: appendInt(out, s.volume); break;
        case Field::High: appendPrice(out, s.high, dp); break;
        case Field::Low: appendPrice(out, s.low, dp); break;
        case Field::Bid: if (book) appendPrice(out, s.bid, dp); break;
        case Field::Ask: if (book) appendPrice(out, s.ask, dp); break;
        case Field::BidSize: if (book) appendInt(out, s.bidSize); break;
        case Field::AskSize: if (book) appendInt(out, s.askSize); break;
        case Field::Tick: appendInt(out, s.tick); break;
        case Field::BidTick: appendInt(out, s.bidTick); break;
        case Field::Range: appendPrice(out, s.high - s.low, dp); break;
        case Field::OpenInterest: appendInt(out, s.openInterest); break;
        case Field::Open: appendPrice(out, s.open, dp); break;
        case Field::Close: appendPrice(out, s.close, dp); break;
        case Field::Spread: if (book) appendPrice(out, s.ask - s.bid, dp); break;
        case Field::Settle: if (s.settle > 0) appendPrice(out, s.settle, dp); break;
        case Field::Delay: appendInt(out, delayOf(in.listedMarket)); break;
        case Field::RestrictedCode: break;
        case Field::NetAssetValue:
        case Field::NetAssetValue2: if (isFund(in.kind)) appendInt(out, std::llround(s.last)); break;
        case Field::AverageMaturity: if (in.kind == InstrumentKind::MoneyMarket) out += "45"; break;
        case Field::PERatio: if (in.eps > 0) appendPrice(out, s.last / in.eps, 2); break;
        case Field::SevenDayYield: if (in.kind == InstrumentKind::MoneyMarket) out += "4.85"; break;
        case Field::PercentOffAverageVolume:
            if (in.avgVolume > 0) appendFraction(out, double(s.volume) / in.avgVolume - 1.0);
            break;
        case Field::BidChange: if (book) appendPrice(out, s.bid - s.prevBid, dp); break;
        case Field::AskChange: if (book) appendPrice(out, s.ask - s.prevAsk, dp); break;
        case Field::ChangeFromOpen: appendPrice(out, s.last - s.open, dp); break;
        case Field::MarketOpen: out += clock.marketOpen() ? '1' : '0'; break;
        case Field::Volatility: appendFraction(out, in.volatility); break;
        case Field::MarketCapitalization: // thousands, to stay within 32 bits
            if (in.sharesOut > 0)
                appendInt(out, int64_t(in.sharesOut * s.last / 1000.0));
            break;
        case Field::FractionDisplayCode: appendInt(out, 10 + dp); break;
        case Field::DecimalPrecision: appendInt(out, dp); break;
        case Field::DaysToExpiration: if (expires) appendInt(out, engine.daysToExpiration(index)); break;
        case Field::PreviousDayVolume: appendInt(out, s.prevDayVolume); break;
        case Field::OpenRange1:
        case Field::OpenRange2: appendPrice(out, s.open, dp); break;
        case Field::CloseRange1:
        case Field::CloseRange2: appendPrice(out, s.close, dp); break;
        case Field::NumberOfTradesToday: appendInt(out, s.trades); break;
        case Field::BidTime: SessionClock::appendTime(out, s.bidTimeUs, false); break;
        case Field::AskTime: SessionClock::appendTime(out, s.askTimeUs, false); break;
        case Field::VWAP:
            appendPrice(out, s.volume > 0 && s.turnover > 0 ? s.turnover / double(s.volume) : s.last, dp);
            break;
        case Field::TickID: appendInt(out, s.tickId); break;
        case Field::FinancialStatusIndicator: break;
        case Field::SettlementDate: if (in.kind == InstrumentKind::Future) appendDateLong(out, in.expiryDays); break;
        case Field::BidMarketCenter: appendInt(out, s.bidMarket); break;
        case Field::AskMarketCenter: appendInt(out, s.askMarket); break;
        case Field::AvailableRegions:
            for (size_t i = 0; i < in.regionals.size(); ++i) {
                if (i) out += '-';
                appendInt(out, engine.universe().at(in.regionals[i]).listedMarket);
            }
            break;
        case Field::MessageContents: if (kind == 'Q') out += s.message; break;
        case Field::MostRecentTradeConditions: appendHex(out, unsigned(s.conditions), 2); break;
        case Field::MostRecentTrade:
        case Field::ExtendedTrade:
        case Field::Last: appendPrice(out, s.last, dp); break;
        case Field::MostRecentTradeSize:
        case Field::ExtendedTradeSize:
        case Field::LastSize:
        case Field::IncrementalVolume: appendInt(out, s.lastSize); break;
        case Field::MostRecentTradeTime:
        case Field::ExtendedTradeTime:
        case Field::LastTime: SessionClock::appendTime(out, s.tradeTimeUs, true); break;
        case Field::LastTradeTime:
            SessionClock::appendTime(out, s.tradeTimeUs, false);
            out += 't';
            break;
        case Field::MostRecentTradeMarketCenter:
        case Field::ExtendedTradeMarketCenter:
        case Field::LastMarketCenter:
        case Field::MarketCenter: appendInt(out, s.tradeMarket); break;
        case Field::MostRecentTradeDate:
        case Field::ExtendedTradeDate:
        case Field::LastDate:
        case Field::LastTradeDate: clock.appendDateMDY(out); break;
        case Field::ExtendedTradingDifference: appendPrice(out, 0.0, dp); break;
        case Field::Strike: if (in.kind == InstrumentKind::Option) appendPrice(out, in.strike, 2); break;
        case Field::ExpirationDate: if (expires) appendDateShort(out, in.expiryDays); break;
        case Field::RegionalVolume: if (in.kind == InstrumentKind::Regional) appendInt(out, s.volume); break;
        case Field::Reserved:
        case Field::Unknown: break;
        }
        out += ',';
    }
    out += '\n';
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

    out += "F,";
    for (int pos = 0; pos < 57; ++pos) {
        switch (pos) {
        case 0: out += in.symbol; break;
        case 1: appendHex(out, unsigned(in.listedMarket), 1); break;
        case 2: if (in.eps > 0) appendPrice(out, s.close / in.eps, 2); break;
        case 3: if (in.avgVolume > 0) appendInt(out, int64_t(in.avgVolume)); break;
        case 4: if (in.high52 > 0) appendPrice(out, in.high52, dp); break;
        case 5: if (in.low52 > 0) appendPrice(out, in.low52, dp); break;
        case 6: if (in.calHigh > 0) appendPrice(out, in.calHigh, dp); break;
        case 7: if (in.calLow > 0) appendPrice(out, in.calLow, dp); break;
        case 8: if (in.divRate > 0) appendPrice(out, in.divRate / in.basePrice * 100.0, 2); break;
        case 9: if (in.divRate > 0) appendPrice(out, in.divRate / 4.0, 2); break;
        case 10: if (in.divRate > 0) appendPrice(out, in.divRate, 2); break;
        case 11: if (in.divRate > 0) appendDateLong(out, today + 20); break;
        case 12:
            if (in.divRate > 0) {
                int ey, em, ed;
                SessionClock::civilFromDays(today + 6, ey, em, ed);
                out += std::to_string(em) + "/" + std::to_string(ed);
            }
            break;
        case 16: if (equity) appendInt(out, int64_t(in.shortInterest)); break;
        case 18: if (equity) appendPrice(out, in.eps, 2); break;
        case 19: if (equity) appendPrice(out, in.estEps, 2); break;
        case 20: if (equity) appendPrice(out, in.growth, 2); break;
        case 21: if (equity) appendInt(out, in.fiscalYearEnd); break;
        case 23: out += in.name; break;
        case 24: if (!in.options.empty()) out += in.symbol; break; // option root
        case 25: if (equity) appendPrice(out, in.pctHeld, 2); break;
        case 26: if (equity) appendPrice(out, in.beta, 2); break;
        case 28: if (in.assets > 0) appendPrice(out, in.assets, 1); break;
        case 29: if (in.liabilities > 0) appendPrice(out, in.liabilities, 1); break;
        case 30: if (equity) appendDateLong(out, today - 37); break;
        case 31: if (in.debt > 0) appendInt(out, int64_t(in.debt)); break;
        case 32: if (in.sharesOut > 0) appendInt(out, int64_t(in.sharesOut)); break;
        case 37: appendInt(out, in.listedMarket); break;
        case 38: appendInt(out, 10 + dp); break;
        case 39: appendInt(out, dp); break;
        case 40: if (in.sic) appendInt(out, in.sic); break;
        case 41: appendPrice(out, in.volatility * 100.0, 2); break;
        case 42: appendInt(out, in.secType); break;
        case 43: appendInt(out, in.listedMarket); break;
        case 44: if (in.high52 > 0) appendDateLong(out, today - in.high52Days); break;
        case 45: if (in.low52 > 0) appendDateLong(out, today - in.low52Days); break;
        case 46: if (in.calHigh > 0) appendDateLong(out, today - (in.high52Days % (d + 1))); break;
        case 47: if (in.calLow > 0) appendDateLong(out, today - (in.low52Days % (d + 1))); break;
        case 48: if (equity) appendPrice(out, in.basePrice, dp); break;
        case 51: if (in.expiryDays) appendDateShort(out, in.expiryDays); break;
        case 52: if (in.kind == InstrumentKind::Option) appendPrice(out, in.strike, 2); break;
        case 53: if (in.naics) appendInt(out, in.naics); break;
        case 54: if (!in.root.empty()) out += in.root; break;
        case 55: if (in.multiplier > 0) appendPrice(out, in.multiplier, 2); break;
        case 56: if (in.kind == InstrumentKind::Option) out += '0'; break;
        default: break;
        }
        out += ',';
    }
    out += '\n';
}

void LineFormatter::appendRegional(std::string& out, MarketEngine& engine, int regionalIndex)
{
    const Instrument& in = engine.universe().at(regionalIndex);
    const QuoteState& s = engine.state(regionalIndex);
    const Instrument& base = engine.universe().at(in.underlying);
    out += "R,";
    out += base.symbol;
    out += ',';
    out += LookupTables::marketName(in.listedMarket);
    out += ',';
    appendPrice(out, s.bid, in.decimals);
    out += ',';
    appendInt(out, s.bidSize);
    out += ',';
    SessionClock::appendTime(out, s.bidTimeUs, false);
    out += ',';
    appendPrice(out, s.ask, in.decimals);
    out += ',';
    appendInt(out, s.askSize);
    out += ',';
    SessionClock::appendTime(out, s.askTimeUs, false);
    out += ',';
    appendInt(out, 10 + in.decimals);
    out += ',';
    appendInt(out, in.decimals);
    out += ',';
    appendInt(out, in.listedMarket);
    out += ",\n";
}

} // namespace nyro
