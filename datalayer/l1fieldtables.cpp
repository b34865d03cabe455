/*
 * Ties positions in a level-1 line to record members: row n of a table says which member field n
 * of the line fills and which conversion its text goes through. There is one table for each of the
 * update, fundamental and regional records, and the accessors at the end hand them out as spans.
 * The update table has a partner, the list of field names for the select command, and the two must
 * agree index by index. All of it is constant data, so there is no state to share and no order of
 * calls to keep.
 */
#include "datalayer/l1fieldtables.h"

namespace halv {

// Index n here and row n of kUpdate describe the same field: "Tick" is at 11, and so is the row
// that fills Q::tick. Swapping two names without swapping their rows would still compile, but
// would put values into the wrong members. A new field needs its name, its row and a higher
// kL1UpdateFieldCount together. If the count grows and a name is forgotten, the last element is
// silently an empty string.
const std::array<std::string_view, kL1UpdateFieldCount> L1UpdateFields = {
    "Symbol", "Exchange ID", "Change", "Percent Change", "Total Volume", "High", "Low", "Bid", "Ask",
    "Bid Size", "Ask Size", "Tick", "Range", "Open Interest", "Open", "Close", "Spread", "Settle", "Delay",
    "Restricted Code", "Net Asset Value", "Average Maturity", "Price-Earnings Ratio", "7 Day Yield",
    "Percent Off Average Volume", "Bid Change", "Ask Change", "Change From Open", "Market Open", "Volatility",
    "Market Capitalization", "Fraction Display Code", "Decimal Precision", "Days to Expiration",
    "Previous Day Volume", "Open Range 1", "Close Range 1", "Open Range 2", "Close Range 2",
    "Number of Trades Today", "Bid Time", "Ask Time", "VWAP", "TickID", "Financial Status Indicator",
    "Settlement Date", "Bid Market Center", "Ask Market Center", "Available Regions", "Message Contents",
    "Most Recent Trade Conditions", "Most Recent Trade", "Most Recent Trade Size", "Most Recent Trade Time",
    "Most Recent Trade Market Center", "Most Recent Trade Date", "Extended Trade", "Extended Trade Size",
    "Extended Trade Time", "Extended Trade Market Center", "Extended Trade Date", "Extended Trading Change",
    "Extended Trading Difference", "Last", "Last Size", "Last Time", "Last Market Center", "Last Date",
};

namespace {

using Q = sQuoteRec;
using QF = sQuoteField<sQuoteRec>;

// Rows are found by position alone, so one inserted in the middle shifts each row after it. The
// number comments mark every fifth index for checking against L1UpdateFields. The kind matters as
// much as the member: the most recent trade, the extended trade and the last price use
// kFieldTradePrice where other prices use kFieldPrice, and the bid and ask market centers have a
// kind each, while the trade market centers are plain text. Times are also kept as text here,
// unlike in the regional table.
constexpr std::array<QF, kL1UpdateFieldCount> kUpdate = {
    QF(kFieldText, &Q::symbol),                        // 0
    QF(kFieldHex, &Q::exchangeId),
    QF(kFieldPrice, &Q::change),
    QF(kFieldPercent, &Q::percentChange),
    QF(kFieldCount, &Q::totalVolume),
    QF(kFieldPrice, &Q::high),                         // 5
    QF(kFieldPrice, &Q::low),
    QF(kFieldPrice, &Q::bid),
    QF(kFieldPrice, &Q::ask),
    QF(kFieldCount, &Q::bidSize),
    QF(kFieldCount, &Q::askSize),                        // 10
    QF(kFieldTickHistory, &Q::tick),
    QF(kFieldPrice, &Q::range),
    QF(kFieldCount, &Q::openInterest),
    QF(kFieldPrice, &Q::open),
    QF(kFieldPrice, &Q::close),                        // 15
    QF(kFieldPrice, &Q::spread),
    QF(kFieldPrice, &Q::settle),
    QF(kFieldInt, &Q::delay),
    QF(kFieldText, &Q::restrictedCode),
    QF(kFieldInt, &Q::netAssetValue),                  // 20
    QF(kFieldInt, &Q::averageMaturity),
    QF(kFieldPrice, &Q::priceEarningsRatio),
    QF(kFieldPrice, &Q::sevenDayYield),
    QF(kFieldPercent, &Q::percentOffAverageVolume),
    QF(kFieldPrice, &Q::bidChange),                    // 25
    QF(kFieldPrice, &Q::askChange),
    QF(kFieldPrice, &Q::changeFromOpen),
    QF(kFieldInt, &Q::marketOpen),
    QF(kFieldPercent, &Q::volatility),
    QF(kFieldCount, &Q::marketCapitalization),         // 30
    QF(kFieldInt, &Q::fractionDisplayCode),
    QF(kFieldInt, &Q::decimalPrecision),
    QF(kFieldInt, &Q::daysToExpiration),
    QF(kFieldCount, &Q::previousDayVolume),
    QF(kFieldPrice, &Q::openRange1),                   // 35
    QF(kFieldPrice, &Q::closeRange1),
    QF(kFieldPrice, &Q::openRange2),
    QF(kFieldPrice, &Q::closeRange2),
    QF(kFieldCount, &Q::numberOfTradesToday),
    QF(kFieldText, &Q::bidTime),                       // 40
    QF(kFieldText, &Q::askTime),
    QF(kFieldPrice, &Q::vwap),
    QF(kFieldCount, &Q::tickId),
    QF(kFieldText, &Q::financialStatusIndicator),
    QF(kFieldDate, &Q::settlementDate),                // 45
    QF(kFieldBidMarketCenter, &Q::bidMarketCenter),
    QF(kFieldAskMarketCenter, &Q::askMarketCenter),
    QF(kFieldRegions, &Q::availableRegions),
    QF(kFieldText, &Q::messageContents),
    QF(kFieldText, &Q::mostRecentTradeConditions),     // 50
    QF(kFieldTradePrice, &Q::mostRecentTrade),
    QF(kFieldCount, &Q::mostRecentTradeSize),
    QF(kFieldText, &Q::mostRecentTradeTime),
    QF(kFieldText, &Q::mostRecentTradeMarketCenter),
    QF(kFieldDate, &Q::mostRecentTradeDate),           // 55
    QF(kFieldTradePrice, &Q::extendedTrade),
    QF(kFieldCount, &Q::extendedTradeSize),
    QF(kFieldText, &Q::extendedTradeTime),
    QF(kFieldText, &Q::extendedTradeMarketCenter),
    QF(kFieldDate, &Q::extendedTradeDate),             // 60
    QF(kFieldPrice, &Q::extendedTradingChange),
    QF(kFieldPrice, &Q::extendedTradingDifference),
    QF(kFieldTradePrice, &Q::last),
    QF(kFieldCount, &Q::lastSize),
    QF(kFieldText, &Q::lastTime),                      // 65
    QF(kFieldText, &Q::lastMarketCenter),
    QF(kFieldDate, &Q::lastDate),
};

using F = sFundamentalRec;
using FF = sQuoteField<sFundamentalRec>;

// The program does not select these fields by name as it does for updates, so the order has to
// follow the line itself. Positions without a member, 13 to 15, 17, 22, 33 and 36, still need
// their kFieldSkip row: without the one at 17, eps would be filled from field 17 instead of 18 and
// each later member would be off by one as well. To start using such a field, replace its skip row
// in place and leave the length alone.
constexpr std::array<FF, kL1FundamentalFieldCount> kFundamental = {
    FF(kFieldText, &F::symbol),                        // 0
    FF(kFieldHex, &F::exchangeId),
    FF(kFieldPrice, &F::pe),
    FF(kFieldCount, &F::avgVol),
    FF(kFieldPrice, &F::high52wk),
    FF(kFieldPrice, &F::low52wk),                      // 5
    FF(kFieldPrice, &F::calHigh),
    FF(kFieldPrice, &F::calLow),
    FF(kFieldPrice, &F::divYield),
    FF(kFieldPrice, &F::divAmt),
    FF(kFieldPrice, &F::divRate),                      // 10
    FF(kFieldDate, &F::divPayDate),
    FF(kFieldMonthDay, &F::exDivDate),
    FF(kFieldSkip),
    FF(kFieldSkip),
    FF(kFieldSkip),                                    // 15
    FF(kFieldCount, &F::shortInterest),
    FF(kFieldSkip),
    FF(kFieldPrice, &F::eps),
    FF(kFieldPrice, &F::estEps),
    FF(kFieldPrice, &F::growth5yr),                    // 20
    FF(kFieldMonthName, &F::fiscYrEnd),
    FF(kFieldSkip),
    FF(kFieldText, &F::name),
    FF(kFieldText, &F::optionSymbols),
    FF(kFieldPrice, &F::pctHeld),                      // 25
    FF(kFieldPrice, &F::beta),
    FF(kFieldText, &F::leapSymbols),
    FF(kFieldPrice, &F::assets),
    FF(kFieldPrice, &F::liabilities),
    FF(kFieldDate, &F::balDate),                       // 30
    FF(kFieldInt, &F::ltDebt),
    FF(kFieldCount, &F::sharesOut),
    FF(kFieldSkip),
    FF(kFieldRatioDate, &F::split1),
    FF(kFieldRatioDate, &F::split2),                   // 35
    FF(kFieldSkip),
    FF(kFieldText, &F::text37),
    FF(kFieldInt, &F::value38),
    FF(kFieldInt, &F::value39),
    FF(kFieldInt, &F::sic),                            // 40
    FF(kFieldPrice, &F::histVol),
    FF(kFieldSecurityType, &F::securityType),
    FF(kFieldListedMarket, &F::listedMarket),
    FF(kFieldDate, &F::high52wkDate),
    FF(kFieldDate, &F::low52wkDate),                   // 45
    FF(kFieldDate, &F::calHighDate),
    FF(kFieldDate, &F::calLowDate),
    FF(kFieldPrice, &F::yearEndClose),
    FF(kFieldDate, &F::maturityDate),
    FF(kFieldPrice, &F::couponRate),                   // 50
    FF(kFieldDate, &F::expirationDate),
    FF(kFieldPrice, &F::strikePrice),
    FF(kFieldInt, &F::naics),
    FF(kFieldText, &F::exchangeRoot),
    FF(kFieldPrice, &F::optionsPremiumMultipliers),    // 55
    FF(kFieldInt, &F::optionsMultipleDeliverables),
};

using R = sRegQuoteData;
using RF = sQuoteField<sRegQuoteData>;

// Bid and ask each take three rows in a run, price, size and time: the bid at 2 to 4 and the ask
// at 5 to 7. The times use kFieldTimeOfDay, so they are converted rather than kept as text. The
// market center at 10 is a plain integer here, not a name.
constexpr std::array<RF, kL1RegionalFieldCount> kRegional = {
    RF(kFieldText, &R::symbol),
    RF(kFieldText, &R::regionText),
    RF(kFieldPrice, &R::bid),
    RF(kFieldCount, &R::bidSize),
    RF(kFieldTimeOfDay, &R::bidTime),
    RF(kFieldPrice, &R::ask),
    RF(kFieldCount, &R::askSize),
    RF(kFieldTimeOfDay, &R::askTime),
    RF(kFieldInt, &R::fractionDisplayCode),
    RF(kFieldInt, &R::decimalPrecision),
    RF(kFieldInt, &R::marketCenter),
};

} // namespace

// The span views an array with static storage, so it may be kept for the life of the process, and
// its size is kL1UpdateFieldCount.
std::span<const sQuoteField<sQuoteRec>> L1UpdateTable() { return kUpdate; }
// The size counts the skip rows too, so an index into the span is still the field's position in
// the line.
std::span<const sQuoteField<sFundamentalRec>> L1FundamentalTable() { return kFundamental; }
std::span<const sQuoteField<sRegQuoteData>> L1RegionalTable() { return kRegional; }

} // namespace halv
