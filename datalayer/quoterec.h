#pragma once

// The level-1 quote of one symbol, as kept by the store and copied out to the
// windows. The update field table (l1fieldtables.h) says which wire position
// fills which member. Texts and dates come first and the packed numbers after
// them, so that no padding falls between members.

#include "datalayer/quotemembers.h"

#include <string_view>

namespace halv {

// The status text of a symbol the feed does not know.
inline constexpr std::string_view kQuoteNotFound = "Not Found";

struct sQuoteRec {
    sQuoteText tick;           // tick marks, newest first
    sQuoteText symbol;
    sQuoteText statusText;     // "Not Found" for a symbol the feed does not know
    sQuoteText tradeStatusText;
    sQuoteText restrictedCode;
    sQuoteDate reservedDate;   // no field; carried into regional copies
    sQuoteText regionNames;    // names of availableRegions, joined by "-"
    sQuoteText bidTime;
    sQuoteText askTime;
    sQuoteText financialStatusIndicator;
    sQuoteDate settlementDate;
    sQuoteText tradeMarketCenterName;
    sQuoteText bidMarketCenterName;
    sQuoteText askMarketCenterName;
    sQuoteText availableRegions;
    sQuoteText messageContents;
    sQuoteText mostRecentTradeTime;
    sQuoteText mostRecentTradeMarketCenter;
    sQuoteDate mostRecentTradeDate;
    sQuoteText mostRecentTradeConditions;
    sQuoteText extendedTradeTime;
    sQuoteText extendedTradeMarketCenter;
    sQuoteDate extendedTradeDate;
    sQuoteText lastTime;
    sQuoteText lastMarketCenter;
    sQuoteDate lastDate;
    sQuoteInt averageMaturity;
    sQuoteInt netAssetValue;
    sQuoteCount totalVolume;
    sQuoteCount bidSize;
    sQuoteCount askSize;
    sQuoteCount openInterest;
    sQuoteInt delay;
    sQuoteValue sevenDayYield;
    sQuoteValue extendedTradingChange;
    sQuoteValue extendedTradingDifference;
    sQuoteValue tickDirection; // value stays 0; the state mirrors the tick's
    sQuoteValue change;
    sQuoteValue percentChange;
    sQuoteValue high;
    sQuoteValue low;
    sQuoteValue bid;
    sQuoteValue ask;
    sQuoteValue range;
    sQuoteValue open;
    sQuoteValue close;
    sQuoteValue spread;
    sQuoteValue reservedPrice; // no field; carried into regional copies
    sQuoteValue settle;
    sQuoteInt exchangeId;
    sQuoteValue priceEarningsRatio;
    sQuoteValue percentOffAverageVolume;
    sQuoteValue bidChange;
    sQuoteValue askChange;
    sQuoteValue changeFromOpen;
    sQuoteInt marketOpen;
    sQuoteValue volatility;
    sQuoteCount marketCapitalization;
    sQuoteInt fractionDisplayCode;
    sQuoteInt decimalPrecision;
    sQuoteInt daysToExpiration;
    sQuoteCount previousDayVolume;
    sQuoteValue openRange1;
    sQuoteValue closeRange1;
    sQuoteValue openRange2;
    sQuoteValue closeRange2;
    sQuoteCount numberOfTradesToday;
    sQuoteValue vwap;
    sQuoteCount tickId;
    sQuoteInt tradeMarketCenterId;
    sQuoteInt bidMarketCenter;
    sQuoteInt askMarketCenter;
    sQuoteValue mostRecentTrade;
    sQuoteCount mostRecentTradeSize;
    sQuoteValue extendedTrade;
    sQuoteCount extendedTradeSize;
    sQuoteValue last;
    sQuoteCount lastSize;

    bool operator==(const sQuoteRec&) const = default;
};

} // namespace halv
