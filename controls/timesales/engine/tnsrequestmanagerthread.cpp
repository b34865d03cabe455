#include "controls/timesales/engine/tnsrequestmanagerthread.h"

#include "controls/timesales/engine/tnsconstants.h"
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnslog.h"
#include "controls/timesales/engine/tnsstoreregistry.h"
#include "controls/history/historyprotocol.h"
#include "controls/history/historystampreader.h"
#include "controls/history/tradeupdatefields.h"

#include "platform/leadingnumber.h"
#include "feedwire/feedsymbol.h"
#include "feedwire/feedvalue.h"

#include <algorithm>
#include <utility>
#include <cstring>

namespace halv::timesales {

using namespace timesales;
namespace TUF = TradeUpdateField;

namespace {

// A count field already checked; empty reads as 0.
int64_t CountOf(std::string_view text)
{
    int64_t value = 0;
    ReadsAsFeedCount(text, kMaxFeedCount, &value);
    return value;
}

// The checked fields of a split history or update line that hold no value a
// market gives: bit n for field n. Each is refused alone; the rest of the
// row stands.
template <size_t P, size_t C>
uint32_t RefusedFields(const std::vector<std::string_view>& f, const int (&prices)[P], const int (&counts)[C])
{
    uint32_t refused = 0;
    for (const int n : prices)
        if (size_t(n) < f.size() && !PriceField(f[size_t(n)]))
            refused |= 1u << n;
    for (const int n : counts)
        if (size_t(n) < f.size() && !CountField(f[size_t(n)]))
            refused |= 1u << n;
    return refused;
}

bool Refused(uint32_t refused, int n) { return (refused >> n) & 1u; }

// A refused value shows as an empty cell.
double PriceOr(uint32_t refused, int n, std::string_view text)
{
    return Refused(refused, n) ? kNoTradePrice : Strtod(text);
}

int64_t CountOr(uint32_t refused, int n, std::string_view text)
{
    return Refused(refused, n) ? kNoTradeCount : CountOf(text);
}

bool FeedStamp(const sTIME_W_MICROSECONDS& stamp)
{
    return stamp.dateTime.IsValid() && IsFeedYear(stamp.dateTime.GetYear());
}

} // namespace

CTNSRequestManagerThread::CTNSRequestManagerThread(QObject* parent)
    : CFeedRequestThread(kClientNameLine, lcTimeSales, parent), m_reask(lcTimeSales), m_trades(lcTimeSales)
{
    // Counted from here, not from the thread's start: a window that hands
    // its store over meanwhile leaves it to this thread.
    CTNSStoreRegistry::Instance().AddThread(this);
}

CTNSRequestManagerThread::~CTNSRequestManagerThread()
{
    EndThread();
    EndInRegistry();
    if (LookupPort())
        m_feedNames.SetLookupPort(0);
}

void CTNSRequestManagerThread::EndInRegistry()
{
    // Stores whose windows left while their requests ran end with the thread.
    if (std::exchange(m_counted, false))
        CTNSStoreRegistry::Instance().RemoveThread(this);
}

void CTNSRequestManagerThread::SetNameSource(CTNSNameSource* names)
{
    m_names = names ? names : &m_feedNames;
}

void CTNSRequestManagerThread::SetPorts(unsigned short level1, unsigned short lookup)
{
    CFeedRequestThread::SetPorts(level1, lookup);
    // The names come from the same feed as the history.
    m_feedNames.SetLookupPort(lookup);
}

int CTNSRequestManagerThread::exitInstance(int exitCode)
{
    const int code = CFeedRequestThread::exitInstance(exitCode);
    EndInRegistry();
    return code;
}

void CTNSRequestManagerThread::LinkUp(Link link)
{
    if (link == Link::History)
        m_names->Retry();
    if (!m_historyDown && LinksConnected())
        m_linkState.SetLive();
}

void CTNSRequestManagerThread::LinkDown(Link link, int)
{
    if (link == Link::History)
        m_historyDown = true;
    m_linkState.SetDown();
}

void CTNSRequestManagerThread::LinkQuiet(Link, int seconds)
{
    m_linkState.SetQuiet(seconds);
}

int CTNSRequestManagerThread::WatchCount(const std::string& symbol) const
{
    std::lock_guard guard(m_mapLock);
    auto it = m_symbols.find(symbol);
    return it == m_symbols.end() ? 0 : int(it->second.size());
}

void CTNSRequestManagerThread::SendHistoryRequest(CTNSDataStore* store)
{
    if (!store)
        return;
    const HistoryRequestParams params = store->GetRequestParams();
    if (GroupOfType(params.type) == HistoryGroup::None)
        return;
    if (!IsSafeFeedSymbol(params.symbol)) {
        qCWarning(lcTimeSales) << "history request refused for an unsafe symbol";
        return;
    }
    store->SetComplete(false);
    store->SetFeedError({});
    store->SetHistoryGap(false);
    // A new reply: names that could not be fetched for the last may be tried once more.
    m_names->Retry();
    Ask(store, params);
}

uint64_t CTNSRequestManagerThread::Ask(CTNSDataStore* store, const HistoryRequestParams& params)
{
    const uint64_t number = CTNSStoreRegistry::Instance().Register(store, this);
    std::string text(kSetProtocolLine);
    text += FormatHistoryRequest(params, number);
    QueueWrite(Link::History, std::move(text));
    return number;
}

void CTNSRequestManagerThread::AddRequest(CTNSDataStore* store)
{
    if (!store)
        return;
    const std::string symbol = store->GetSymbol();
    if (!Watchable(symbol))
        return;
    {
        std::lock_guard guard(m_mapLock);
        Watch& watch = m_symbols[symbol].emplace_back(Watch{store, {}});
        watch.seam.SetLimit(m_seamLimit.load());
        // A new watch: it may begin after the history it goes with was made.
        watch.seam.Gap().Arm(watch.seam.Limit());
    }
    QueueWrite(Link::Level1, "w" + symbol + "\r\n");
}

void CTNSRequestManagerThread::RemoveRequest(CTNSDataStore* store)
{
    if (!store)
        return;
    std::vector<std::string> unwatched;
    {
        std::lock_guard guard(m_mapLock);
        // Wherever it is watched: its symbol may have changed since.
        for (auto it = m_symbols.begin(); it != m_symbols.end();) {
            auto& list = it->second;
            auto entry = std::find_if(list.begin(), list.end(), [store](const Watch& w) { return w.store == store; });
            const bool found = entry != list.end();
            if (found)
                list.erase(entry);
            if (found && list.empty()) {
                unwatched.push_back(it->first);
                it = m_symbols.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const std::string& symbol : unwatched)
        QueueWrite(Link::Level1, "r" + symbol + "\r\n");
}

QString CTNSRequestManagerThread::GetColumnTitle(const CTNSDataStore* store, int displayedColumn) const
{
    return GetStoreColumnTitle(store, displayedColumn);
}

QString GetStoreColumnTitle(const CTNSDataStore* store, int displayedColumn)
{
    return store ? store->GetColumnTitle(displayedColumn) : QString();
}

void CTNSRequestManagerThread::MarketName(std::string_view idText, std::string& name)
{
    name.assign(m_names->MarketName(Strtol(idText)));
}

void CTNSRequestManagerThread::MarketName(int id, std::string& name)
{
    // A refused number names no market.
    if (id < 0)
        name.clear();
    else
        name.assign(m_names->MarketName(id));
}

void CTNSRequestManagerThread::ConditionNames(std::string_view hexText, std::string& names)
{
    std::array<uint8_t, 4> codes{};
    const int count = ParseConditionCodes(hexText, codes);
    uint32_t key = 0;
    for (int i = 0; i < count; ++i)
        key |= uint32_t(codes[size_t(i)]) << (8 * i);
    if (key != 0 && key == m_lastConditionCodes) {
        names = m_lastConditionNames;
        return;
    }
    names.clear();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            names += '/';
        names += m_names->ConditionName(codes[size_t(i)]);
    }
    // Names of a table not fetched yet are empty: those are asked again.
    if (names.size() > size_t(count > 0 ? count - 1 : 0)) {
        m_lastConditionCodes = key;
        m_lastConditionNames = names;
    }
}

void CTNSRequestManagerThread::OnHistoryLine(const char* text)
{
    if (!text)
        return;
    const std::string_view line(text);
    if (line.empty() || line[0] == 'E' || line[0] == 'S')
        return;
    CTNSStoreRegistry& registry = CTNSStoreRegistry::Instance();
    // Held across the whole line: the window cannot free the store meanwhile.
    std::lock_guard registryGuard(registry.Lock());
    HistoryId id;
    if (!ParseHistoryId(line.substr(0, line.find(',')), id)) {
        ++m_skippedHistory;
        return;
    }
    CTNSDataStore* store = registry.Find(id.number);
    if (!store) {
        ++m_skippedHistory;
        return;
    }
    if (!store->IsOwned()) {
        if (line.find(kEndMessage) != std::string_view::npos)
            registry.Free(store);
        return;
    }
    std::vector<std::string_view>& f = m_historyFields;
    SplitHistoryFields(line, f);
    switch (ClassifyHistoryLine(line, FieldAt(f, 1))) {
    case HistoryLineKind::End: {
        const HistoryMarks::Ended ended = m_marks.End(id.number);
        m_marks.Prune([&registry](uint64_t number) { return registry.Find(number) != nullptr; });
        EndHistory(store, ended);
        return;
    }
    case HistoryLineKind::Notice:
        // No row, but the request's owner hears why its data will not come.
        if (FieldAt(f, 1) == "E" && f.size() > 2) {
            qCInfo(lcTimeSales) << "the feed refused a history request:" << std::string(f[2]).c_str();
            store->SetFeedError(std::string(f[2]));
        }
        return;
    case HistoryLineKind::Ignored: return;
    case HistoryLineKind::Data: break;
    }
    const HistoryGroup group = GroupOfType(id.type);
    if (f.size() < (group == HistoryGroup::Ticks ? 11u : 8u)) {
        ++m_skippedHistory;
        return;
    }
    TNS_TRADE_RECORD& r = m_historyRow; // reused: its texts keep their room
    if (!m_stamps.ReadRowStamp(f[1], group, r.timeStamp)) {
        ++m_skippedHistory;
        return;
    }
    if (!FeedStamp(r.timeStamp)) {
        Refuse(store->GetRequestParams().symbol);
        return;
    }
    if (!m_marks.Row(id.number, group, f, r.timeStamp))
        return; // shown with the reply before, which was asked again
    // Ticks: price, size, volume, bid, ask, tick id; bars: high, low, open,
    // close, volume, and the period volume or open interest.
    static constexpr int kTickPrices[] = {2, 5, 6}, kTickCounts[] = {3, 4, 7};
    static constexpr int kBarPrices[] = {2, 3, 4, 5}, kBarCounts[] = {6, 7};
    const uint32_t refused = group == HistoryGroup::Ticks ? RefusedFields(f, kTickPrices, kTickCounts)
                                                          : RefusedFields(f, kBarPrices, kBarCounts);
    if (refused)
        Refuse(store->GetRequestParams().symbol);
    if (group == HistoryGroup::Ticks) {
        const char basis = f[8].empty() ? '\0' : f[8][0];
        if (basis != 'C' && basis != 'S' && basis != 'E' && basis != 'O')
            return;
        r.info.assign(1, basis);
        r.price = PriceOr(refused, 2, f[2]);
        r.size = CountOr(refused, 3, f[3]);
        r.totalVolume = CountOr(refused, 4, f[4]);
        r.bid = PriceOr(refused, 5, f[5]);
        r.ask = PriceOr(refused, 6, f[6]);
        r.tickId = Refused(refused, 7) ? kNoTickId : uint64_t(CountOf(f[7]));
        r.bidSize = r.askSize = 0;
        // Names first: a table's lock is never taken under a store's.
        MarketName(f[9], r.marketCenter);
        ConditionNames(f[10], r.tradeConditions);
    } else {
        r.info.clear();
        r.high = PriceOr(refused, 2, f[2]);
        r.low = PriceOr(refused, 3, f[3]);
        r.open = PriceOr(refused, 4, f[4]);
        r.close = PriceOr(refused, 5, f[5]);
        r.totalVolume = CountOr(refused, 6, f[6]);
        r.size = group == HistoryGroup::Intervals ? CountOr(refused, 7, f[7]) : 0;
        r.openInterest = group == HistoryGroup::Days ? CountOr(refused, 7, f[7]) : 0;
    }
    // A reply asked again: its first new bar may be the last one grown.
    store->AppendHistoryRow(r, f[2], group != HistoryGroup::Ticks && m_marks.Again(id.number));
}

struct CTNSRequestManagerThread::LiveTarget {
    using Bar = TNS_TRADE_RECORD;
    // A refused count shows as an empty cell; a settle counts in a day.
    static constexpr int64_t kNoCount = kNoTradeCount;
    static constexpr bool kSettlesCountDaily = true;

    CTNSRequestManagerThread& thread;
    CTNSDataStore& store;
    HistorySeam* seam; // where a line waits while the history loads
    std::string_view line;
    bool symbol;       // the line is of the store's symbol: no other enters its rows
    int lastIndex = -1;

    bool ExchangeFormat() const { return store.GetExchangeFormat(); }
    void SetDisplayCode(int code)
    {
        if (symbol)
            store.SetPriceDisplayCode(code);
    }
    bool TakesLive() { return symbol && store.IsOwned() && store.IsOpenEnded() && store.IsComplete(); }
    // A line that comes while the history loads waits for its end.
    HistorySeam* Seam()
    {
        return symbol && store.IsOwned() && store.IsOpenEnded() && !store.IsComplete() ? seam : nullptr;
    }
    const HistoryMark* Mark() const { return seam ? &seam->Mark() : nullptr; }
    HistoryGap* Gap() { return seam ? &seam->Gap() : nullptr; }
    bool Refill(uint64_t missing) { return seam && thread.Refill(&store, *seam, missing); }
    const HistorySeam* Loaded() const { return seam; }
    std::string_view Line() const { return line; }
    bool ShowsTick(const LiveTrade& t) const { return CTNSRequestManagerThread::ShowsTick(store, t); }
    HistoryGroup Group() const { return GroupOfType(store.GetRequestType()); }
    int RequestType() const { return store.GetRequestType(); }
    bool ExtendedTrades() const { return store.GetExtendedTrades(); }
    int Interval() const { return store.GetInterval(); }
    bool LastBar(Bar& bar)
    {
        lastIndex = store.GetLastIndex();
        if (lastIndex < 0)
            return false;
        store.GetRow(lastIndex, bar);
        return true;
    }
    void SetLastBar(const Bar& bar) { store.SetRow(lastIndex, bar); }
    void AppendBar(const Bar& bar) { store.AppendRow(bar); }
    void Tick(const LiveTrade& t) { thread.LiveTick(&store, t); }
    void Skip() { ++thread.m_skippedLevel1; }
};

void CTNSRequestManagerThread::OnLevel1Line(const char* text)
{
    if (!text || !*text)
        return;
    const std::string_view line(text);
    const char kind = line[0];
    if (kind == 'T') {
        m_marketState.ReportFeedTime(line);
        return;
    }
    const std::string_view symbol = Level1Symbol(line);
    // Before the map's: a gap at a seam asks the history again.
    std::lock_guard registryGuard(CTNSStoreRegistry::Instance().Lock());
    std::lock_guard guard(m_mapLock);
    auto it = m_symbols.find(std::string(symbol));
    if (it == m_symbols.end()) {
        UnwatchUnwanted(kind, symbol);
        return;
    }
    std::vector<std::string_view>& f = m_level1Fields;
    SplitHistoryFields(line, f);
    const bool traded = (kind == 'Q' || kind == 'P') && m_trades.Read(f, m_trade);
    if (traded && m_trade.refused) {
        // Once a line, for all its stores.
        ++m_refusedRows;
        m_trades.Report(m_trade);
    }
    for (Watch& watch : it->second) {
        LiveTarget target{*this, *watch.store, &watch.seam, line, watch.store->HasSymbol(symbol)};
        m_dispatch.Dispatch(target, kind, f, traded ? &m_trade : nullptr);
    }
}

bool CTNSRequestManagerThread::ShowsTick(const CTNSDataStore& store, const LiveTrade& t)
{
    if (t.Holds('C') || t.Holds('S'))
        return true;
    if (store.GetExtendedTrades() && (t.Holds('E') || t.Holds('O')))
        return true;
    return store.GetQuoteUpdates() && (t.Holds('b') || t.Holds('a'));
}

void CTNSRequestManagerThread::LiveTick(CTNSDataStore* store, const LiveTrade& t)
{
    const bool trade = t.IsPrint();
    // A refused value, the price or the time too, shows as an empty cell,
    // as in a history row: a trade whose time does not read is still a
    // trade of its day.
    TNS_TRADE_RECORD r;
    r.timeStamp.dateTime = t.Timed() ? t.Stamp() : t.day;
    r.timeStamp.microseconds = t.Timed() ? t.microseconds : kNoTradeTime;
    if (!FeedStamp(r.timeStamp)) {
        ++m_skippedLevel1;
        return;
    }
    const auto count = [&t](int n, int64_t value) { return t.Refused(n) ? kNoTradeCount : value; };
    const auto price = [&t](int n, double value) { return t.Refused(n) ? kNoTradePrice : value; };
    r.info.assign(t.contents);
    if (trade) {
        r.price = t.Priced() ? t.price : kNoTradePrice;
        r.size = count(TUF::TradeSize, t.size);
        MarketName(t.tradeMarketCenter, r.marketCenter);
        ConditionNames(t.conditions, r.tradeConditions);
    } else {
        std::string askCenter;
        MarketName(t.bidMarketCenter, r.marketCenter);
        MarketName(t.askMarketCenter, askCenter);
        r.marketCenter += '/';
        r.marketCenter += askCenter;
        const bool bid = t.Holds('b');
        const bool ask = t.Holds('a');
        r.tradeConditions = bid && ask ? "BID/ASK" : bid ? "BID" : ask ? "ASK" : "";
    }
    r.totalVolume = count(TUF::TotalVolume, t.totalVolume);
    r.bid = price(TUF::Bid, t.bid);
    r.ask = price(TUF::Ask, t.ask);
    r.tickId = t.Refused(TUF::TickId) ? kNoTickId : uint64_t(t.tickId);
    r.bidSize = count(TUF::BidSize, t.bidSize);
    r.askSize = count(TUF::AskSize, t.askSize);
    store->AppendRow(r);
}

void CTNSRequestManagerThread::Refuse(const std::string& symbol)
{
    // The first and then one in 4,096: a feed of nothing else cannot flood
    // the log.
    if (m_refusedRows.fetch_add(1) % 4096 == 0)
        qCWarning(lcTimeSales, "refused a value of %s no market gives (text not wholly a number, NaN, infinity, a "
                               "price past 1e9, a count below zero or past 2^63-1, a day before 1900): it reads as "
                               "empty, or its row is refused for its day (%llu refused so far)",
                  symbol.c_str(), static_cast<unsigned long long>(m_refusedRows.load()));
}

bool CTNSRequestManagerThread::Refill(CTNSDataStore* store, HistorySeam& seam, uint64_t missing)
{
    // A request the window dropped is its own to start again.
    if (!CTNSStoreRegistry::Instance().Registered(store))
        return false;
    const auto ask = [this, store](const HistoryRequestParams& params) { return Ask(store, params); };
    if (!m_reask.AfterGap({&seam}, store->GetRequestParams(), seam.Gap().Shown(), missing, m_marks, ask))
        return false;
    store->SetComplete(false);
    return true;
}

void CTNSRequestManagerThread::EndHistory(CTNSDataStore* store, const HistoryMarks::Ended& ended)
{
    const std::string symbol = store->GetSymbol();
    std::lock_guard guard(m_mapLock);
    auto it = m_symbols.find(symbol);
    std::vector<Watch*> watches;
    std::vector<HistorySeam*> seams;
    if (it != m_symbols.end())
        for (Watch& watch : it->second)
            if (watch.store == store) {
                watches.push_back(&watch);
                seams.push_back(&watch.seam);
            }
    const auto ask = [this, store](const HistoryRequestParams& params) { return Ask(store, params); };
    const HistoryRequestParams params = store->GetRequestParams();
    if (m_reask.AtEnd(seams, params, ended, m_marks, ask))
        return;
    if (ended.reach && ended.reach->gap)
        store->SetHistoryGap(true);
    store->SetComplete(true);
    for (Watch* watch : watches)
        watch->seam.SetMark(ended.mark);
    std::vector<std::string_view>& f = m_level1Fields;
    for (Watch* watch : watches)
        for (const std::string& line : watch->seam.Take()) {
            SplitHistoryFields(line, f);
            const char kind = line[0];
            // Refused values were counted and said when the line came.
            const bool traded = (kind == 'Q' || kind == 'P') && m_trades.Read(f, m_trade);
            // Held lines are of the store's symbol; one that shows a gap
            // holds the rest again.
            LiveTarget target{*this, *store, &watch->seam, line, true};
            m_dispatch.DispatchHeld(target, kind, f, traded ? &m_trade : nullptr, watch->seam.Mark());
        }
}

} // namespace halv::timesales
