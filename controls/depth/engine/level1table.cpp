/*
 * Turns a quote and a fundamentals record into the cells of the level-1 strip. One table gives
 * each column its header, format, kind and a getter that picks the record member. Format looks up
 * the column, lets the getter wrap the member in a common Value, and chooses the text conversion
 * by kind and the colour by change state. FormatRow does this for the whole row, and no state is
 * kept between calls.
 */
#include "controls/depth/engine/level1table.h"

#include "controls/depth/engine/l2settings.h"

namespace halv::depth {

namespace {

using Q = sQuoteRec;
using F = sFundamentalRec;

// One value of the records, whatever its kind.
struct Value {
    // Of and None fill in only the field that suits the member's type, and the rest stay zero or
    // null. Format must therefore read just the field that goes with the column's kind.
    double real = 0;
    long long integer = 0;
    // This and the date point into the caller's record rather than copy it, so a Value must not
    // outlive the record it came from.
    const SmallText* text = nullptr;
    const sQuoteDate* date = nullptr;
    int state = kQuoteNeverSet;
};

// The overload is picked by the member's type, so the table rows need not name it. Each one
// carries the change state along for the colour.
Value Of(const sQuoteValue& m) { return {m.value, 0, nullptr, nullptr, m.state}; }
Value Of(const sQuoteInt& m) { return {0, m.value, nullptr, nullptr, m.state}; }
// The count passes through a signed field, and Format casts it back to unsigned, which restores
// even values above the signed range.
Value Of(const sQuoteCount& m) { return {0, static_cast<long long>(m.value), nullptr, nullptr, m.state}; }
Value Of(const sQuoteText& m) { return {0, 0, &m.value, nullptr, m.state}; }
Value Of(const sQuoteDate& m) { return {0, 0, nullptr, &m, m.state}; }
// A bare number has no change state of its own and counts as flat.
Value Of(double ratio) { return {ratio, 0, nullptr, nullptr, kQuoteFlat}; }
Value None(const Q&, const F&) { return {}; }

using Getter = Value (*)(const Q&, const F&);

// The kind must match what the getter returns. Text, Tick and Message columns have their text
// pointer followed without a check, and a Date column its date pointer once the state says it was
// set.
struct Entry {
    Level1Column column;
    Getter get;
};

// These lambdas capture nothing, so they convert to plain function pointers and the table needs no
// objects behind it.
#define QUOTE(member) [](const Q& q, const F&) { return Of(q.member); }
#define FUND(member) [](const Q&, const F& f) { return Of(f.member); }

constexpr Level1Kind kText = Level1Kind::Text, kPrice = Level1Kind::Price, kNumber = Level1Kind::Number,
                     kCount = Level1Kind::Count, kTick = Level1Kind::Tick, kDate = Level1Kind::Date,
                     kRatio = Level1Kind::Ratio, kMessage = Level1Kind::Message, kBlank = Level1Kind::Blank;

// The position in this table is the column number: 0 to 40 come from the quote, ending with the
// blank column, and 41 to 76 from the fundamentals. Tick Trend must stay at 14 to agree with
// kTickColumn. A row too many does not compile, but a row too few leaves an entry with a null
// getter that Format would call.
const Entry kEntries[CLevel1Table::kColumns] = {
    {{"Symbol", "%s", kText}, QUOTE(symbol)},
    {{"Ask", "%0.04lf", kPrice}, QUOTE(ask)},
    {{"A Size", "%llu", kCount}, QUOTE(askSize)},
    {{"Bid", "%0.04lf", kPrice}, QUOTE(bid)},
    {{"B Size", "%llu", kCount}, QUOTE(bidSize)},
    {{"Delay", "%d min", kNumber}, QUOTE(delay)},
    {{"Change", "%+0.04lf", kPrice}, QUOTE(change)},
    {{"Open", "%0.04lf", kPrice}, QUOTE(open)},
    {{"Close", "%0.04lf", kPrice}, QUOTE(close)},
    {{"High", "%0.04lf", kPrice}, QUOTE(high)},
    {{"Last", "%0.04lf", kPrice}, QUOTE(last)},
    {{"Low", "%0.04lf", kPrice}, QUOTE(low)},
    {{"Volume", "%llu", kCount}, QUOTE(totalVolume)},
    {{"% Chg", "%+0.04lf%%", kPrice}, QUOTE(percentChange)},
    {{"Tick Trend", "%s", kTick}, QUOTE(tick)},
    {{"Mkt Center", "%s", kText}, QUOTE(extendedTradeMarketCenter)},
    {{"ET Change", "%+0.02lf", kPrice}, QUOTE(extendedTradingChange)},
    {{"ET Diff", "%+0.02lf", kPrice}, QUOTE(extendedTradingDifference)},
    {{"ET Last", "%0.02lf", kPrice}, QUOTE(extendedTrade)},
    {{"NAV", "%d", kNumber}, QUOTE(netAssetValue)},
    {{"Restricted", "%s", kText}, QUOTE(restrictedCode)},
    {{"Average Mat", "%d", kNumber}, QUOTE(averageMaturity)},
    {{"Tick Vol", "%llu", kCount}, QUOTE(lastSize)},
    // Net Asset Value again: the quote has no total assets of its own.
    {{"Tot Assets", "%d", kNumber}, QUOTE(netAssetValue)},
    {{"Open Int", "%llu", kCount}, QUOTE(openInterest)},
    {{"Range", "%0.02lf", kPrice}, QUOTE(range)},
    {{"Settle", "%0.04lf", kPrice}, QUOTE(settle)},
    {{"Spread", "%0.02lf", kPrice}, QUOTE(spread)},
    {{"Trade Date", "%m/%d/%y", kDate}, QUOTE(extendedTradeDate)},
    {{"T Time", "%s", kText}, QUOTE(extendedTradeTime)},
    {{"Type", "%s", kMessage}, QUOTE(messageContents)},
    {{"% OffAvgVol", "%0.02lf%%", kPrice}, QUOTE(percentOffAverageVolume)},
    {{"Bid Chg", "%0.04lf", kPrice}, QUOTE(bidChange)},
    {{"Ask Chg", "%0.04lf", kPrice}, QUOTE(askChange)},
    {{"ChgFrmOpn", "%0.04lf", kPrice}, QUOTE(changeFromOpen)},
    {{"Volatility", "%0.02lf%%", kPrice}, QUOTE(volatility)},
    {{"Mkt Cap", "%llu", kCount}, QUOTE(marketCapitalization)},
    {{"Days to Exp", "%d", kNumber}, QUOTE(daysToExpiration)},
    {{"Prev Vol", "%llu", kCount}, QUOTE(previousDayVolume)},
    {{"Tick ID", "%llu", kCount}, QUOTE(tickId)},
    {{"", "", kBlank}, None},

    {{"Exchange", "%s", kText}, FUND(exchange)},
    {{"Leap Symbols", "%s", kText}, FUND(leapSymbols)},
    {{"Name", "%s", kText}, FUND(name)},
    {{"Option Symbols", "%s", kText}, FUND(optionSymbols)},
    {{"52wk High", "%0.04lf", kPrice}, FUND(high52wk)},
    {{"52wk Low", "%0.04lf", kPrice}, FUND(low52wk)},
    {{"5yr Growth %", "%0.04lf%%", kPrice}, FUND(growth5yr)},
    {{"Beta", "%0.02lf", kPrice}, FUND(beta)},
    {{"Cal High", "%0.04lf", kPrice}, FUND(calHigh)},
    {{"Cal Low", "%0.04lf", kPrice}, FUND(calLow)},
    {{"EPS", "%0.02lf", kPrice}, FUND(eps)},
    {{"Div Amt", "%0.02lf", kPrice}, FUND(divAmt)},
    {{"Div Rate", "%0.04lf", kPrice}, FUND(divRate)},
    {{"Div Yield", "%0.04lf%%", kPrice}, FUND(divYield)},
    {{"Est EPS", "%0.02lf", kPrice}, FUND(estEps)},
    {{"PE", "%0.04lf", kPrice}, FUND(pe)},
    {{"% Held", "%0.04lf%%", kPrice}, FUND(pctHeld)},
    {{"Avg Vol", "%llu", kCount}, FUND(avgVol)},
    {{"Shares Out", "%llu", kCount}, FUND(sharesOut)},
    {{"Assets", "%0.02lf", kPrice}, FUND(assets)},
    {{"Liabilities", "%0.02lf", kPrice}, FUND(liabilities)},
    {{"Fisc Yr End", "%s", kText}, FUND(fiscYrEnd)},
    {{"LT Debt", "%d", kNumber}, FUND(ltDebt)},
    {{"Split1 Ratio", "%0.02lf", kRatio}, FUND(split1.ratio)},
    {{"Split1 Date", "%m/%d/%y", kDate}, FUND(split1.date)},
    {{"Split2 Ratio", "%0.02lf", kRatio}, FUND(split2.ratio)},
    {{"Split2 Date", "%m/%d/%y", kDate}, FUND(split2.date)},
    {{"Balance Sheet Date", "%m/%d/%y", kDate}, FUND(balDate)},
    {{"Ex Div", "%m/%d", kDate}, FUND(exDivDate)},
    {{"Div Pay Date", "%m/%d/%y", kDate}, FUND(divPayDate)},
    {{"SIC", "%d", kNumber}, FUND(sic)},
    {{"Hist Vol", "%0.04lf", kPrice}, FUND(histVol)},
    {{"52wk High Date", "%m/%d/%y", kDate}, FUND(high52wkDate)},
    {{"52wk Low Date", "%m/%d/%y", kDate}, FUND(low52wkDate)},
    {{"Cal High Date", "%m/%d/%y", kDate}, FUND(calHighDate)},
    {{"Cal Low Date", "%m/%d/%y", kDate}, FUND(calLowDate)},
};

#undef QUOTE
#undef FUND

// Dates, ratios, messages and the blank column are left out, so their cells keep the colour they
// have.
bool ColoredByState(Level1Kind kind)
{
    switch (kind) {
    case Level1Kind::Text:
    case Level1Kind::Price:
    case Level1Kind::Number:
    case Level1Kind::Count:
    case Level1Kind::Tick: return true;
    default: return false;
    }
}

} // namespace

const std::array<Level1Column, CLevel1Table::kColumns>& CLevel1Table::Columns()
{
    // Copied out of the table on the first call and shared afterwards, so the returned reference
    // stays valid for the rest of the program.
    static const std::array<Level1Column, kColumns> columns = [] {
        std::array<Level1Column, kColumns> out{};
        for (int i = 0; i < kColumns; ++i)
            out[size_t(i)] = kEntries[i].column;
        return out;
    }();
    return columns;
}

// Flat and never-set values, like any other state, take the Open colour.
int CLevel1Table::StateColor(int state)
{
    switch (state) {
    case kQuoteDown: return kColorDownTick;
    case kQuoteUp: return kColorUpTick;
    default: return kColorOpen;
    }
}

QString CLevel1Table::CellText(QString text)
{
    // Tabs, line breaks and other control characters become blanks one for one, which keeps the
    // cell on one line without changing its length.
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    if (text.size() > kMaxText) {
        text.truncate(kMaxText);
        // The cut may fall inside a surrogate pair. The lone first half is dropped, which leaves
        // 254 units instead of a broken character.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// 1020 bytes are always enough: UTF-8 needs at most three bytes per UTF-16 unit, so they yield
// well over 255. A character split by the byte cut lies beyond the part that is kept.
QString CLevel1Table::CellText(std::string_view text)
{
    // More bytes than characters: cut before converting, then once more.
    return CellText(QString::fromUtf8(text.data(), qsizetype(std::min<size_t>(text.size(), 4 * kMaxText))));
}

QString CLevel1Table::MessageWords(std::string_view contents)
{
    // This is a whole word and not a set of codes; the loop would turn it into "Y/R/A/M/M/U/S".
    if (contents == "SUMMARY")
        return CellText(contents);
    QString words;
    // Read from the back: "ohlC" becomes "TRADE/LOW/HIGH/OPEN". The slash goes in before each word
    // but the first.
    for (auto it = contents.rbegin(); it != contents.rend(); ++it) {
        if (!words.isEmpty())
            words += u'/';
        // Case matters: c is a close but C a trade, and o is an open but O another trade.
        switch (*it) {
        case 'c': words += QLatin1String("CLOSE"); break;
        case 'C': words += QLatin1String("TRADE"); break;
        case 'E': words += QLatin1String("EXTENDED TRADE"); break;
        case 'O': words += QLatin1String("OTHER TRADE"); break;
        case 'a': words += QLatin1String("ASK"); break;
        case 'b': words += QLatin1String("BID"); break;
        case 'h': words += QLatin1String("HIGH"); break;
        case 'l': words += QLatin1String("LOW"); break;
        case 'o': words += QLatin1String("OPEN"); break;
        case 's': words += QLatin1String("SETTLEMENT"); break;
        default: words += QLatin1Char(*it); break;
        }
        // CellText cuts at this length anyway, so going on through long contents would add nothing
        // visible.
        if (words.size() > kMaxText)
            break;
    }
    return CellText(std::move(words));
}

// Cleaning and cutting come first. Each mark is then replaced by exactly one character, so the
// length limit still holds.
QString CLevel1Table::TickArrows(std::string_view ticks)
{
    QString out = CellText(ticks);
    for (QChar& c : out) {
        if (c == u'+')
            c = QChar(0x2191);
        else if (c == u'-')
            c = QChar(0x2193);
        else if (c == u'.')
            c = QChar(0x2022);
    }
    return out;
}

Level1Cell CLevel1Table::Format(int column, const sQuoteRec& quote, const sFundamentalRec& fundamentals)
{
    // An unknown column gives an empty cell that keeps its colour.
    if (column < 0 || column >= kColumns)
        return {};
    const Entry& e = kEntries[column];
    const Value v = e.get(quote, fundamentals);
    Level1Cell cell;
    // The casts matter: asprintf takes its arguments as they are, so each must have the exact type
    // its format names, int for %d and unsigned long long for %llu.
    switch (e.column.kind) {
    case Level1Kind::Text: cell.text = CellText(*v.text); break;
    case Level1Kind::Price:
    case Level1Kind::Ratio: cell.text = QString::asprintf(e.column.format, v.real); break;
    case Level1Kind::Number: cell.text = QString::asprintf(e.column.format, int(v.integer)); break;
    case Level1Kind::Count: cell.text = QString::asprintf(e.column.format, static_cast<unsigned long long>(v.integer)); break;
    case Level1Kind::Tick: cell.text = TickArrows(*v.text); break;
    // Date formats are for FormatQ, not printf. Dates are the one kind whose text depends on the
    // state.
    case Level1Kind::Date:
        cell.text = v.state == kQuoteNeverSet ? QStringLiteral("N/A") : v.date->value.FormatQ(e.column.format);
        break;
    case Level1Kind::Message: cell.text = MessageWords(*v.text); break;
    case Level1Kind::Blank: break;
    }
    // Texts, ticks and messages are already short enough. This catches numbers, as a huge double
    // printed with %lf can run past 300 digits.
    if (cell.text.size() > kMaxText)
        cell.text = CellText(std::move(cell.text));
    cell.color = ColoredByState(e.column.kind) ? StateColor(v.state) : kKeepColor;
    return cell;
}

// Cells are in table order, so a cell's index in the row is its column number.
std::vector<Level1Cell> CLevel1Table::FormatRow(const sQuoteRec& quote, const sFundamentalRec& fundamentals)
{
    std::vector<Level1Cell> row;
    row.reserve(kColumns);
    for (int c = 0; c < kColumns; ++c)
        row.push_back(Format(c, quote, fundamentals));
    return row;
}

} // namespace halv::depth
