#include "controls/chart/engine/chartrequestmanagerthread.h"

#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartconstants.h"
#include "controls/chart/engine/chartlog.h"
#include "controls/history/historyprotocol.h"
#include "controls/history/historystampreader.h"
#include "controls/history/tradeupdatefields.h"

#include "platform/leadingnumber.h"
#include "feedwire/exchangetime.h"
#include "feedwire/feedsymbol.h"

#include <algorithm>
#include <utility>

namespace halv::chart {

namespace TUF = TradeUpdateField;

namespace {

std::atomic<uint64_t> g_lastNumber{0};

// A new number for every request and watch of the process, never 0.
uint64_t NextNumber()
{
    uint64_t last = g_lastNumber.load();
    uint64_t next;
    do
        next = last >= kMaxRequestNumber ? 1 : last + 1;
    while (!g_lastNumber.compare_exchange_weak(last, next));
    return next;
}

} // namespace

CChartRequestManagerThread::CChartRequestManagerThread(QObject* parent)
    : CFeedRequestThread(kClientNameLine, lcChart, parent), m_reask(lcChart), m_trades(lcChart)
{
}

CChartRequestManagerThread::~CChartRequestManagerThread()
{
    EndThread();
    // Never started, or ended with commands queued after its end.
    MarkStopping();
    RunCommands();
}

int CChartRequestManagerThread::exitInstance(int exitCode)
{
    MarkStopping();
    // Records released meanwhile are freed with the rest of the queue.
    RunCommands();
    return CFeedRequestThread::exitInstance(exitCode);
}

bool CChartRequestManagerThread::threadMessage(MsgId msg, WParam wParam, LParam lParam)
{
    if (msg == WM_CHART_COMMANDS) {
        RunCommands();
        return true;
    }
    return CFeedRequestThread::threadMessage(msg, wParam, lParam);
}

void CChartRequestManagerThread::LinkDown(Link, int)
{
    // Not made again: its charts say the link is lost until they close; a
    // chart opened from now on gets a new thread.
    ReportLost();
}

void CChartRequestManagerThread::LinkQuiet(Link, int seconds)
{
    m_quietSeconds.store(seconds);
    emit QuietChanged();
}

void CChartRequestManagerThread::ReportLost()
{
    if (!m_linkLost.exchange(true))
        emit LinkLost();
}

void CChartRequestManagerThread::Write(Link link, std::string text)
{
    if (IsStopping())
        return;
    QueueWrite(link, std::move(text));
}

void CChartRequestManagerThread::Queue(Command command)
{
    {
        std::lock_guard guard(m_commandLock);
        m_commands.push_back(std::move(command));
    }
    // A thread that never ran, or has ended, leaves the work to the caller.
    if (QThread::currentThread() == this || !isRunning() || !postThreadMessage(WM_CHART_COMMANDS))
        RunCommands();
}

void CChartRequestManagerThread::RunCommands()
{
    for (;;) {
        Command command;
        {
            std::lock_guard guard(m_commandLock);
            if (m_commands.empty())
                return;
            command = std::move(m_commands.front());
            m_commands.pop_front();
        }
        Run(command);
    }
}

void CChartRequestManagerThread::SendHistoryRequest(CChartHistRequest* record)
{
    if (!record)
        return;
    const HistoryRequestParams params = record->GetRequestParams();
    std::string text(kSetProtocolLine);
    if (GroupOfType(params.type) != HistoryGroup::None) {
        if (!IsSafeFeedSymbol(params.symbol)) {
            qCWarning(lcChart) << "history request refused for an unsafe symbol";
            return;
        }
    }
    const uint64_t number = NextNumber();
    text += FormatHistoryRequest(params, number);
    {
        std::lock_guard guard(record->m_lock);
        record->m_requestNumber = number;
        record->SetComplete(false);
    }
    Queue({Command::Send, record, {}, std::move(text), number});
}

void CChartRequestManagerThread::AddRequest(CChartHistRequest* record)
{
    if (!record)
        return;
    const std::string symbol = record->GetSymbol();
    if (!Watchable(symbol))
        return;
    const uint64_t ticket = NextNumber();
    {
        std::lock_guard guard(record->m_lock);
        record->m_watchTicket = ticket;
        // Live trades wait for the history from here, not from the send.
        record->SetComplete(false);
    }
    Queue({Command::Add, record, symbol, {}, ticket});
}

void CChartRequestManagerThread::RemoveRequest(CChartHistRequest* record)
{
    if (!record)
        return;
    std::string symbol;
    {
        std::lock_guard guard(record->m_lock);
        symbol = record->m_params.symbol;
        // From here no row of the request or the watch reaches the record.
        record->m_requestNumber = 0;
        record->m_watchTicket = 0;
    }
    if (!symbol.empty())
        Queue({Command::Remove, record, symbol, {}, 0});
}

void CChartRequestManagerThread::Release(CChartHistRequest* record)
{
    if (!record)
        return;
    record->DetachOwner();
    {
        std::lock_guard guard(record->m_lock);
        record->m_requestNumber = 0;
        record->m_watchTicket = 0;
    }
    Queue({Command::Release, record, {}, {}, 0});
}

void CChartRequestManagerThread::Run(Command& c)
{
    switch (c.op) {
    case Command::Add:
        m_symbols[c.symbol].push_back({c.record, c.number, {}});
        m_symbols[c.symbol].back().seam.SetLimit(m_seamLimit.load());
        // A new watch: it may begin after the history it goes with was made.
        m_symbols[c.symbol].back().seam.Gap().Arm(m_symbols[c.symbol].back().seam.Limit());
        Write(Link::Level1, "w" + c.symbol + "\r\n");
        break;
    case Command::Remove: Unwatch(c.symbol, c.record, false); break;
    case Command::Send: {
        auto [it, fresh] = m_numberOf.try_emplace(c.record, c.number);
        if (!fresh) {
            m_byNumber.erase(it->second);
            it->second = c.number;
        }
        m_byNumber[c.number] = c.record;
        Write(Link::History, std::move(c.text));
        break;
    }
    case Command::Release: Free(c.record); break;
    }
}

void CChartRequestManagerThread::Unwatch(const std::string& symbol, CChartHistRequest* record, bool all)
{
    auto it = m_symbols.find(symbol);
    if (it == m_symbols.end())
        return;
    auto& list = it->second;
    if (all) {
        std::erase_if(list, [&](const Watch& w) { return w.record == record; });
    } else {
        auto entry = std::find_if(list.begin(), list.end(), [&](const Watch& w) { return w.record == record; });
        if (entry != list.end())
            list.erase(entry);
    }
    if (!list.empty())
        return;
    m_symbols.erase(it);
    Write(Link::Level1, "r" + symbol + "\r\n");
}

void CChartRequestManagerThread::Free(CChartHistRequest* record)
{
    std::vector<std::string> watched;
    for (const auto& [symbol, list] : m_symbols)
        if (std::any_of(list.begin(), list.end(), [&](const Watch& w) { return w.record == record; }))
            watched.push_back(symbol);
    for (const std::string& symbol : watched)
        Unwatch(symbol, record, true);
    if (auto it = m_numberOf.find(record); it != m_numberOf.end()) {
        m_byNumber.erase(it->second);
        m_numberOf.erase(it);
    }
    delete record;
}

int CChartRequestManagerThread::WatchCount(const std::string& symbol) const
{
    auto it = m_symbols.find(symbol);
    return it == m_symbols.end() ? 0 : int(it->second.size());
}

void CChartRequestManagerThread::OnHistoryLine(const char* text)
{
    if (!text)
        return;
    const std::string_view line(text);
    if (line.empty() || line[0] == 'E' || line[0] == 'S')
        return;
    HistoryId id;
    if (!ParseHistoryId(line.substr(0, line.find(',')), id)) {
        ++m_skippedHistory;
        return;
    }
    auto found = m_byNumber.find(id.number);
    if (found == m_byNumber.end()) {
        ++m_skippedHistory;
        return;
    }
    CChartHistRequest& r = *found->second;
    std::vector<std::string_view>& f = m_historyFields;
    SplitHistoryFields(line, f);
    switch (ClassifyHistoryLine(line, f.size() > 1 ? f[1] : std::string_view())) {
    case HistoryLineKind::End: {
        m_byNumber.erase(found);
        if (auto it = m_numberOf.find(&r); it != m_numberOf.end() && it->second == id.number)
            m_numberOf.erase(it);
        const HistoryMarks::Ended ended = m_marks.End(id.number);
        m_marks.Prune([this](uint64_t number) { return m_byNumber.contains(number); });
        EndHistory(r, id.number, ended);
        return;
    }
    case HistoryLineKind::Ignored:
    case HistoryLineKind::Notice: return;
    case HistoryLineKind::Data: break;
    }
    const HistoryGroup group = GroupOfType(id.type);
    if (f.size() < (group == HistoryGroup::Ticks ? 9u : 8u)) {
        ++m_skippedHistory;
        return;
    }
    sHIST_ROW row;
    if (!m_stamps.ReadRowStamp(f[1], group, row.timeStamp)) {
        ++m_skippedHistory;
        return;
    }
    if (!m_marks.Row(id.number, group, f, row.timeStamp))
        return; // shown with the reply before, which was asked again
    if (!HistoryRowValues(group, f)) {
        Refuse(line);
        return;
    }
    if (group == HistoryGroup::Ticks) {
        row.last = Strtod(f[2]);
        row.size = ReadFeedInt64(f[3]);
        row.totalVolume = ReadFeedInt64(f[4]);
        row.bid = Strtod(f[5]);
        row.ask = Strtod(f[6]);
        row.tickId = ReadFeedInt64(f[7]);
        if (!f[8].empty())
            row.basis.assign(1, f[8][0]);
    } else {
        row.high = Strtod(f[2]);
        row.low = Strtod(f[3]);
        row.open = Strtod(f[4]);
        row.close = Strtod(f[5]);
        row.totalVolume = ReadFeedInt64(f[6]);
        // A bar's period volume passes 32 bits on a busy symbol.
        if (group == HistoryGroup::Intervals)
            row.size = ReadFeedInt64(f[7]);
        else
            row.openInterest = ReadFeedInt64(f[7]);
    }
    std::lock_guard guard(r.m_lock);
    if (r.m_requestNumber != id.number) {
        ++m_skippedHistory; // the window has moved on
        return;
    }
    if (r.GetPriceFormatCode() == 0)
        r.SetPriceFormatCode(DisplayCodeFromPrice(f[2]));
    if (group == HistoryGroup::Ticks) {
        const char basis = row.basis.empty() ? '\0' : row.basis[0];
        if (basis != 'C' && !((basis == 'E' || basis == 'O') && r.GetEnableExtendedTrades()))
            return;
    } else if (m_marks.Again(id.number)) {
        // A reply asked again: its first new bar may be the last one grown.
        const size_t rows = r.RowsLocked();
        sHIST_ROW last;
        if (rows > 0 && r.HoldsLocked(rows - 1) && r.ReadRowLocked(rows - 1, last)
            && last.timeStamp.dateTime == row.timeStamp.dateTime) {
            if (r.PassesFilterLocked(row))
                r.WriteRowLocked(rows - 1, row);
            return;
        }
    }
    r.AppendRowLocked(row);
}

void CChartRequestManagerThread::OnLevel1Line(const char* text)
{
    if (!text || !*text)
        return;
    const std::string_view line(text);
    const char kind = line[0];
    if (kind == 'T') {
        // The session's day, for trades whose own date does not read.
        ExchangeTime::ReportFeedTime(line);
        return;
    }
    const std::string_view symbol = Level1Symbol(line);
    auto it = m_symbols.find(std::string(symbol));
    if (it == m_symbols.end()) {
        if (!IsStopping())
            UnwatchUnwanted(kind, symbol);
        return;
    }
    std::vector<std::string_view>& f = m_level1Fields;
    SplitHistoryFields(line, f);
    const bool traded = ReadTrade(kind, f);
    for (Watch& watch : it->second)
        HandleLevel1(watch, kind, f, line, traded ? &m_trade : nullptr);
}

bool CChartRequestManagerThread::ReadTrade(char kind, const std::vector<std::string_view>& f, bool count)
{
    if ((kind != 'Q' && kind != 'P') || !m_trades.Read(f, m_trade))
        return false;
    if (m_trade.refused && count) {
        // Once a line, for all its records.
        ++m_refusedRows;
        m_trades.Report(m_trade);
    }
    return true;
}

struct CChartRequestManagerThread::LiveTarget {
    using Bar = sHIST_ROW;
    // The chart's rows hold no empty value: a count it lacks is 0, as a blank
    // history field is; settles count in no bar.
    static constexpr int64_t kNoCount = 0;
    static constexpr bool kSettlesCountDaily = false;

