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

bool Holds(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

int DateKey(int year, int month, int day) { return year * 10000 + month * 100 + day; }
int DateKey(const OleDateTime& t) { return DateKey(t.GetYear(), t.GetMonth(), t.GetDay()); }
int SecondsOf(const OleDateTime& t) { return t.GetHour() * 3600 + t.GetMinute() * 60 + t.GetSecond(); }

// Trades count: "C", or "E" and "O" when extended trades are kept.
bool IsTrade(std::string_view contents, bool extended)
{
    return Holds(contents, 'C') || (extended && (Holds(contents, 'E') || Holds(contents, 'O')));
}

} // namespace

CChartRequestManagerThread::CChartRequestManagerThread(QObject* parent)
    : CFeedRequestThread(kClientNameLine, lcChart, parent)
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
        {
            std::lock_guard guard(r.m_lock);
            if (r.m_requestNumber != id.number)
                return; // an earlier request's end: not this one's
            r.SetComplete(true);
        }
        // Lines that came while the history loaded, for this record only.
        for (auto& [symbol, list] : m_symbols)
            for (Watch& watch : list)
                if (watch.record == &r && !watch.pending.empty()) {
                    m_replay = std::move(watch.pending);
                    watch.pending.clear();
                    SplitHistoryFields(m_replay, m_level1Fields);
                    HandleLevel1(watch, m_replay[0], m_level1Fields, m_replay);
                }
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
        row.tickId = int(Strtoul(f[7]));
        row.basis.assign(f[8].substr(0, 1));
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
            row.openInterest = int(Strtoul(f[7]));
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
    if ((kind == 'Q' || kind == 'P') && !LiveLineValues(f)) {
        // No record takes it, now or once loaded: "12abc" is no trade at 12.
        Refuse(line);
        return;
    }
    for (Watch& watch : it->second)
        HandleLevel1(watch, kind, f, line);
}

void CChartRequestManagerThread::HandleLevel1(Watch& watch, char kind, const std::vector<std::string_view>& f,
                                              std::string_view line)
{
    CChartHistRequest& r = *watch.record;
    std::lock_guard guard(r.m_lock);
    if (r.m_watchTicket != watch.ticket)
        return; // removed since; its command is on its way
    if (kind == 'F') {
        const bool exchange = r.GetUseExchangeFormat();
        const size_t n = exchange ? 39 : 40;
        if (f.size() <= n || f[n].empty()) {
            ++m_skippedLevel1;
            return;
        }
        r.SetPriceFormatCode(Strtol(f[n]) + (exchange ? 0 : 10));
        return;
    }
    if (!r.IsComplete()) {
        watch.pending.assign(line);
        return;
    }
    if (!r.OpenEndedLocked())
        return;
    if (f.size() <= size_t(TUF::MessageContents)) {
        ++m_skippedLevel1;
        return;
    }
    switch (r.GroupLocked()) {
    case HistoryGroup::Ticks:
        if (kind == 'Q')
            LiveTick(r, f);
        break;
    case HistoryGroup::Intervals:
        if (kind == 'Q')
            LiveInterval(r, f);
        break;
    case HistoryGroup::Days:
        if ((kind == 'Q' || kind == 'P') && (r.m_requestType == kHDX || r.m_requestType == kHDT))
            LiveDaily(r, kind, f);
        break;
    case HistoryGroup::None: break;
    }
}

void CChartRequestManagerThread::LiveTick(CChartHistRequest& r, const std::vector<std::string_view>& f)
{
    const std::string_view contents = f[TUF::MessageContents];
    if (!IsTrade(contents, r.GetEnableExtendedTrades()))
        return;
    sHIST_ROW row;
    int h, mi, s, us;
    if (!ParseTradeTime(f[TUF::TradeTime], h, mi, s, us)) {
        ++m_skippedLevel1;
        return;
    }
    // A date that does not read is the session's day: the trade is kept.
    const OleDateTime day = LiveTradeDay(f[TUF::TradeDate]);
    row.timeStamp.dateTime = OleDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), h, mi, s);
    if (!row.timeStamp.dateTime.IsValid()) {
        ++m_skippedLevel1;
        return;
    }
    row.timeStamp.microseconds = us;
    row.last = Strtod(f[TUF::TradePrice]);
    row.size = ReadFeedInt64(f[TUF::TradeSize]);
    row.totalVolume = ReadFeedInt64(f[TUF::TotalVolume]);
    row.bid = Strtod(f[TUF::Bid]);
    row.ask = Strtod(f[TUF::Ask]);
    row.tickId = int(Strtoul(f[TUF::TickId]));
    row.bidSize = int(Strtoul(f[TUF::BidSize]));
    row.askSize = int(Strtoul(f[TUF::AskSize]));
    row.basis.assign(contents);
    r.AppendRowLocked(row);
}

