/*
 * Fills a table indexed by feed id from the lookup port's reply and serves names from it. Request
 * holds m_lock through clearing, fetching and parsing, so an accessor on another thread waits
 * rather than seeing a half-filled table.
 */
#include "common/securitytypes.h"

void CSecurityTypes::Request()
{
    std::lock_guard lock(m_lock);
    // A fetch replaces what an earlier one left, so lines are not counted twice.
    m_entries.fill({});
    m_entryCount = 0;
    if (!Fetch("SST\r\n"))
        return;
    // Fields may be missing: a line with just a short name leaves the description empty. The count
    // rises per parsed line, so a repeated code overwrites its entry yet counts again.
    ParseReply(m_reply, [this](int code, Fields fields) {
        SecurityTypeEntry& entry = m_entries[size_t(code)];
        if (fields.size() > 0)
            entry.shortName.assign(fields[0]);
        if (fields.size() > 1)
            entry.description.assign(fields[1]);
        ++m_entryCount;
    });
}

QString CSecurityTypes::GetShortName(unsigned code) const
{
    std::lock_guard lock(m_lock);
    return code < unsigned(kEntries) ? QString::fromStdString(m_entries[code].shortName) : QString();
}

QString CSecurityTypes::GetDescription(unsigned code) const
{
    std::lock_guard lock(m_lock);
    return code < unsigned(kEntries) ? QString::fromStdString(m_entries[code].description)
                                     : QString();
}

std::string_view CSecurityTypes::ShortNameView(long id) const
{
    // Tested before the cast, which would turn a negative id into a huge index.
    if (id < 0 || id >= kEntries)
        return {};
    std::lock_guard lock(m_lock);
    return m_entries[size_t(id)].shortName;
}

int CSecurityTypes::GetEntryCount() const
{
    std::lock_guard lock(m_lock);
    return m_entryCount;
}

SecurityTypeEntry CSecurityTypes::GetEntry(unsigned code) const
{
    std::lock_guard lock(m_lock);
    return code < unsigned(kEntries) ? m_entries[code] : SecurityTypeEntry{};
}
