/*
 * Keeps one depth book per watched symbol and ties it to the feed link: a window's watch makes the
 * book and asks the feed for it, and quotes from the link then reach the book by symbol. The
 * market flag and server time are shared, so a change in either repaints the windows of every
 * book. Connect and Release count users, and the link closes with the last one.
 */
#include "l2datastore.h"

#include "datalayer/datalayermessages.h"
#include "feedwire/feedports.h"
#include "feedwire/feedsymbol.h"
#include "datalayer/storeinstance.h"

namespace halv {

CL2DataStore::CL2DataStore() : m_socket(*this), m_token(StoreStatusToken()) {}

// Books go first here; left to member order, the link and the names would be destroyed before
// them.
CL2DataStore::~CL2DataStore()
{
    m_records.clear();
}

CL2DataStore& CL2DataStore::Instance()
{
    return StoreInstance<CL2DataStore>::Get("CL2DataStore");
}

void CL2DataStore::SetConnectWait(int tries, int tryMs)
{
    m_connectTries = tries;
    m_connectTryMs = tryMs;
}

LParam CL2DataStore::Connect()
{
    // Counted before the wait; an open link only gains a user. With the default tries the wait can
    // last up to 24 x 250 = 6000 ms.
    ++m_useCount;
    if (!m_socket.IsConnected()) {
        const unsigned short port = FeedPorts::read(FeedPort::Level2);
        // The first C or O line sets the flag and ends the tries; a refused
        // connect ends them at once.
        if (!m_socket.ConnectAndWait(port, m_connectTries, m_connectTryMs)) {
            m_useCount = 0;
            m_linkState.SetDown();
        }
    }
    return m_useCount > 0 ? m_token : 0;
}

void CL2DataStore::Release()
{
    if (--m_useCount <= 0) {
        m_socket.OnClose(0);
        m_useCount = 0;
    }
}

bool CL2DataStore::Watch(std::string_view symbol, Hwnd window, bool spread)
{
    if (!IsSafeFeedSymbol(symbol))
        return false;
    if (!m_socket.IsConnected())
        Connect();
    if (auto it = m_records.find(symbol); it != m_records.end()) {
        it->second->AddWindow(window);
        // The next quote may be long in coming, so the new window is told at once to draw what the
        // book already holds.
        postMessage(window, PaintMessage(), CSymbolRec::kLevel2, 0);
        return true;
    }
    auto record = std::make_unique<CL2SymbolRec>(std::string(symbol), spread);
    record->AddWindow(window);
    // Stored before the send, whose result is not checked: a book kept here is still among those
    // RewatchAll sends.
    m_records.emplace(std::string(symbol), std::move(record));
    m_socket.Send(std::string("w").append(symbol).append("\r\n"));
    return true;
}

void CL2DataStore::Unwatch(std::string_view symbol, Hwnd window)
{
    if (symbol.empty())
        return;
    auto it = m_records.find(symbol);
    if (it == m_records.end())
        return;
    it->second->RemoveWindow(window);
    if (it->second->HasWindows())
        return;
    m_socket.Send(std::string("r").append(symbol).append("\n"));
    m_records.erase(it);
}

bool CL2DataStore::LookupSymbol(std::string_view symbol, CL2SymbolRec*& record) const
{
    if (symbol.empty()) {
        record = nullptr;
        return false;
    }
    auto it = m_records.find(symbol);
    if (it == m_records.end())
        return false;
    record = it->second.get();
    return true;
}

void CL2DataStore::PostAll() const
{
    for (const auto& [symbol, record] : m_records)
        record->PostPaint();
}

void CL2DataStore::SetMarketOpen(bool open)
{
    // The flag reads closed before the feed said anything; the state knows the difference.
    m_marketState.SetOpen(open);
    if (open == m_marketOpen)
        return;
    m_marketOpen = open;
    PostAll();
}

void CL2DataStore::SetServerTime(int64_t time)
{
    if (time == m_serverTime)
        return;
    m_serverTime = time;
    PostAll();
}

bool CL2DataStore::UpdateEntry(std::string_view symbol, const CL2MMIDRec& entry, unsigned kept)
{
    auto it = m_records.find(symbol);
    if (it == m_records.end())
        return false;
    return it->second->UpdateEntry(entry, m_names, m_resolver, kept);
}

void CL2DataStore::SetMarketMakerName(std::string_view mmid, std::string_view name)
{
    // Stored as well as applied, so an entry made later finds the name without asking the feed.
    m_names.insert_or_assign(std::string(mmid), std::string(name));
    for (const auto& [symbol, record] : m_records)
        record->ApplyName(mmid, name);
}

void CL2DataStore::RewatchAll()
{
    for (const auto& [symbol, record] : m_records)
        m_socket.Send("w" + symbol + "\r\n");
}

} // namespace halv
