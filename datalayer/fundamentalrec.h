#pragma once

// The fundamentals of one symbol, filled from 'F' lines. Texts and dates come
// first and the packed numbers after them, so that no padding falls between
// members.

#include "datalayer/quotemembers.h"

namespace halv {

struct sFundamentalRec {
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
    sQuoteText securityTypeName;
    sQuoteText listedMarketName;
    sQuoteDate high52wkDate;
    sQuoteDate low52wkDate;
    sQuoteDate calHighDate;
    sQuoteDate calLowDate;
    sQuoteDate maturityDate;
    sQuoteDate expirationDate;
    sQuoteText exchangeRoot;
    sQuoteInt ltDebt;
    sQuoteCount sharesOut;     // share counts pass 2^32: whole 64-bit counts
    sQuoteCount avgVol;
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
    sQuoteInt value38;
    sQuoteInt value39;
    sQuoteInt sic;
    sQuoteValue histVol;
    sQuoteInt securityType;
    sQuoteInt listedMarket;
    sQuoteInt naics;
    sQuoteCount shortInterest;
    sQuoteValue yearEndClose;
    sQuoteValue couponRate;
    sQuoteValue strikePrice;
    sQuoteValue optionsPremiumMultipliers;
    sQuoteInt optionsMultipleDeliverables;

    bool operator==(const sFundamentalRec&) const = default;
};

} // namespace halv
