#pragma once

// Text form of a depth book in price tiers: every distinct price of a side,
// best first, with the makers that quote it.

#include <string>

namespace halv {

class CL2DataStore;
class CL2SymbolRec;

class DepthPrinter {
public:
    // At most maxTiers tiers per side (0: all).
    static std::string Format(const CL2DataStore& store, const CL2SymbolRec& record, int maxTiers = 0);
};

} // namespace halv
