#pragma once

// The process-wide level-2 store: one depth book per watched symbol, the
// market-maker names, the feed's market-open flag and server time, and the
// level-2 link. Windows watch a symbol with their handle and are told of
// changes by the paint message (kind 2); they read entries by pointer on the
// same thread between messages. Everything runs on the thread that owns it.

#include "common/feedlinkstate.h"
#include "common/marketsessionstate.h"
#include "datalayer/l2datasocket.h"
#include "datalayer/l2symbolrec.h"
#include "platform/windowmessages.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace halv {

class CL1NameResolver;

class CL2DataStore {
public:
    static constexpr int kConnectTries = 24;
    static constexpr int kConnectTryMs = 250;

    CL2DataStore();
    ~CL2DataStore();
    CL2DataStore(const CL2DataStore&) = delete;
    CL2DataStore& operator=(const CL2DataStore&) = delete;

    // The store of this process, made and checked as CL1DataStore's is.
    static CL2DataStore& Instance();

    // Process id and the making thread's id, as CL1DataStore::StatusToken.
    LParam StatusToken() const { return m_token; }

    // Counts one more user and makes the link ready: connects to the
    // "Level2Port" and waits (kConnectTries x kConnectTryMs unless set) for
    // the feed's first C or O line. The status token while users are
    // counted, else 0; a failed connect resets the count.
    LParam Connect();
    // Connect's wait from now on.
    void SetConnectWait(int tries, int tryMs);
    // One user less; the last one closes the link.
    void Release();
    int GetUseCount() const { return m_useCount; }
    // The link as the windows show it: lost when it closes while users remain.
    FeedLinkState& LinkState() { return m_linkState; }
    // The market as the feed's market-open and market-closed lines tell it.
    MarketSessionState& MarketState() { return m_marketState; }

    // False, with nothing sent or stored, for a symbol IsSafeFeedSymbol refuses.
    bool Watch(std::string_view symbol, Hwnd window, bool spread);
    void Unwatch(std::string_view symbol, Hwnd window);
    bool LookupSymbol(std::string_view symbol, CL2SymbolRec*& record) const;

    bool IsMarketOpen() const { return m_marketOpen; }
    int64_t GetServerTime() const { return m_serverTime; }
    const MarketMakerNames& GetMarketMakerNames() const { return m_names; }
    CL2DataSocket& GetSocket() { return m_socket; }
    // Names market centres of new entries; none leaves them empty.
    void SetNameResolver(const CL1NameResolver* resolver) { m_resolver = resolver; }

    // Called by the link.
    void SetMarketOpen(bool open);
    void SetServerTime(int64_t time);
    // A maker's quote for a stored symbol; true when its name should be asked for.
    // kept: the values refused in entry (L2QuoteValue bits).
    bool UpdateEntry(std::string_view symbol, const CL2MMIDRec& entry, unsigned kept = 0);
    void SetMarketMakerName(std::string_view mmid, std::string_view name);
    // Sends the watch of every stored book again, after a new link comes up.
    void RewatchAll();

private:
    void PostAll() const;

    std::map<std::string, std::unique_ptr<CL2SymbolRec>, std::less<>> m_records;
    MarketMakerNames m_names;
    bool m_marketOpen = false;
    int64_t m_serverTime = 0;
    CL2DataSocket m_socket;
    int m_useCount = 0;
    FeedLinkState m_linkState;
    MarketSessionState m_marketState;
    int m_connectTries = kConnectTries;
    int m_connectTryMs = kConnectTryMs;
    LParam m_token = 0;
    const CL1NameResolver* m_resolver = nullptr;
};

} // namespace halv
