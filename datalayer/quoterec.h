#pragma once

// The level-1 quote of one symbol, as kept by the store and copied out to the
// windows. Members follow the record's historical order; the update field
// table (l1fieldtables.h) says which wire position fills which member.

#include "datalayer/quotemembers.h"

namespace halv {

struct sQuoteRec {
    sQuoteInt averageMaturity;
    sQuoteInt netAssetValue;
    sQuoteCount totalVolume;
    sQuoteInt bidSize;
    sQuoteInt askSize;
    sQuoteInt openInterest;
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
    sQuoteText tick;           // tick marks, newest first
    sQuoteText symbol;
    sQuoteInt exchangeId;
    sQuoteText statusText;     // "Not Found" for a symbol the feed does not know
    sQuoteText tradeStatusText;
    sQuoteText restrictedCode;
    sQuoteDate reservedDate;   // no field; carried into regional copies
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
    sQuoteText regionNames;    // names of availableRegions, joined by "-"
    sQuoteValue openRange1;
    sQuoteValue closeRange1;
    sQuoteValue openRange2;
    sQuoteValue closeRange2;
    sQuoteInt numberOfTradesToday;
    sQuoteText bidTime;
    sQuoteText askTime;
    sQuoteValue vwap;
    sQuoteCount tickId;
    sQuoteText financialStatusIndicator;
    sQuoteDate settlementDate;
    sQuoteInt tradeMarketCenterId;
    sQuoteText tradeMarketCenterName;
    sQuoteInt bidMarketCenter;
    sQuoteText bidMarketCenterName;
    sQuoteInt askMarketCenter;
    sQuoteText askMarketCenterName;
    sQuoteText availableRegions;
    sQuoteText messageContents;
    sQuoteValue mostRecentTrade;
    sQuoteInt mostRecentTradeSize;
    sQuoteText mostRecentTradeTime;
    sQuoteText mostRecentTradeMarketCenter;
    sQuoteDate mostRecentTradeDate;
    sQuoteText mostRecentTradeConditions;
    sQuoteValue extendedTrade;
    sQuoteInt extendedTradeSize;
    sQuoteText extendedTradeTime;
    sQuoteText extendedTradeMarketCenter;
    sQuoteDate extendedTradeDate;
    sQuoteValue last;
    sQuoteInt lastSize;
    sQuoteText lastTime;
    sQuoteText lastMarketCenter;
    sQuoteDate lastDate;

    bool operator==(const sQuoteRec&) const = default;
};

} // namespace halv
