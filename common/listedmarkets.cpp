/*
 * Fills a table of markets from one lookup reply and answers from it by code. The name lookups go
 * through LoadedEntry, which fetches under the lock on first use and reads without it afterwards;
 * that works because the entries stay unchanged once m_loaded is set.
 */
#include "common/listedmarkets.h"

void CListedMarkets::Request()
{
    std::lock_guard lock(m_lock);
    if (IsLoaded())
        return;
    if (!Fetch("SLM\r\n"))
        return;
    ParseReply(m_reply, [this](int code, Fields fields) {
        ListedMarketEntry& entry = m_entries[size_t(code)];
        std::string* targets[] = {&entry.shortName, &entry.description, &entry.field3,
                                &entry.field4};
        for (size_t i = 0; i < fields.size() && i < std::size(targets); ++i)
            targets[i]->assign(fields[i]);
        // Counts lines taken, so a code sent twice counts twice.
        ++m_entryCount;
    });
    // Set last, so that a thread seeing true without the lock also sees the filled entries.
    m_loaded.store(true, std::memory_order_release);
}

const ListedMarketEntry* CListedMarkets::LoadedEntry(unsigned code)
{
    if (code >= unsigned(kEntries))
        return nullptr;
    if (!IsLoaded()) {
        std::lock_guard lock(m_lock);
        // Request locks again on this thread, which the recursive mutex allows.
        Request();
        if (!IsLoaded())
            return nullptr;
    }
    return &m_entries[code];
}

QString CListedMarkets::GetShortName(unsigned code)
{
    const ListedMarketEntry* entry = LoadedEntry(code);
    return entry ? QString::fromStdString(entry->shortName) : QString();
}

QString CListedMarkets::GetDescription(unsigned code)
{
    const ListedMarketEntry* entry = LoadedEntry(code);
    return entry ? QString::fromStdString(entry->description) : QString();
}

std::string_view CListedMarkets::ShortNameView(long id)
{
    // Checked before the cast: where long has 64 bits, 4294967301 would become code 5.
    if (id < 0 || id >= kEntries)
        return {};
    const ListedMarketEntry* entry = LoadedEntry(unsigned(id));
    return entry ? std::string_view(entry->shortName) : std::string_view();
}

int CListedMarkets::GetEntryCount() const
{
    std::lock_guard lock(m_lock);
    return m_entryCount;
}

ListedMarketEntry CListedMarkets::GetEntry(unsigned code) const
{
    std::lock_guard lock(m_lock);
    return code < unsigned(kEntries) ? m_entries[code] : ListedMarketEntry{};
}
