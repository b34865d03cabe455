#pragma once

// The trade condition codes 0-255 with their short names and descriptions,
// fetched once over the lookup port ("STC"). The process's table is made on
// first use and fetched when the host loads the control, never by a static
// initialiser; a fetch that fails is tried again on the next lookup.

#include "common/lookupsysteminfo.h"

#include <array>
#include <string>

namespace halv::timesales {

struct TRADE_CONDITION {
    std::string shortName;
    std::string description;
};

class CTradeConditions : public CLookupSystemInfo {
public:
    static CTradeConditions& Instance();

    void Request() override;
    bool IsLoaded() const;
    // Fetches first when not loaded; empty for a code above 255 or unnamed.
    std::string GetName(unsigned code);
    std::string GetDescription(unsigned code);
    // Never fetches: empty while the table is not loaded.
    std::string GetLoadedName(unsigned code) const;

private:
    std::array<TRADE_CONDITION, kEntries> m_entries;
    bool m_loaded = false;
};

// The short name of a code in the process's table.
std::string GetTradeConditionName(unsigned code);

} // namespace halv::timesales
