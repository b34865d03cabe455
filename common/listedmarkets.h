#pragma once

// The listed markets (exchanges) by their feed id 0-255, from the lookup
// port's "SLM" list. The table is fetched on first use (or by Request) and,
// once loaded, never again; a fetch that could not be sent is tried again on
// the next use.

#include "common/lookupsysteminfo.h"

#include <QString>
#include <array>
#include <atomic>
#include <string>
#include <string_view>

// The fields of one reply line after the code, in order.
struct ListedMarketEntry {
    std::string shortName;
    std::string description;
    std::string field3;
    std::string field4;
};

class CListedMarkets : public CLookupSystemInfo {
public:
    void Request() override;

    // Empty for a code above 255 or one the feed did not name.
    QString GetShortName(unsigned code);
    QString GetDescription(unsigned code);

    // For line parsers: the short name without a copy, empty for any id
    // outside 0-255. Fetches the table when it is not loaded yet; once loaded
    // it takes no lock, and the view stays valid as long as the table.
    std::string_view ShortNameView(long id);

    bool IsLoaded() const { return m_loaded.load(std::memory_order_acquire); }
    int GetEntryCount() const;
    // A copy of one entry; an empty one for a code above 255. Never fetches.
    ListedMarketEntry GetEntry(unsigned code) const;

private:
    const ListedMarketEntry* LoadedEntry(unsigned code);

    std::array<ListedMarketEntry, kEntries> m_entries;
    std::atomic<bool> m_loaded{false};
    int m_entryCount = 0;
};
