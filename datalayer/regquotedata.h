#pragma once

// One regional quote of a symbol, filled from 'R' lines. The stored symbol is
// the base symbol, "--" and the market name.

#include "datalayer/quotemembers.h"

namespace halv {

struct sRegQuoteData {
    sQuoteText symbol;
    sQuoteText regionText;
    sQuoteValue ask;
    sQuoteValue bid;
    sQuoteCount askSize;
    sQuoteCount bidSize;
    sQuoteInt fractionDisplayCode;
    sQuoteInt decimalPrecision;
    sQuoteTime askTime;
    sQuoteTime bidTime;
    sQuoteInt marketCenter;

    bool operator==(const sRegQuoteData&) const = default;
};

} // namespace halv
