#pragma once

// The process's level-1 store: the records of the watched symbols, keyed by
// base symbol ("IBM" also holds the regional quotes "IBM--CHX" ...), the one
// level-1 socket and the account values the feed sends. Windows watch and
// unwatch symbols; each stored change posts "NYRODOCS PAINT MSG" (wParam 1,
// lParam the symbol's hash) to the windows on the symbol's list, and the
// windows copy out what they need.
//
// The link's state goes to every window of every suite process as the
// broadcast "NYRODOCS CONNECT STATUS MSG": wParam 1 when the key is accepted,
// 0 when the link closes; lParam the store's status token, which a receiver
// compares with the one Connect gave it to tell its own store's link apart.
//
// Everything runs on the thread that made the store; no lock is taken.

#include "common/feedlinkstate.h"
#include "datalayer/datalayermessages.h"
#include "datalayer/l1datasocket.h"
#include "datalayer/l1lookupnames.h"
#include "datalayer/l1symbolrec.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace halv {

class CL1DataStore {
public:
    // Connect's wait for the key: tries of this many milliseconds each.
    static constexpr int kConnectTries = 24;
    static constexpr int kConnectTryMs = 250;

    CL1DataStore();
    ~CL1DataStore();
    CL1DataStore(const CL1DataStore&) = delete;
    CL1DataStore& operator=(const CL1DataStore&) = delete;

    // The process's store, made on first use on the calling thread (which
    // must then be the only one to use it) and deleted with the application.
    // A call from another thread stops a debug build and is logged in a
    // release build.
    static CL1DataStore& Instance();

    // Process id in the high half, the store's thread id in the low half:
    // unique to this store among running processes.
    LParam StatusToken() const { return m_token; }

    // Adds a user and makes the link ready: connects to the "Level1Port" and
    // waits for the key to be accepted. The status token while there are
    // users afterwards, else 0 (a refused link gives 0 at once).
    LParam Connect();
    // Connect's wait for the key from now on (kConnectTries x kConnectTryMs
    // unless set).
    void SetConnectWait(int tries, int tryMs);
    // A user ends; the last one closes the link.
    void Release();
    int UseCount() const { return m_useCount; }
    // The link as the windows show it: lost when it closes while users remain.
    FeedLinkState& LinkState() { return m_linkState; }

    // The text before the first "--", or the whole symbol.
    static std::string_view BaseSymbol(std::string_view symbol);

    // Watches symbol for window ("BASE--MARKET" watches a regional quote).
    // False, with nothing sent or stored, for a symbol IsSafeFeedSymbol refuses.
    bool Watch(std::string_view symbol, Hwnd window);
    void Unwatch(std::string_view symbol, Hwnd window);

    // By base symbol; the record stays owned by the store.
    bool LookupSymbol(std::string_view symbol, CL1SymbolRec*& record) const;
    bool GetQuote(std::string_view symbol, sQuoteRec& out) const;
    bool GetFundamentals(std::string_view symbol, sFundamentalRec& out) const;
    // True whenever the base symbol is stored; out is filled when it also
    // holds the regional quote named by key.
    bool GetRegionalQuote(std::string_view key, sRegQuoteData& out) const;
    // symbol--name for each name of the stored quote's region names.
    bool GetRegionalSymbols(std::string_view symbol, std::vector<std::string>& out) const;

    // From the socket: each finds or makes the record and tells its windows.
    void StoreFundamentals(const sFundamentalRec& f);
    void StoreQuote(const sQuoteRec& q);
    // StoreQuote of a record's own quote, updated in place.
    void StoreOwnQuote(CL1SymbolRec& record) { record.ApplyQuote(record.Quote(), m_post); }
    // A regional quote of a base nobody watches is dropped.
    void StoreRegional(const sRegQuoteData& r);
    // The watch line of every symbol a window holds again (not the regional
    // ones); records no window holds are dropped.
    void RewatchAll();

    std::string GetCustValue() const { return m_custValue; }
    std::string GetStatsValue() const { return m_statsValue; }
    void SetCustValue(std::string value) { m_custValue = std::move(value); }
    void SetStatsValue(std::string value) { m_statsValue = std::move(value); }

    // Trades kept by records made from now on (0: none).
    void SetTradeCapacity(int capacity) { m_tradeCapacity = capacity; }
    int TradeCapacity() const { return m_tradeCapacity; }

    CL1DataSocket& Socket() { return m_socket; }
    const CL1DataSocket& Socket() const { return m_socket; }
    size_t SymbolCount() const { return m_records.size(); }
    // The record's quote for in-place parsing; null when not stored.
    CL1SymbolRec* FindRecord(std::string_view baseSymbol) const;

    // How paint messages are delivered (postMessage unless set).
    void SetPaintPoster(PaintPoster poster);
    // The connect-status broadcast with this store's token.
    void BroadcastConnectStatus(WParam status) const;

private:
    // The records, found by their symbols: a set of the records themselves
    // keeps no second copy of each symbol. The hash is not noexcept on
    // purpose: the set then keeps each node's hash (the node still fits the
    // allocator's smallest block) and compares it before reading a record.
    struct RecordHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
        size_t operator()(const std::unique_ptr<CL1SymbolRec>& r) const { return (*this)(r->symbol()); }
    };
    struct RecordEqual {
        using is_transparent = void;
        static std::string_view Key(std::string_view s) noexcept { return s; }
        static std::string_view Key(const std::unique_ptr<CL1SymbolRec>& r) noexcept { return r->symbol(); }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept
        {
            return Key(a) == Key(b);
        }
    };
    using RecordMap = std::unordered_set<std::unique_ptr<CL1SymbolRec>, RecordHash, RecordEqual>;

    CL1SymbolRec& FindOrAdd(std::string_view baseSymbol);
    // A new record; the symbol must not be stored yet (no second lookup).
    CL1SymbolRec& Add(std::string_view baseSymbol);

    RecordMap m_records;
    CL1LookupNames m_lookupNames;
    CL1DataSocket m_socket;
    int m_tradeCapacity = 0;
    std::string m_custValue;
    std::string m_statsValue;
    int m_useCount = 0;
    int m_connectTries = kConnectTries;
    int m_connectTryMs = kConnectTryMs;
    LParam m_token = 0;
    PaintPoster m_post;
    FeedLinkState m_linkState;
};

} // namespace halv