void CChartRequestManagerThread::LiveInterval(CChartHistRequest& r, const std::vector<std::string_view>& f)
{
    if (!IsTrade(f[TUF::MessageContents], r.GetEnableExtendedTrades()))
        return;
    const int interval = r.m_params.interval;
    if (interval <= 0)
        return;
    int year, month, day, hour, minute, second, micros;
    if (!ParseTradeTime(f[TUF::TradeTime], hour, minute, second, micros) || hour > 23 || minute > 59
        || second > 59) {
        ++m_skippedLevel1;
        return;
    }
    const int readKey = ParseTradeDate(f[TUF::TradeDate], year, month, day) ? DateKey(year, month, day) : -1;
    if (readKey < 0 || readKey != m_tradeKey) {
        // Trades come in runs of one day: a date is checked once. One that
        // does not read is the session's day, asked each time.
        m_tradeDay = LiveTradeDay(f[TUF::TradeDate]);
        m_tradeKey = readKey >= 0 && DateKey(m_tradeDay) == readKey ? readKey : -1;
    }
    const OleDateTime& tradeDay = m_tradeDay;
    year = tradeDay.GetYear();
    month = tradeDay.GetMonth();
    day = tradeDay.GetDay();
    const int tradeKey = DateKey(tradeDay);
    const size_t rows = r.RowsLocked();
    sHIST_ROW last;
    const bool hasLast = rows > 0 && r.HoldsLocked(rows - 1) && r.m_time[rows - 1].dateTime.IsValid();
    if (hasLast)
        r.ReadRowLocked(rows - 1, last);
    const double price = Strtod(f[TUF::TradePrice]);
    const int64_t size = ReadFeedInt64(f[TUF::TradeSize]);
    // The day's volume passes 2^32 on busy symbols: all 64 bits.
    const int64_t volume = ReadFeedInt64(f[TUF::TotalVolume]);
    const int tradeSeconds = hour * 3600 + minute * 60 + second;
    auto update = [&] {
        last.high = std::max(last.high, price);
        last.low = std::min(last.low, price);
        last.close = price;
        last.size += size;
        last.totalVolume = volume;
        r.WriteRowLocked(rows - 1, last);
    };
    if (hasLast) {
        const double stamp = last.timeStamp.dateTime.GetDayNumber();
        if (stamp != m_barStamp) {
            m_barStamp = stamp;
            m_barKey = DateKey(last.timeStamp.dateTime);
            m_barSeconds = SecondsOf(last.timeStamp.dateTime);
        }
        // Bars are stamped with the end of their interval: a trade at the
        // last bar's stamp opens the next one.
        const bool opens = tradeKey > m_barKey || (tradeKey == m_barKey && tradeSeconds >= m_barSeconds);
        if (!opens) {
            update();
            return;
        }
    }
    const int64_t end = int64_t(interval) * (tradeSeconds / interval + 1);
    sHIST_ROW bar;
    if (end >= 86400) {
        // Midnight is 00:00:00 of the next day, after every bar of this one.
        bar.timeStamp.dateTime = tradeDay + OleDateTimeSpan(1, 0, 0, 0);
        if (hasLast && last.timeStamp.dateTime == bar.timeStamp.dateTime) {
            update();
            return;
        }
    } else {
        bar.timeStamp.dateTime = OleDateTime(year, month, day, int(end / 3600), int(end % 3600 / 60), int(end % 60));
    }
    bar.open = bar.high = bar.low = bar.close = price;
    bar.size = size;
    bar.totalVolume = volume;
    r.AppendRowLocked(bar);
}

void CChartRequestManagerThread::LiveDaily(CChartHistRequest& r, char kind, const std::vector<std::string_view>& f)
{
    const size_t rows = r.RowsLocked();
    if (rows == 0 || !r.HoldsLocked(rows - 1))
        return;
    OleDateTime tradeDay;
    if (!ParseTradeDay(f[TUF::TradeDate], tradeDay)) {
        // A summary without a date names no day; a trade's day is the session's.
        if (kind == 'P')
            return;
        tradeDay = LiveTradeDay(std::string_view());
    }
    const std::string_view contents = f[TUF::MessageContents];
    if (!IsTrade(contents, r.GetEnableExtendedTrades()))
        return;
    sHIST_ROW bar;
    r.ReadRowLocked(rows - 1, bar);
    const bool later = bar.timeStamp.dateTime.IsValid() && tradeDay > bar.timeStamp.dateTime;
    if (kind == 'P' && !later)
        return;
    FoldDailyTrade(bar, contents, f);
    if (later) {
        bar.timeStamp = {tradeDay, 0};
        r.AppendRowLocked(bar);
    } else {
        r.WriteRowLocked(rows - 1, bar);
    }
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

} // namespace halv::chart
