#pragma once

// The request thread the time-and-sales windows of a process share (a new
// one for windows opened after its links were lost): it owns the history
// link (lookup port) and the level-1 link, sends the windows' history
// requests, turns reply lines into rows of their stores, and keeps the
// symbol map of which stores take live trades of which symbol.
//
// SendHistoryRequest, AddRequest and RemoveRequest may be called from any
// thread: the map and the registry change at once, and the write is queued
// for the request thread, which sends it as one write once its link is up.
// Lock order: map, then a lookup table, then a store; the registry before the
// map (a history's end line applies what came while it loaded). The links and
// their write queues are the shared request thread's (CFeedRequestThread).

#include "controls/timesales/engine/tnsfeednames.h"
#include "controls/timesales/engine/tnstraderecord.h"

#include "common/feedlinkstate.h"
#include "common/marketsessionstate.h"
#include "common/halvports.h"
#include "controls/history/feedrequestthread.h"
#include "controls/history/historymarks.h"
#include "controls/history/historyreask.h"
#include "controls/history/historyseam.h"
#include "controls/history/historystampreader.h"
#include "controls/history/livetradedispatch.h"
#include "controls/history/livetradereader.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halv::timesales {

class CTNSDataStore;

class CTNSRequestManagerThread : public CFeedRequestThread {
    Q_OBJECT
public:
    explicit CTNSRequestManagerThread(QObject* parent = nullptr);
    ~CTNSRequestManagerThread() override;

    // Names of markets and conditions; before start. The feed's tables by default.
    void SetNameSource(CTNSNameSource* names);
    // Ports to use in place of the registry's; 0 keeps the registry's. Before start.
    void SetPorts(unsigned short level1, unsigned short lookup) override;
    // The history link could not be made, or was lost.
    bool HistoryLinkDown() const { return m_historyDown.load(); }
    // Both links as the windows show them: down once either fails or closes.
    FeedLinkState& LinkState() { return m_linkState; }
    // The market as the feed's time lines on the level-1 link tell it.
    MarketSessionState& MarketState() { return m_marketState; }

    void SendHistoryRequest(CTNSDataStore* store);
    void AddRequest(CTNSDataStore* store);
    void RemoveRequest(CTNSDataStore* store);
    QString GetColumnTitle(const CTNSDataStore* store, int displayedColumn) const;

    // On the request thread (or, without sockets, on the caller's).
    void OnHistoryLine(const char* line) override;
    void OnLevel1Line(const char* line) override;

    // Lines skipped as unusable: unknown, stale or bad ids, short lines, bad
    // stamps. Lines that are no rows by the protocol are not counted.
    uint64_t SkippedHistoryLines() const { return m_skippedHistory.load(); }
    uint64_t SkippedLevel1Lines() const { return m_skippedLevel1.load(); }
    // Rows refused for a value no market gives; the rows shown stay.
    uint64_t RefusedRows() const { return m_refusedRows.load(); }
    // The number of entries the symbol has in the map (0 when it has none).
    int WatchCount(const std::string& symbol) const;
    // The bound of the lines a store's watches hold while its history loads
    // (HistorySeam::kLineLimit unless set); for watches added from here on.
    void SetSeamLimit(size_t lines) { m_seamLimit.store(lines); }
    // Histories asked again because more live lines came while they loaded
    // than the bound holds.
    uint64_t HistoriesAskedAgain() const { return m_reask.Count(); }
    // Of them, those asked again for trades made between a history and its
    // watch (a gap at the seam).
    uint64_t HistoryGapsFilled() const { return m_reask.Gaps(); }

protected:
    int exitInstance(int exitCode) override;
    void LinkUp(Link link) override;
    void LinkDown(Link link, int error) override;
    void LinkQuiet(Link link, int seconds) override;

private:
    // A store as the live dispatch sees it (controls/history/livetradedispatch.h).
    struct LiveTarget;
    // One store's place in the symbol map, with the lines that came while
    // its history loaded.
    struct Watch {
        CTNSDataStore* store;
        HistorySeam seam;
    };
    // Under the registry's lock, at a history's end line: applies the lines
    // held meanwhile that the history does not hold, or asks again when more
    // came than were held.
    void EndHistory(CTNSDataStore* store, const HistoryMarks::Ended& ended);
    // Sends the store's request under a new number.
    uint64_t Ask(CTNSDataStore* store, const HistoryRequestParams& params);
    // Under the registry's and the map's locks: a gap found after the store's
    // end line; it loads again. False when its request was dropped meanwhile.
    bool Refill(CTNSDataStore* store, HistorySeam& seam, uint64_t missing);
    // Whether a live trade or quote change makes a row of the store's ticks.
    static bool ShowsTick(const CTNSDataStore& store, const LiveTrade& t);
    // A row of the store's ticks; the dispatch asks ShowsTick first.
    void LiveTick(CTNSDataStore* store, const LiveTrade& t);
    void ConditionNames(std::string_view hexText, std::string& names);
    void Refuse(const std::string& symbol);
    void MarketName(std::string_view idText, std::string& name);
    void MarketName(int id, std::string& name);

    std::atomic<bool> m_historyDown{false};
    FeedLinkState m_linkState;
    MarketSessionState m_marketState;
    bool m_counted = true;   // the registry counts this thread until it ends
    void EndInRegistry();
    CTNSFeedNames m_feedNames;
    CTNSNameSource* m_names = &m_feedNames;

    mutable std::mutex m_mapLock;
    std::unordered_map<std::string, std::vector<Watch>> m_symbols;
    std::atomic<size_t> m_seamLimit{HistorySeam::kLineLimit};
    HistoryReask m_reask;
    HistoryMarks m_marks; // the request thread's own

    std::vector<std::string_view> m_historyFields, m_level1Fields; // the thread's scratch
    LiveTradeReader m_trades;
    LiveTrade m_trade;
    LiveTradeDispatch m_dispatch;
    TNS_TRADE_RECORD m_historyRow;
    HistoryStampReader m_stamps;
    std::atomic<uint64_t> m_skippedHistory{0}, m_skippedLevel1{0}, m_refusedRows{0};
    // The condition names of the last code list: lists repeat line after line.
    uint32_t m_lastConditionCodes = 0;
    std::string m_lastConditionNames;
};

// The store's title of a displayed column; empty without a store.
QString GetStoreColumnTitle(const CTNSDataStore* store, int displayedColumn);

} // namespace halv::timesales
