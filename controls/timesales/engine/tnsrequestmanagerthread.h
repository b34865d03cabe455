#pragma once

// The one request thread of a process: it owns the history link (lookup
// port) and the level-1 link, sends the windows' history requests, turns
// reply lines into rows of their stores, and keeps the symbol map of which
// stores take live trades of which symbol.
//
// SendHistoryRequest, AddRequest and RemoveRequest may be called from any
// thread: the map and the registry change at once, and the write is queued
// for the request thread, which sends it as one write once its link is up.
// Lock order: map, then a lookup table, then a store.

#include "controls/timesales/engine/tnsfeednames.h"
#include "controls/timesales/engine/tnstraderecord.h"

#include "common/feedlinkstate.h"
#include "common/halvports.h"
#include "controls/timesales/history/historystampreader.h"
#include "platform/messagethread.h"

#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halv {

class CTNSDataStore;
class CNYFHistorySocket;
namespace timesales {
class CNYFLevel1Socket;
}

class CTNSRequestManagerThread : public MessageThread {
    Q_OBJECT
public:
    enum class Link { History, Level1 };

    explicit CTNSRequestManagerThread(QObject* parent = nullptr);
    ~CTNSRequestManagerThread() override;

    // Names of markets and conditions; before start. The feed's tables by default.
    void SetNameSource(CTNSNameSource* names);
    // Ports to use in place of the registry's; 0 keeps the registry's. Before start.
    void SetPorts(unsigned short level1, unsigned short lookup);
    // The history link could not be made, or was lost.
    bool HistoryLinkDown() const { return m_historyDown.load(); }
    // Both links as the windows show them: down once either fails or closes.
    FeedLinkState& LinkState() { return m_linkState; }

    void SendHistoryRequest(CTNSDataStore* store);
    void AddRequest(CTNSDataStore* store);
    void RemoveRequest(CTNSDataStore* store);
    QString GetColumnTitle(const CTNSDataStore* store, int displayedColumn) const;

    // On the request thread (or, without sockets, on the caller's).
    void OnHistoryLine(const char* line);
    void OnLevel1Line(const char* line);
    void OnHistoryConnected(int error);
    void OnLevel1Connected(WParam error, LParam);
    void OnLinkClosed(Link link, int error);

    // Lines skipped as unusable: unknown, stale or bad ids, short lines, bad
    // stamps. Lines that are no rows by the protocol are not counted.
    uint64_t SkippedHistoryLines() const { return m_skippedHistory.load(); }
    uint64_t SkippedLevel1Lines() const { return m_skippedLevel1.load(); }
    // Writes still waiting for their link.
    std::vector<std::string> PendingWrites(Link link) const;
    // The number of entries the symbol has in the map (0 when it has none).
    int WatchCount(const std::string& symbol) const;

protected:
    bool initInstance() override;
    int exitInstance(int exitCode) override;
    bool threadMessage(MsgId msg, WParam wParam, LParam lParam) override;

private:
    void QueueWrite(Link link, std::string text);
    void FlushWrites();
    void HandleLevel1Store(CTNSDataStore* store, char kind, const std::vector<std::string_view>& f);
    void LiveTick(CTNSDataStore* store, const std::vector<std::string_view>& f);
    void LiveInterval(CTNSDataStore* store, const std::vector<std::string_view>& f);
    void LiveDaily(CTNSDataStore* store, char kind, const std::vector<std::string_view>& f);
    void ConditionNames(std::string_view hexText, std::string& names);
    void MarketName(std::string_view idText, std::string& name);

    std::unique_ptr<CNYFHistorySocket> m_historySocket;
    std::unique_ptr<timesales::CNYFLevel1Socket> m_level1Socket;
    unsigned short m_level1Port = 0, m_lookupPort = 0;
    std::atomic<bool> m_historyDown{false};
    FeedLinkState m_linkState;
    void ShowLinksUp();
    bool m_stopping = false; // links closed by exitInstance are no failure
    bool m_counted = true;   // the registry counts this thread until it ends
    void EndInRegistry();
    CTNSFeedNames m_feedNames;
    CTNSNameSource* m_names = &m_feedNames;

    mutable std::mutex m_mapLock;
    std::unordered_map<std::string, std::vector<CTNSDataStore*>> m_symbols;

    mutable std::mutex m_writeLock;
    std::deque<std::string> m_historyWrites, m_level1Writes;
    bool m_level1Ready = false; // the hello went out: watches may follow

    std::vector<std::string_view> m_historyFields, m_level1Fields; // the thread's scratch
    TNS_TRADE_RECORD m_historyRow;
    HistoryStampReader m_stamps;
    std::atomic<uint64_t> m_skippedHistory{0}, m_skippedLevel1{0};
    // The condition names of the last code list: lists repeat line after line.
    uint32_t m_lastConditionCodes = 0;
    std::string m_lastConditionNames;
};

// The store's title of a displayed column; empty without a store.
QString GetStoreColumnTitle(const CTNSDataStore* store, int displayedColumn);

} // namespace halv
