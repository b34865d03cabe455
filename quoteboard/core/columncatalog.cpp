/*
 * Holds the tables that define the built-in columns and answers questions about a column from its
 * id. A quote or fundamental id less the first id of its range is the row in that catalogue, and a
 * row ties a record member to a name, a print format and a kind. The name, kind and description
 * lookups each check the id before indexing and give an empty text or kKindNone when it has no
 * entry. DefaultAlignment builds on the kind. The position of a row or description is therefore
 * its identity: inserting or removing one in the middle shifts the meaning of every later id.
 */
#include "quoteboard/core/columncatalog.h"

#include "quoteboard/core/valuetext.h"

namespace halv {

// Rows 74 to 89 of the quote catalogue are unused: empty name, kind 0.
const std::array<sQuoteColumnDef, qb::kQuoteCatalogRows> ColumnCatalog = {{
    // id 1 to 74
    {&sQuoteRec::symbol, "Symbol", "%s", 0, 3},
    {&sQuoteRec::last, "Last", "%0.*lf", 0, 4},
    {&sQuoteRec::lastSize, "Tick Vol", "%llu", 0, 6},
    {&sQuoteRec::lastTime, "T Time", "%s", 0, 3},
    {&sQuoteRec::lastTime, "Trade Time", "%s", 0, 3},
    {&sQuoteRec::lastDate, "Trade Date", "%m/%d/%y", 0, 1},
    {&sQuoteRec::lastMarketCenter, "Trade Market Center", "%s", 0, 3},
    {&sQuoteRec::last, "LQT Price", "%0.*lf", 0, 4},
    {&sQuoteRec::lastSize, "LQT Size", "%llu", 0, 6},
    {&sQuoteRec::lastTime, "LQT Time", "%s", 0, 3},
    {&sQuoteRec::lastMarketCenter, "LQT Market Center", "%s", 0, 3},
    {&sQuoteRec::lastDate, "LQT Date", "%m/%d/%y", 0, 1},
    {&sQuoteRec::extendedTradingChange, "ET Chg", "%+0.*lf", 0, 4},
    {&sQuoteRec::extendedTradingDifference, "ET Diff", "%+0.*lf", 0, 4},
    {&sQuoteRec::extendedTrade, "ET Last", "%0.*lf", 0, 4},
    {&sQuoteRec::extendedTrade, "ET Price", "%0.*lf", 0, 4},
    {&sQuoteRec::extendedTradeSize, "ET Size", "%llu", 0, 6},
    {&sQuoteRec::extendedTradeTime, "ET Time", "%s", 0, 3},
    {&sQuoteRec::extendedTradeMarketCenter, "ET Market Center", "%s", 0, 3},
    {&sQuoteRec::extendedTradeDate, "ET Date", "%m/%d/%y", 0, 1},
    {&sQuoteRec::mostRecentTrade, "MRT Price", "%0.*lf", 0, 4},
    {&sQuoteRec::mostRecentTradeSize, "MRT Size", "%llu", 0, 6},
    {&sQuoteRec::mostRecentTradeTime, "MRT Time", "%s", 0, 3},
    {&sQuoteRec::mostRecentTradeMarketCenter, "MRT Market Center", "%s", 0, 3},
    {&sQuoteRec::mostRecentTradeDate, "MRT Date", "%m/%d/%y", 0, 1},
    {&sQuoteRec::mostRecentTradeConditions, "MRT Conditions", "%s", 0, 3},
    {&sQuoteRec::ask, "Ask", "%0.*lf", 0, 4},
    {&sQuoteRec::askSize, "A Size", "%llu", 0, 6},
    {&sQuoteRec::bid, "Bid", "%0.*lf", 0, 4},
    {&sQuoteRec::bidSize, "B Size", "%llu", 0, 6},
    {&sQuoteRec::delay, "Delay", "%d min", 0, 5},
    {&sQuoteRec::change, "Change", "%+0.*lf", 0, 4},
    {&sQuoteRec::open, "Open", "%0.*lf", 0, 4},
    {&sQuoteRec::close, "Close", "%0.*lf", 0, 4},
    {&sQuoteRec::high, "High", "%0.*lf", 0, 4},
    {&sQuoteRec::low, "Low", "%0.*lf", 0, 4},
    {&sQuoteRec::totalVolume, "Volume", "%llu", 0, 6},
    {&sQuoteRec::percentChange, "% Chg", "%+0.*lf%%", 0, 8},
    {&sQuoteRec::tick, "Tick Trend", "%s", 0, 3},
    {&sQuoteRec::sevenDayYield, "7day Yield", "%+0.*lf", 0, 4},
    {&sQuoteRec::netAssetValue, "NAV", "%d", 0, 5},
    {&sQuoteRec::restrictedCode, "Restricted", "%s", 0, 3},
    {&sQuoteRec::averageMaturity, "Avg Mat", "%d", 0, 5},
    {&sQuoteRec::netAssetValue, "Tot Assets", "%d", 0, 5},
    {&sQuoteRec::openInterest, "Open Int", "%llu", 0, 6},
    {&sQuoteRec::range, "Range", "%0.*lf", 0, 4},
    {&sQuoteRec::settle, "Settle", "%0.*lf", 0, 4},
    {&sQuoteRec::spread, "Spread", "%0.*lf", 0, 4},
    {&sQuoteRec::messageContents, "Type", "%s", 0, 9},
    {&sQuoteRec::percentOffAverageVolume, "% OffAvgVol", "%+0.*lf%%", 0, 4},
    {&sQuoteRec::bidChange, "Bid Chg", "%0.*lf", 0, 4},
    {&sQuoteRec::askChange, "Ask Chg", "%0.*lf", 0, 4},
    {&sQuoteRec::changeFromOpen, "ChgFrmOpn", "%+0.*lf", 0, 4},
    {&sQuoteRec::volatility, "Volatility", "%0.*lf%%", 0, 8},
    {&sQuoteRec::marketCapitalization, "Mkt Cap", "%llu", 0, 6},
    {&sQuoteRec::daysToExpiration, "Days to Exp", "%d", 0, 5},
    {&sQuoteRec::previousDayVolume, "Prev Vol", "%llu", 0, 6},
    {&sQuoteRec::openRange1, "Open Range 1", "%0.*lf", 0, 4},
    {&sQuoteRec::closeRange1, "Close Range 1", "%0.*lf", 0, 4},
    {&sQuoteRec::openRange2, "Open Range 2", "%0.*lf", 0, 4},
    {&sQuoteRec::closeRange2, "Close Range 2", "%0.*lf", 0, 4},
    {&sQuoteRec::numberOfTradesToday, "Trades Today", "%llu", 0, 6},
    {&sQuoteRec::bidTime, "Bid Time", "%s", 0, 3},
    {&sQuoteRec::askTime, "Ask Time", "%s", 0, 3},
    {&sQuoteRec::vwap, "VWAP", "%0.*lf", 0, 4},
    {&sQuoteRec::tickId, "Tick ID", "%llu", 0, 6},
    {&sQuoteRec::financialStatusIndicator, "FSI", "%s", 0, 3},
    {&sQuoteRec::settlementDate, "Settlement Date", "%m/%d/%y", 0, 1},
    {&sQuoteRec::tradeMarketCenterName, "Trade Market Center Name", "%s", 0, 3},
    {&sQuoteRec::bidMarketCenter, "Bid Market Center", "%d", 0, 5},
    {&sQuoteRec::bidMarketCenterName, "Bid Market Center Name", "%s", 0, 3},
    {&sQuoteRec::askMarketCenter, "Ask Market Center", "%d", 0, 5},
    {&sQuoteRec::askMarketCenterName, "Ask Market Center Name", "%s", 0, 3},
    {&sQuoteRec::availableRegions, "Available Regions", "%s", 0, 3},}};

// Row 0 is id 91, so id 114 is row 23, "Split1 Date". Format and kind must agree, because CellText
// chooses the print arguments by kind: "%0.*lf" needs a kind that passes a precision (2, 4 or 8),
// "%0.4lf" needs kind 10, "%d" kind 5 and "%llu" kind 6. The member's type must suit the kind as
// well, or the cell stays empty. One member may serve two rows: split1 gives its ratio under kind
// 2 and its date under kind 1. New rows belong at the end, with their descriptions at the matching
// place in kDescriptions.
const std::array<sFundamentalColumnDef, qb::kFundamentalCatalogRows> FundamentalColumnCatalog = {{
    {&sFundamentalRec::listedMarketName, "Exchange", "%s", 0, 3},
    {&sFundamentalRec::name, "Name", "%s", 0, 3},
    {&sFundamentalRec::optionSymbols, "Option Symbols", "%s", 0, 3},
    {&sFundamentalRec::high52wk, "52wk High", "%0.*lf", 0, 4},
    {&sFundamentalRec::low52wk, "52wk Low", "%0.*lf", 0, 4},
    {&sFundamentalRec::growth5yr, "5yr Growth %", "%0.*lf%%", 0, 8},
    {&sFundamentalRec::beta, "Beta", "%0.*lf", 0, 8},
    {&sFundamentalRec::calHigh, "Cal High", "%0.*lf", 0, 4},
    {&sFundamentalRec::calLow, "Cal Low", "%0.*lf", 0, 4},
    {&sFundamentalRec::eps, "EPS", "%0.*lf", 0, 8},
    {&sFundamentalRec::divAmt, "Div Amt", "%0.4lf", 0, 10},
    {&sFundamentalRec::divRate, "Div Rate", "%0.4lf", 0, 10},
    {&sFundamentalRec::divYield, "Div Yield", "%0.*lf%%", 0, 8},
    {&sFundamentalRec::estEps, "Est EPS", "%0.*lf", 0, 8},
    {&sFundamentalRec::pe, "P/E", "%0.*lf", 0, 8},
    {&sFundamentalRec::pctHeld, "% Held", "%0.*lf%%", 0, 8},
    {&sFundamentalRec::avgVol, "Avg Vol", "%llu", 0, 6},
    {&sFundamentalRec::sharesOut, "Shares Out", "%llu", 0, 6},
    {&sFundamentalRec::assets, "Assets", "%0.*lf", 0, 8},
    {&sFundamentalRec::liabilities, "Liabilities", "%0.*lf", 0, 8},
    {&sFundamentalRec::fiscYrEnd, "Fisc Yr End", "%s", 0, 3},
    {&sFundamentalRec::ltDebt, "LT Debt", "%d", 0, 5},
    {&sFundamentalRec::split1, "Split1 Ratio", "%0.*lf", 0, 2},
    {&sFundamentalRec::split1, "Split1 Date", "%m/%d/%y", 0, 1},
    {&sFundamentalRec::split2, "Split2 Ratio", "%0.*lf", 0, 2},
    {&sFundamentalRec::split2, "Split2 Date", "%m/%d/%y", 0, 1},
    {&sFundamentalRec::balDate, "Bal Date", "%m/%d/%y", 0, 1},
    {&sFundamentalRec::exDivDate, "Ex Div Date", "%m/%d", 0, 1},
    {&sFundamentalRec::divPayDate, "Div Pay Date", "%m/%d/%y", 0, 1},
    {&sFundamentalRec::sic, "SIC", "%d", 0, 5},
    {&sFundamentalRec::histVol, "Hist Vol", "%0.*lf", 0, 4},
    {&sFundamentalRec::high52wkDate, "52wk High Date", "%m/%d/%y", 0, 1},
    {&sFundamentalRec::low52wkDate, "52wk Low Date", "%m/%d/%y", 0, 1},
    {&sFundamentalRec::calHighDate, "Cal High Date", "%m/%d/%y", 0, 1},
    {&sFundamentalRec::calLowDate, "Cal Low Date", "%m/%d/%y", 0, 1},
    {&sFundamentalRec::listedMarket, "Listed Market", "%d", 0, 5},
    {&sFundamentalRec::securityType, "Security Type", "%d", 0, 5},
    {&sFundamentalRec::listedMarketName, "Listed Market Name", "%s", 0, 3},
    {&sFundamentalRec::securityTypeName, "Security Type Name", "%s", 0, 3},
    {&sFundamentalRec::naics, "NAICS", "%d", 0, 5},
    {&sFundamentalRec::shortInterest, "Short Interest", "%llu", 0, 6},
    {&sFundamentalRec::yearEndClose, "Year End Close", "%0.*lf", 0, 4},
    {&sFundamentalRec::maturityDate, "Maturity Date", "%m/%d/%y", 0, 1},
    {&sFundamentalRec::couponRate, "Coupon Rate", "%0.*lf", 0, 4},
    {&sFundamentalRec::expirationDate, "Expiration Date", "%m/%d/%y", 0, 1},
    {&sFundamentalRec::strikePrice, "Strike Price", "%0.*lf", 0, 2},
    {&sFundamentalRec::exchangeRoot, "Exchange Root", "%s", 0, 3},
    {&sFundamentalRec::optionsPremiumMultipliers, "Options Premium Multipliers", "%0.*lf", 0, 2},
    {&sFundamentalRec::optionsMultipleDeliverables, "Options Multiple Deliverables", "%d", 0, 5},}};

namespace {

// Indexed by column id - 1.
const std::array<const char*, qb::kDescriptionCount> kDescriptions = {
    "Symbol",
    "Last Qualifying Price - includes only last-qualifying trades.",
    "Last Qualifying Trade Size - includes only last-qualifying trades.",
    "Last Qualifying Trade Time - includes only last-qualifying trades.",
    "Last Qualifying Trade Time - includes only last-qualifying trades.",
    "Last Qualifying Trade Date - includes only last-qualifying trades.",
    "Last Qualifying Trade Market Center - includes only last-qualifying trades.",
    "Last Qualifying Price - includes only last-qualifying trades.",
    "Last Qualifying Trade Size - includes only last-qualifying trades.",
    "Last Qualifying Trade Time - includes only last-qualifying trades.",
    "Last Qualifying Trade Market Center - includes only last-qualifying trades.",
    "Last Qualifying Trade Date - includes only last-qualifying trades.",
    "Extended Trading Change \n(ET Last - yesterday's Close)",
    "Extended Trading Difference\n Difference in price since market close (ET Last - Last)",
    "Extended Trading Last - includes extended and last-qualifying trades.",
    "Extended Trade Price - includes extended and last-qualifying trades.",
    "Extended Trade Size - includes extended and last-qualifying trades.",
    "Extended Trade Time - includes extended and last-qualifying trades.",
    "Extended Trade Market Center - includes extended and last-qualifying trades.",
    "Extended Trade Date - includes extended and last-qualifying trades.",
    "Most Recent Trade Price - includes extended, last-qualifying, and and other trades.",
    "Most Recent Trade Size - includes extended, last-qualifying, and other trades.",
    "Most Recent Trade Time - includes extended, last-qualifying, and and other trades.",
    "Most Recent Trade Market Center - includes extended, last-qualifying, and other trades.",
    "Most Recent Trade Date - includes extended, last-qualifying, and other trades.",
    "Most Recent Trade Conditions - includes extended, last-qualifying, and other trades.",
    "The lowest price a stock or commodity is offered for sale.  Displays the best ask currently available",
    "Ask Size - Total number of shares represented by the ask price",
    "The highest price a prospective buyer is prepared to pay for a security.  Displays the best bid currently available",
    "Bid Size - Total number of shares represented by the bid price",
    "Number of minutes data is intentionally delayed by our servers based on user authorizations (Delayed symbols only)",
    "Today's change (Last - Close)",
    "Today's opening trade price",
    "Yesterday's closing trade price",
    "Today's highest trade price",
    "Today's lowest trade price",
    "Today's cumulative volume",
    "Ratio of Change / Close",
    "Indicates if the current trade is higher, lower, or the same as the previous trade. Displays the last 8 values.",
    "Yield is the income generated by an investment over a seven-day period (after expenses). This yield is then annualize by assuming the account will earn the same rate each week for 52 weeks, and then the total income is shown as a percentage of the original investment. (Money Markets).",
    "Net Asset Value - The market value of a mutual fund share equal to the net asset of a fund divided by the total number of shares outstanding",
    "Identifies if a stock is restricted from short sales",
    "Average number of days until maturity (Money Markets)",
    "Current Assets for Money Market Funds (millions)",
    "Open Interest - The total number of futures equity options or futures options contracts that have not been executed closed out or allowed to expire",
    "Trading range for the current day  (high - low)",
    "Settlement price for today",
    "Difference between Bid & Ask price",
    "Message contents",
    "Percentage of the current volume in comparison to the previous 4 weeks average volume, as provided in the fundamental data.",
    "The difference between the current Bid price and the previous Bid Price",
    "The difference between the current Ask price and the previous Ask Price",
    "Change in Price from the Open (Last - Open)",
    "Todays Volatility in relation to its current price (Todays Range / Last Price)",
    "Total market capitilization (Last Price * Common Shares Outstanding)",
    "Number of Days before Contract Expires",
    "Volume from the previous day",
    "Open Range 1",
    "Close Range 1",
    "Open Range 2",
    "Close Range 2",
    "Number of trades for today",
    "Time of last bid",
    "Time of last ask",
    "Volume weighted average price",
    "Tick identifier",
    "Financial status indicator",
    "The date that the Settle field is valid for",
    "Trade Market Center Name",
    "Bid Market Center Code",
    "Bid Market Center Name",
    "Ask Market Center Code",
    "Ask Market Center Name",
    "Available Regions",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "Exchange the symbol is traded on",
    "Ticker Name or Description",
    "Base Option symbol(s)",
    "Highest trade price in the last 52 weeks",
    "Lowest Trade price in the last 52 weeks",
    "5 Year Growth Percentage",
    "Measures a stock’s volatility in relation to the rest of the market as measured by the S&P 500 index",
    "Calendar year high",
    "Calendar year low",
    "Trailing 12 Months Earnings Per Share",
    "Most recent dividend amount",
    "Indicated annual dividend rate based on the latest payment",
    "Dividend Yield - The latest annual dividend divided by the last price of the security multiplied by 100",
    "Next year earnings per share estimate",
    "Price to Earnings ratio - The price of a stock divided by the reported earnings from the latest 12-months",
    "Percent held by institutions",
    "4 week average trading volume",
    "Common shares outstanding(thousands)",
    "Assets",
    "Current Liabilities(millions)",
    "Fiscal year end",
    "Long Term Debt",
    "Split Ratio",
    "1st Split Date",
    "Split Ratio",
    "2nd Split Date ",
    "Balance sheet date",
    "Interval of time between the announcement and payment of a confirmed dividend. An investor who buys stock during this period is not entitled to the dividend",
    "Dividend Pay Date",
    "Standard Industry Classification Code",
    "30 day historical volatility",
    "Date 52 Week High was set",
    "Date 52 Week Low was set",
    "Date Calendar Year High was set",
    "Date Calendar Year Low was set",
    "Listed Market Index",
    "Security Type Index",
    "Listed Market Short Name",
    "Security Type Name",
    "North American Industry Classification System Code",
    "Short Interest",
    "Price of Year End Close. (Equities Only)",
    "Date of maturity for a Bond",
    "Interest Rate for a Bond",
    "Date the contract expires (IEOptions, Futures, FutureOptions, and SSFutures only)",
    "Strike Price",
    "Exchange Root",
    "Options Premium Multiplier",
    "Options Multiple Deliverables",
    "Price/News Alerts set for the symbol",
    "User entered notes",
    "Number of News stories for the current day",
    "Displays Latest Headline for symbol since the Watch List was opened",};

} // namespace

// Tells the kinds that count as numbers from the rest. kKindFixed is not among them, although its
// cells print a number: "Div Amt" and "Div Rate" therefore get the left default alignment, while
// "Div Yield", of the unsigned-zero kind, goes right. Dates, texts, message contents and kKindNone
// are not numeric either. A new numeric kind has to be added here as well as in CellText, or its
// columns will line up like text.
bool IsNumericKind(int kind)
{
    return kind == kKindDouble || kind == kKindPrice || kind == kKindInt || kind == kKindCount
        || kind == kKindUnsignedZero;
}

// Finds the name by trying the row-number column, then the two catalogue ranges, then the single
// columns that have no catalogue row. An id that matches none of them, a negative one included,
// gives an empty text. An empty result does not prove that the id lies outside the catalogues,
// since the unused quote rows have empty names too: id 75 is row 74 and returns "".
QString BuiltInColumnName(int id)
{
    using namespace qb;
    if (id == kRowNumbersId)
        return Text(kRowNumbersName);
    // Both bounds are tested before the subtraction is cast to size_t; a negative difference would
    // turn into a huge index. The upper bound is exclusive, so the last valid id is the first id
    // plus the row count less one.
    if (id >= kFirstQuoteId && id < kFirstQuoteId + kQuoteCatalogRows)
        return Text(ColumnCatalog[size_t(id - kFirstQuoteId)].name);
    // The same mapping with the second table's own base: id 94 is row 3, "52wk High". Using the
    // quote base here would read the wrong row.
    if (id >= kFirstFundamentalId && id < kFirstFundamentalId + kFundamentalCatalogRows)
        return Text(FundamentalColumnCatalog[size_t(id - kFirstFundamentalId)].name);
    // These columns are not drawn from a quote or fundamentals member, so their names are separate
    // constants. A further column of this sort needs a case here and a text in kDescriptions.
    switch (id) {
    case kAlertsId: return Text(kAlertsName);
    case kNotesId: return Text(kNotesName);
    case kNewsId: return Text(kNewsName);
    case kLatestHeadlineId: return Text(kLatestHeadlineName);
    default: return {};
    }
}

// Looks up the description by id alone. One table spans both catalogues and the columns after
// them: places 1 to 74 follow the quote rows, 75 to 90 are blank for the unused ones, 91 to 139
// follow the fundamental rows, and 140 to 143 describe the alerts, notes, news and headline
// columns. The blanks must stay, as they keep the fundamental texts in step with their ids.
QString ColumnDescription(int id)
{
    // Ids count from 1 and the array from 0, so the highest id allowed equals the array's size. Id
    // 0 has no description and would otherwise index before the start.
    if (id < 1 || id > qb::kDescriptionCount)
        return {};
    // Decoded as UTF-8 because the text for "Beta" holds a typographic apostrophe, which a Latin-1
    // reading would break into several wrong characters.
    return QString::fromUtf8(kDescriptions[size_t(id - 1)]);
}

// Reads the kind from the catalogue row, with the same two range checks as BuiltInColumnName. The
// answer describes how the column is printed, not whether it exists: unused quote rows carry kind
// 0 and lie within the range, and columns such as notes exist but have no row here.
int ColumnKindOf(int id)
{
    using namespace qb;
    if (id >= kFirstQuoteId && id < kFirstQuoteId + kQuoteCatalogRows)
        return ColumnCatalog[size_t(id - kFirstQuoteId)].kind;
    if (id >= kFirstFundamentalId && id < kFirstFundamentalId + kFundamentalCatalogRows)
        return FundamentalColumnCatalog[size_t(id - kFirstFundamentalId)].kind;
    // Reached by the alerts, notes, news and headline columns, as well as by unknown ids. Callers
    // cannot tell these cases apart from the kind.
    return kKindNone;
}

// Chooses the alignment of a column from its id, its name and its kind, in that order of strength.
// For example, id 2, "Last", is a price and goes right; id 1, "Symbol", is text and goes left; the
// notes column has no catalogue kind and goes left as well.
qb::Alignment DefaultAlignment(int id, const QString& name)
{
    using namespace qb;
    // These exceptions must come before the kind test. The alerts and news columns have no
    // catalogue kind and would otherwise end up on the left. The tick column is recognised by its
    // name whatever its id, and the comparison is exact, so a name that differs in case or spacing
    // falls through to the kind.
    if (id == kAlertsId || id == kNewsId || name == Text(kBidTickName))
        return kCenter;
    // Numbers go right so that their digits line up. Everything else, an id without a catalogue
    // row included, goes left.
    return IsNumericKind(ColumnKindOf(id)) ? kRight : kLeft;
}

} // namespace halv
