#pragma once

// The fundamentals of one symbol, filled from 'F' lines.

#include "datalayer/quotemembers.h"

namespace halv {

struct sFundamentalRec {
    sQuoteInt ltDebt;
    sQuoteInt sharesOut;
    sQuoteInt avgVol;
    sQuoteValue high52wk;
    sQuoteValue low52wk;
    sQuoteValue calHigh;
    sQuoteValue calLow;
    sQuoteValue divYield;
    sQuoteValue divAmt;
    sQuoteValue divRate;
    sQuoteValue eps;
    sQuoteValue estEps;
    sQuoteValue growth5yr;
    sQuoteValue pctHeld;
    sQuoteValue beta;
    sQuoteValue assets;
    sQuoteValue liabilities;
    sQuoteValue pe;
    sQuoteInt exchangeId;
    sQuoteText text37;
    sQuoteText exchange;       // name of exchangeId, set by the socket
    sQuoteText symbol;
    sQuoteText fiscYrEnd;      // month name
    sQuoteText name;
    sQuoteText optionSymbols;
    sQuoteText leapSymbols;
    sQuoteRatioDate split1;
    sQuoteRatioDate split2;
    sQuoteDate divPayDate;
    sQuoteDate exDivDate;      // month and day only
    sQuoteDate balDate;
    sQuoteInt value38;
    sQuoteInt value39;
    sQuoteInt sic;
    sQuoteValue histVol;
    sQuoteInt securityType;
    sQuoteText securityTypeName;
    sQuoteInt listedMarket;
    sQuoteText listedMarketName;
    sQuoteDate high52wkDate;
    sQuoteDate low52wkDate;
    sQuoteDate calHighDate;
    sQuoteDate calLowDate;
    sQuoteInt naics;
    sQuoteInt shortInterest;
    sQuoteValue yearEndClose;
    sQuoteDate maturityDate;
    sQuoteValue couponRate;
    sQuoteDate expirationDate;
    sQuoteValue strikePrice;
    sQuoteText exchangeRoot;
    sQuoteValue optionsPremiumMultipliers;
    sQuoteInt optionsMultipleDeliverables;

    bool operator==(const sFundamentalRec&) const = default;
};

} // namespace halv
