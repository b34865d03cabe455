#pragma once

// The security types by their feed id 0-255, from the lookup port's "SST"
// list. Every Request fetches the list anew; the accessors never fetch, so
// the owner calls Request before other threads read the table.

#include "common/lookupsysteminfo.h"

#include <QString>
#include <array>
#include <string>
#include <string_view>

struct SecurityTypeEntry {
    std::string description;
    std::string shortName;
};

class CSecurityTypes : public CLookupSystemInfo {
public:
    // Replaces the table with the feed's list (an empty one when the feed
    // cannot be reached or refuses the request).
    void Request() override;

    // Empty for a code of 256 and above or one the feed did not name.
    QString GetShortName(unsigned code) const;
    QString GetDescription(unsigned code) const;

    // For line parsers: the short name without a copy, empty for any id
    // outside 0-255. Valid until the next Request.
    std::string_view ShortNameView(long id) const;

    int GetEntryCount() const;
    SecurityTypeEntry GetEntry(unsigned code) const;

private:
    std::array<SecurityTypeEntry, kEntries> m_entries;
    int m_entryCount = 0;
};
