#pragma once

// The request thread the charts of a process share (a new one for charts
// opened after its links were lost): it owns the history link (lookup port)
// and the level-1 link, sends the charts' history requests,
// turns reply lines into rows of their records, and turns live trades into
// ticks, bars and updates of the last bar.
//
// The windows' calls (add, send, remove, release) may come from any thread:
// each marks the record at once (so nothing of an earlier request reaches it
// once the call has returned) and queues a command that the thread runs in
// order. The symbol map, the request numbers and the lines held while a
// history loads are the thread's alone; the links are the shared request thread's. The thread
// alone frees a record a window has released, so a record is never freed
// twice nor left behind.

#include "controls/history/feedrequestthread.h"
#include "controls/history/historymarks.h"
#include "controls/history/historyreask.h"
#include "controls/history/historyseam.h"
#include "controls/history/historystampreader.h"
#include "controls/history/livetradedispatch.h"
#include "controls/history/livetradereader.h"
#include "platform/oledatetime.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halv::chart {

class CChartHistRequest;

class CChartRequestManagerThread : public CFeedRequestThread {
    Q_OBJECT
public:
    explicit CChartRequestManagerThread(QObject* parent = nullptr);
    // Ends the thread; released records still held are freed.
    ~CChartRequestManagerThread() override;

    void SendHistoryRequest(CChartHistRequest* record);
    void AddRequest(CChartHistRequest* record);
    void RemoveRequest(CChartHistRequest* record);
    // The window is done with the record; the thread frees it.
    void Release(CChartHistRequest* record);

    // A link could not be made or was lost; nothing makes it again.
    bool IsLinkLost() const { return m_linkLost.load(); }
    // Seconds the feed has left a question unanswered; 0 while it answers.
    int QuietSeconds() const { return m_quietSeconds.load(); }
    // Lines skipped as unusable (bad, unknown or stale ids, short lines, bad
    // stamps); lines that are no rows by the protocol are not counted.
    uint64_t SkippedHistoryLines() const { return m_skippedHistory.load(); }
    uint64_t SkippedLevel1Lines() const { return m_skippedLevel1.load(); }
    // Rows and live lines refused for a price or count no market gives.
    uint64_t RefusedRows() const { return m_refusedRows.load(); }

    // On the thread (or, never started, on the caller's).
    void OnHistoryLine(const char* line) override;
    void OnLevel1Line(const char* line) override;
    // The map's entries of a symbol (0 when it has none).
    int WatchCount(const std::string& symbol) const;
    // The bound of the lines a record's watch holds while its history loads
    // (HistorySeam::kLineLimit unless set); for watches added from here on.
    void SetSeamLimit(size_t lines) { m_seamLimit.store(lines); }
    // Histories asked again because more live lines came while they loaded
    // than the bound holds.
    uint64_t HistoriesAskedAgain() const { return m_reask.Count(); }
    // Of them, those asked again for trades made between a history and its
    // watch (a gap at the seam).
    uint64_t HistoryGapsFilled() const { return m_reask.Gaps(); }

signals:
    void LinkLost();
    // QuietSeconds changed.
    void QuietChanged();

protected:
    int exitInstance(int exitCode) override;
    bool threadMessage(MsgId msg, WParam wParam, LParam lParam) override;
    void LinkDown(Link link, int error) override;
    void LinkQuiet(Link link, int seconds) override;

private:
    struct Command {
        enum Op { Add, Remove, Send, Release } op;
        CChartHistRequest* record;
        std::string symbol;
        std::string text;
        uint64_t number; // the request's number, or the watch's ticket
    };
    // One record's place in the symbol map, with the level-1 lines that
    // arrived while its history was loading.
    struct Watch {
        CChartHistRequest* record;
        uint64_t ticket;
        HistorySeam seam;
    };

    void Queue(Command command);
    void RunCommands();
    void Run(Command& command);
    void Write(Link link, std::string text);
    void Unwatch(const std::string& symbol, CChartHistRequest* record, bool all);
    void Free(CChartHistRequest* record);
    void ReportLost();
    void Refuse(std::string_view line);

    // Reads a "Q" or "P" line's trade into m_trade; false when it has none.
    // count: a refused value is counted and said (not again on a replay).
    bool ReadTrade(char kind, const std::vector<std::string_view>& f, bool count = true);
    // trade: the line's, read by ReadTrade, for "Q" and "P" lines.
    void HandleLevel1(Watch& watch, char kind, const std::vector<std::string_view>& f, std::string_view line,
                      const LiveTrade* trade);
    // A record as the live dispatch sees it (controls/history/livetradedispatch.h).
    struct LiveTarget;
    void LiveTick(CChartHistRequest& r, const LiveTrade& t);
    // At a history's end line: applies the lines held meanwhile that the
    // history does not hold, or asks again when more came than were held.
    void EndHistory(CChartHistRequest& r, uint64_t number, const HistoryMarks::Ended& ended);
    // Sends the record's request again under a new number; 0 when number is
    // no longer its request's (a later one went out, or it was removed).
    uint64_t AskAgain(CChartHistRequest& r, uint64_t number, const HistoryRequestParams& params);
    // Under the record's lock: a gap found after its end line; it loads
    // again. False when its request was dropped meanwhile.
    bool Refill(CChartHistRequest& r, Watch& watch, uint64_t missing);

    std::atomic<bool> m_linkLost{false};
    std::atomic<int> m_quietSeconds{0};

    std::mutex m_commandLock;
    std::deque<Command> m_commands;

    // The thread's own state.
    std::unordered_map<std::string, std::vector<Watch>> m_symbols;
    std::unordered_map<uint64_t, CChartHistRequest*> m_byNumber;
    std::unordered_map<CChartHistRequest*, uint64_t> m_numberOf;
    std::vector<std::string_view> m_historyFields, m_level1Fields;
    HistoryMarks m_marks;
    std::atomic<size_t> m_seamLimit{HistorySeam::kLineLimit};
    HistoryReask m_reask;
    HistoryStampReader m_stamps;
    LiveTradeReader m_trades;
    LiveTrade m_trade;
    LiveTradeDispatch m_dispatch;
    std::atomic<uint64_t> m_skippedHistory{0}, m_skippedLevel1{0}, m_refusedRows{0};
};

} // namespace halv::chart
