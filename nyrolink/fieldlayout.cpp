/*
 * Maps the fields of P and Q lines to their names and back, and builds the field order of one
 * connection. A single name table, indexed by the enum's value, serves both directions. A layout
 * holds two parallel lists, fields and names: the default constructor derives the names from the
 * fields, while fromSelection fills both from the client's text and stops adding where a line
 * would grow too long. The shared static lists are built on first use and are constant afterwards.
 */
#include "nyrolink/fieldlayout.h"

#include "feedwire/suiteconstants.h"
#include "nyrolink/lineformatter.h"

#include <array>

namespace nyro {

namespace {

constexpr size_t kFieldCount = size_t(Field::Unknown);

const std::array<std::string_view, kFieldCount>& nameTable()
{
    // The entries must stand in the order of the Field enum, since nameOf indexes by the enum's
    // value and fieldOf turns an index back into a Field. A name in the wrong place shifts those
    // after it, and one too few leaves an empty name at the end without a compile error.
    static const std::array<std::string_view, kFieldCount> t = {
        "Symbol", "Exchange ID", "Change", "Percent Change", "Total Volume", "High", "Low", "Bid", "Ask",
        "Bid Size", "Ask Size", "Tick", "Range", "Open Interest", "Open", "Close", "Spread", "Settle", "Delay",
        "Restricted Code", "Net Asset Value", "Average Maturity", "Price-Earnings Ratio", "7 Day Yield",
        "Percent Off Average Volume", "Bid Change", "Ask Change", "Change From Open", "Market Open",
        "Volatility", "Market Capitalization", "Fraction Display Code", "Decimal Precision",
        "Days to Expiration", "Previous Day Volume", "Open Range 1", "Close Range 1", "Open Range 2",
        "Close Range 2", "Number of Trades Today", "Bid Time", "Ask Time", "VWAP", "TickID",
        "Financial Status Indicator", "Settlement Date", "Bid Market Center", "Ask Market Center",
        "Available Regions", "Message Contents", "Most Recent Trade Conditions", "Most Recent Trade",
        "Most Recent Trade Size", "Most Recent Trade Time", "Most Recent Trade Market Center",
        "Most Recent Trade Date", "Extended Trade", "Extended Trade Size", "Extended Trade Time",
        "Extended Trade Market Center", "Extended Trade Date", "Extended Trading Change",
        "Extended Trading Difference", "Last", "Last Size", "Last Time", "Last Market Center", "Last Date",
        "Incremental Volume", "Bid Tick", "Last Trade Time", "Strike", "Market Center", "Last Trade Date",
        "Reserved", "Expiration Date", "Regional Volume", "Net Asset Value 2",
    };
    return t;
}

} // namespace

std::string_view FieldLayout::nameOf(Field f)
{
    // Unknown equals the table's size, so indexing with it would read one past the end.
    return f == Field::Unknown ? std::string_view() : nameTable()[size_t(f)];
}

// Compares the exact text, case included: "Bid" gives Field::Bid, "bid" gives Unknown.
Field FieldLayout::fieldOf(std::string_view name)
{
    const auto& t = nameTable();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == name)
            return Field(i);
    return Field::Unknown;
}

