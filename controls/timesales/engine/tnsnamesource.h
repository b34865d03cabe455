#pragma once

// Where the request thread finds market-centre and condition names; the feed's
// lookup tables by default, a fixed table in tests and benchmarks.

#include <string>
#include <string_view>

namespace halv::timesales {

class CTNSNameSource {
public:
    virtual ~CTNSNameSource() = default;
    // Empty for an id outside 0-255 or unnamed.
    virtual std::string_view MarketName(long id) = 0;
    virtual std::string ConditionName(unsigned code) = 0;
    // A new link to the feed: tables that could not be fetched may be tried again.
    virtual void Retry() {}
};

} // namespace halv::timesales