    CChartRequestManagerThread& thread;
    CChartHistRequest& r;
    Watch& watch;
    std::string_view line;

    HistoryGap* Gap() { return &watch.seam.Gap(); }
    bool Refill(uint64_t missing) { return thread.Refill(r, watch, missing); }

    bool ExchangeFormat() const { return r.GetUseExchangeFormat(); }
    void SetDisplayCode(int code) { r.SetPriceFormatCode(code); }
    bool TakesLive() { return r.IsComplete() && r.OpenEndedLocked(); }
    // A line that comes while the history loads waits for its end.
    HistorySeam* Seam() { return !r.IsComplete() && r.OpenEndedLocked() ? &watch.seam : nullptr; }
    const HistoryMark* Mark() const { return &watch.seam.Mark(); }
    const HistorySeam* Loaded() const { return &watch.seam; }
    std::string_view Line() const { return line; }
    // A tick is a price at a time: a trade without a price has no place
    // among them, nor does a quote change.
    bool ShowsTick(const LiveTrade& t) const { return t.IsTrade(ExtendedTrades()) && t.Priced(); }
    HistoryGroup Group() const { return r.GroupLocked(); }
    int RequestType() const { return r.m_requestType; }
    bool ExtendedTrades() const { return r.GetEnableExtendedTrades(); }
    int Interval() const { return r.m_params.interval; }
    bool LastBar(Bar& bar)
    {
        const size_t rows = r.RowsLocked();
        return rows > 0 && r.HoldsLocked(rows - 1) && r.ReadRowLocked(rows - 1, bar);
    }
    void SetLastBar(const Bar& bar) { r.WriteRowLocked(r.RowsLocked() - 1, bar); }
    void AppendBar(const Bar& bar) { r.AppendRowLocked(bar); }
    void Tick(const LiveTrade& t) { thread.LiveTick(r, t); }
    void Skip() { ++thread.m_skippedLevel1; }
};

void CChartRequestManagerThread::HandleLevel1(Watch& watch, char kind, const std::vector<std::string_view>& f,
                                              std::string_view line, const LiveTrade* trade)
{
    CChartHistRequest& r = *watch.record;
    std::lock_guard guard(r.m_lock);
    if (r.m_watchTicket != watch.ticket)
        return; // removed since; its command is on its way
    // A line of another symbol never enters the record.
    if (r.m_params.symbol != Level1Symbol(line))
        return;
    LiveTarget target{*this, r, watch, line};
    m_dispatch.Dispatch(target, kind, f, trade);
}

void CChartRequestManagerThread::LiveTick(CChartHistRequest& r, const LiveTrade& t)
{
    // A trade without a time has no place among the ticks, never at a
    // made-up time.
    sHIST_ROW row;
    row.timeStamp.dateTime = t.Stamp();
    if (!t.Timed() || !row.timeStamp.dateTime.IsValid() || !IsFeedYear(row.timeStamp.dateTime.GetYear())) {
        ++m_skippedLevel1;
        return;
    }
    // The chart draws the price and size; a refused value elsewhere reads as 0.
    row.timeStamp.microseconds = t.microseconds;
    row.last = t.price;
    row.size = t.size;
    row.totalVolume = t.totalVolume;
    row.bid = t.bid;
    row.ask = t.ask;
    row.tickId = t.tickId;
    row.bidSize = t.bidSize;
    row.askSize = t.askSize;
    row.basis.assign(t.contents);
    r.AppendRowLocked(row);
}

void CChartRequestManagerThread::Refuse(std::string_view line)
{
    // The first and then one in 4,096: a feed of nothing else cannot flood
    // the log.
    if (m_refusedRows.fetch_add(1) % 4096 == 0)
        qCWarning(lcChart, "refused a line with a value no market gives (text not wholly a number, NaN, infinity, a "
                           "price past 1e9, a negative size); the chart stays as it was (%llu refused so far): %.*s",
                  static_cast<unsigned long long>(m_refusedRows.load()), int(std::min<size_t>(line.size(), 200)),
                  line.data());
}

uint64_t CChartRequestManagerThread::AskAgain(CChartHistRequest& r, uint64_t number, const HistoryRequestParams& params)
{
    const uint64_t again = NextNumber();
    {
        std::lock_guard guard(r.m_lock);
        if (number == 0 || r.m_requestNumber != number)
            return 0; // an earlier request's end: not this one's
        r.m_requestNumber = again;
    }
    m_byNumber[again] = &r;
    m_numberOf[&r] = again;
    std::string text(kSetProtocolLine);
    text += FormatHistoryRequest(params, again);
    Write(Link::History, std::move(text));
    return again;
}

bool CChartRequestManagerThread::Refill(CChartHistRequest& r, Watch& watch, uint64_t missing)
{
    const uint64_t number = r.m_requestNumber;
    const auto ask = [&](const HistoryRequestParams& params) { return AskAgain(r, number, params); };
    if (!m_reask.AfterGap({&watch.seam}, r.GetRequestParams(), watch.seam.Gap().Shown(), missing, m_marks, ask))
        return false;
    r.SetComplete(false);
    return true;
}

void CChartRequestManagerThread::EndHistory(CChartHistRequest& r, uint64_t number, const HistoryMarks::Ended& ended)
{
    {
        std::lock_guard guard(r.m_lock);
        if (r.m_requestNumber != number)
            return; // an earlier request's end: its watch may be the next one's
    }
    std::vector<Watch*> watches;
    std::vector<HistorySeam*> seams;
    for (auto& [symbol, list] : m_symbols)
        for (Watch& watch : list)
            if (watch.record == &r) {
                watches.push_back(&watch);
                seams.push_back(&watch.seam);
            }
    const auto ask = [&](const HistoryRequestParams& params) { return AskAgain(r, number, params); };
    const HistoryRequestParams params = r.GetRequestParams();
    if (m_reask.AtEnd(seams, params, ended, m_marks, ask))
        return;
    {
        std::lock_guard guard(r.m_lock);
        if (r.m_requestNumber != number)
            return; // an earlier request's end: not this one's
        r.SetComplete(true);
    }
    // Lines that came while the history loaded, for this record only, each
    // once unless the history holds it.
    for (Watch* watch : watches)
        watch->seam.SetMark(ended.mark);
    for (Watch* watch : watches)
        for (const std::string& line : watch->seam.Take()) {
            SplitHistoryFields(line, m_level1Fields);
            const char kind = line[0];
            const bool traded = ReadTrade(kind, m_level1Fields, false); // counted when it came
            CChartHistRequest& record = *watch->record;
            std::lock_guard guard(record.m_lock);
            if (record.m_watchTicket != watch->ticket)
                break; // removed since; its command is on its way
            LiveTarget target{*this, record, *watch, line};
            m_dispatch.DispatchHeld(target, kind, m_level1Fields, traded ? &m_trade : nullptr, watch->seam.Mark());
        }
}

} // namespace halv::chart