const std::vector<Field>& FieldLayout::defaultFields()
{
    // Without a selection: symbol, exchange, last, change, ... 48 fields, the
    // trade time with its "t" marker at index 16 after the symbol's letter.
    static const std::vector<Field> f = {
        Field::Symbol, Field::ExchangeId, Field::Last, Field::Change, Field::PercentChange,
        Field::TotalVolume, Field::IncrementalVolume, Field::High, Field::Low, Field::Bid, Field::Ask,
        Field::BidSize, Field::AskSize, Field::Tick, Field::BidTick, Field::Range, Field::LastTradeTime,
        Field::OpenInterest, Field::Open, Field::Close, Field::Spread, Field::Strike, Field::Settle,
        Field::Delay, Field::MarketCenter, Field::RestrictedCode, Field::NetAssetValue,
        Field::AverageMaturity, Field::SevenDayYield, Field::LastTradeDate, Field::Reserved,
        Field::ExtendedTrade, Field::ExpirationDate, Field::RegionalVolume, Field::NetAssetValue2,
        Field::ExtendedTradingChange, Field::ExtendedTradingDifference, Field::PERatio,
        Field::PercentOffAverageVolume, Field::BidChange, Field::AskChange, Field::ChangeFromOpen,
        Field::MarketOpen, Field::Volatility, Field::MarketCapitalization, Field::FractionDisplayCode,
        Field::DecimalPrecision, Field::DaysToExpiration,
    };
    return f;
}

const std::vector<Field>& FieldLayout::l1UpdateFields()
{
    static const std::vector<Field> f = [] {
        std::vector<Field> v;
        // Relies on the enum's order: the values 0 to LastDate make the 68 fields, and a field
        // added before LastDate would join them.
        for (size_t i = 0; i <= size_t(Field::LastDate); ++i)
            v.push_back(Field(i));
        return v;
    }();
    return f;
}

FieldLayout::FieldLayout() : fields_(defaultFields())
{
    for (Field f : fields_)
        names_.emplace_back(nameOf(f));
}

FieldLayout FieldLayout::fromSelection(std::string_view names, size_t* asked)
{
    FieldLayout l;
    l.fields_ = {Field::Symbol};
    l.names_ = {"Symbol"};
    // The answer names them all in one line, and each P or Q line holds
    // every field at its widest: both must fit the clients' bound.
    size_t namesBytes = l.currentFieldNamesLine().size();
    size_t quoteBytes = 2 + LineFormatter::widest(Field::Symbol) + 1; // "P," and the symbol's field
    size_t named = 1;
    bool cut = false;
    size_t pos = 0;
    // With <= an empty text, or the end after a trailing comma, still passes as one empty name and
    // is skipped below. The last name sets pos to size + 1, which ends the loop.
    while (pos <= names.size()) {
        size_t comma = names.find(',', pos);
        if (comma == std::string_view::npos)
            comma = names.size();
        std::string_view name = names.substr(pos, comma - pos);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
            name.remove_prefix(1);
        pos = comma + 1;
        // Symbol already holds the first place. "Last, Symbol,Foo" gives Symbol, Last and Foo, the
        // last as Field::Unknown, with asked at 3.
        if (name.empty() || name == "Symbol")
            continue;
        // Counted ahead of the cut test, so asked includes the names left out. A repeated name
        // other than Symbol is counted, and kept, each time.
        ++named;
        if (cut)
            continue;
        const Field field = fieldOf(name);
        // Measured as the client spelled it, because the answer repeats that spelling even for an
        // unknown name; the 1 is the comma before it.
        namesBytes += 1 + name.size();
        quoteBytes += LineFormatter::widest(field) + 1;
        if (namesBytes > size_t(halv::kMaxFeedLineBytes) || quoteBytes > size_t(halv::kMaxFeedLineBytes)
            || l.fields_.size() >= kMostFields) {
            // The first name that does not fit ends the adding even if a shorter one follows, so
            // the fields kept are a leading part of the selection.
            cut = true;
            continue;
        }
        l.fields_.push_back(field);
        l.names_.emplace_back(name);
    }
    if (asked)
        *asked = named;
    return l;
}

std::string FieldLayout::cutLine(size_t kept, size_t asked)
{
    return "S,UPDATE FIELDS CUT," + std::to_string(kept) + ',' + std::to_string(asked);
}

std::string FieldLayout::currentFieldNamesLine() const
{
    std::string s = "S,CURRENT UPDATE FIELDNAMES";
    for (const auto& n : names_) {
        s += ',';
        s += n;
    }
    return s;
}

} // namespace nyro
