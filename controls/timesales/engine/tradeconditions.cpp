/*
 * Fills a table of condition names from one lookup reply and answers from it by code. GetName and
 * GetDescription call Request while they hold m_lock, and Request locks it again, so the lock has
 * to be recursive. Strings are returned as copies made under the lock.
 */
#include "controls/timesales/engine/tradeconditions.h"

#include "controls/timesales/engine/tnsconstants.h"
#include "controls/timesales/engine/tnslog.h"

namespace halv::timesales {

CTradeConditions& CTradeConditions::Instance()
{
    static CTradeConditions table;
    return table;
}

void CTradeConditions::Request()
{
    std::lock_guard lock(m_lock);
    if (m_loaded)
        return;
    if (!Fetch(timesales::kTradeConditionsRequest)) {
        qCWarning(lcTimeSales) << "trade conditions: the lookup port did not take the request";
        return;
    }
    // A field the reply leaves out keeps the entry's string as it was, which is empty on a first
    // load.
    ParseReply(m_reply, [this](int code, Fields fields) {
        TRADE_CONDITION& entry = m_entries[size_t(code)];
        if (fields.size() > 0)
            entry.shortName.assign(fields[0]);
        if (fields.size() > 1)
            entry.description.assign(fields[1]);
    });
    m_loaded = true;
}

bool CTradeConditions::IsLoaded() const
{
    std::lock_guard lock(m_lock);
    return m_loaded;
}

std::string CTradeConditions::GetName(unsigned code)
{
    if (code >= unsigned(kEntries))
        return {};
    std::lock_guard lock(m_lock);
    if (!m_loaded)
        Request();
    return m_entries[code].shortName;
}

std::string CTradeConditions::GetLoadedName(unsigned code) const
{
    if (code >= unsigned(kEntries))
        return {};
    std::lock_guard lock(m_lock);
    // The entries are empty strings until Request fills them, so m_loaded needs no test here.
    return m_entries[code].shortName;
}

std::string CTradeConditions::GetDescription(unsigned code)
{
    if (code >= unsigned(kEntries))
        return {};
    std::lock_guard lock(m_lock);
    if (!m_loaded)
        Request();
    return m_entries[code].description;
}

std::string GetTradeConditionName(unsigned code)
{
    return CTradeConditions::Instance().GetName(code);
}

} // namespace halv::timesales
