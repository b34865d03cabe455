#pragma once

// Market and security-type names for the fuzz targets: a few short ones and
// one long enough to need the heap.

#include "datalayer/l1nameresolver.h"

#include <string_view>

class FuzzNames : public halv::CL1NameResolver {
public:
    std::string_view ListedMarketName(long id) const override
    {
        return id == 1   ? "NYSE"
               : id == 8 ? "CHX"
               : id == 7 ? "A-LONG-MARKET-NAME-THAT-NEEDS-THE-HEAP"
                         : std::string_view();
    }
    std::string_view SecurityTypeName(long id) const override { return id == 1 ? "STOCK" : std::string_view(); }
};
