/*
 * Keeps the rows of one history reply in separate columns and serves them as single values, whole
 * rows, bars and sums. The request type picks the group of columns in use; an appended row must
 * pass the filter and the sanity check, then makes room under the row limit before its values are
 * pushed. Public methods take m_lock once and pass the work to the Locked ones, which expect it
 * held. The columns, their two running sums, the dropped count and the change count move together
 * under that lock, so code that touches one must keep the others in step.
 */
#include "controls/chart/engine/charthistrequest.h"

#include "controls/chart/engine/chartlog.h"
#include "feedwire/feedvalue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace halv::chart {

namespace {

// Columns grow in blocks of their own and never move what they hold, so a
// long reply is not copied over and over.
template <typename T>
void Push(std::deque<T>& column, const T& value)
{
    column.push_back(value);
}

template <typename T>
void Drop(std::deque<T>& column)
{
    // Swapping with an empty temporary gives the memory back, which clear() alone need not do.
    std::deque<T>().swap(column);
}

template <typename T>
void EraseAt(std::deque<T>& column, size_t i)
{
    // Columns the group does not use are empty, so an index past the end is skipped and one loop
    // can run over all columns.
    if (column.size() > i)
        column.erase(column.begin() + std::ptrdiff_t(i));
}

template <typename T>
void PopOldest(std::deque<T>& column)
{
    // Calling pop_front on an empty deque is undefined, and the columns of the other groups are
    // usually empty.
    if (!column.empty())
        column.pop_front();
}

bool CountRequest(int type)
{
    // The types for which RowLimitLocked reads maxDatapoints as the number of rows to keep.
    return type == kHTX || type == kHIX || type == kHDX || type == kHWX || type == kHMX;
}

// Atomic, so that records can be made and freed on different threads.
std::atomic<int> g_alive{0};

} // namespace

CChartHistRequest::CChartHistRequest() { ++g_alive; }

CChartHistRequest::~CChartHistRequest() { --g_alive; }

int CChartHistRequest::Alive() { return g_alive.load(); }


void CChartHistRequest::SetRequestType(int type)
{
    std::lock_guard guard(m_lock);
    // Rows already held stay in the columns of the former type until ResetData, so HoldsLocked has
    // to check every column it relies on.
    m_requestType = type;
}

void CChartHistRequest::SetOwnerWindow(WindowHandle* owner)
{
    std::lock_guard guard(m_lock);
    m_owner = owner;
}

int CChartHistRequest::GetRequestType() const
{
    std::lock_guard guard(m_lock);
    return m_requestType;
}

WindowHandle* CChartHistRequest::GetOwnerWindow() const
{
    std::lock_guard guard(m_lock);
    return m_owner;
}

HistoryRequestParams CChartHistRequest::GetRequestParams() const
{
    std::lock_guard guard(m_lock);
    // Parameters and type are copied under one lock, so the caller never gets a type from one
    // request with the dates of another.
    HistoryRequestParams p = ParamsLocked();
    p.type = m_requestType;
    return p;
}

bool CChartHistRequest::IsOpenEnded() const
{
    std::lock_guard guard(m_lock);
    return OpenEndedLocked();
}

bool CChartHistRequest::OpenEndedLocked() const
{
    // The chart's days request of intervals also runs open without a daily filter.
    if (m_requestType == kHID && m_params.beginFilterTime.empty() && m_params.endFilterTime.empty())
        return true;
    // An interval request that does have a daily filter is judged here too, by the shared rule.
    return IsOpenEndedRequest(m_requestType, m_params);
}

// Empties the record for a new reply. Row numbers start at 0 again, but m_changes goes on rising,
// so a reader comparing counts sees the refill. The complete flag and the refused count are left
// alone; while complete stays set, RowLimitLocked allows the larger live limit.
void CChartHistRequest::ResetData()
{
    std::lock_guard guard(m_lock);
    Drop(m_time);
    for (auto* column : {&m_open, &m_high, &m_low, &m_close, &m_last, &m_bid, &m_ask})
        Drop(*column);
    for (auto* column : {&m_bidSize, &m_askSize, &m_openInterest, &m_tickId})
        Drop(*column);
    for (auto* column : {&m_size, &m_totalVolume})
        Drop(*column);
    // The sums must fall to zero with their columns, since later appends only add to them.
    m_sizeSum = m_totalVolumeSum = 0;
    Drop(m_basis);
    Drop(m_text);
    m_dropped.store(0);
    ++m_changes;
}

bool CChartHistRequest::PassesFilter(const sHIST_ROW& row) const
{
    std::lock_guard guard(m_lock);
    return PassesFilterLocked(row);
}

bool CChartHistRequest::PassesFilterLocked(const sHIST_ROW& row) const
{
    // Text against text, as the bounds are typed; an empty bound passes.
    const bool dates = !m_params.beginDate.empty() || !m_params.endDate.empty();
    const bool times = !m_params.beginTime.empty() || !m_params.beginFilterTime.empty() || !m_params.endTime.empty()
                       || !m_params.endFilterTime.empty();
    if (!dates && !times)
        return true;
    const OleDateTime& t = row.timeStamp.dateTime;
    char text[16];
    if (dates) {
        // Zero-padded text of fixed width sorts as the dates do, so bounds must be typed the same
        // way. 5 March 2024 gives "20240305", which passes a begin date of "20240301"; a row on
        // the bound itself passes as well.
        std::snprintf(text, sizeof text, "%04d%02d%02d", t.GetYear(), t.GetMonth(), t.GetDay());
        if ((!m_params.beginDate.empty() && m_params.beginDate.compare(text) > 0)
            || (!m_params.endDate.empty() && m_params.endDate.compare(text) < 0))
            return false;
    }
    if (times) {
        // Both begin times and both end times apply, so the tighter one decides. With begins of
        // "093000" and "100000", a row at 09:45:00 gives "094500": it passes the first and fails
        // the second.
        std::snprintf(text, sizeof text, "%02d%02d%02d", t.GetHour(), t.GetMinute(), t.GetSecond());
        for (const std::string* begin : {&m_params.beginTime, &m_params.beginFilterTime})
            if (!begin->empty() && begin->compare(text) > 0)
                return false;
        for (const std::string* end : {&m_params.endTime, &m_params.endFilterTime})
            if (!end->empty() && end->compare(text) < 0)
                return false;
    }
    return true;
}

bool CChartHistRequest::AppendRow(const sHIST_ROW& row)
{
    std::lock_guard guard(m_lock);
    return AppendRowLocked(row);
}

bool CChartHistRequest::SaneLocked(const sHIST_ROW& row) const
{
    // Day 0 of the date type (1899-12-30) is what a stamp of zeros reads as.
    const OleDateTime& t = row.timeStamp.dateTime;
    if (!t.IsValid())
        return false;
    // The year is worked out only when the stamp differs from the last one accepted. The starting
    // value is NaN, which equals nothing, so the first row is always checked.
    if (t.GetDayNumber() != m_saneStamp) {
        if (t.GetYear() < 1900)
            return false;
        m_saneStamp = t.GetDayNumber();
    }
    switch (GroupLocked()) {
    // Only prices the group stores are tested; sizes and volumes are taken as they come.
    case HistoryGroup::Ticks: return IsFeedPrice(row.last) && IsFeedPrice(row.bid) && IsFeedPrice(row.ask);
    case HistoryGroup::Intervals:
    case HistoryGroup::Days:
        return IsFeedPrice(row.open) && IsFeedPrice(row.high) && IsFeedPrice(row.low) && IsFeedPrice(row.close);
    case HistoryGroup::None: return false;
    }
    return false;
}

// A count request for 500 rows keeps 500 until it is complete, then the larger of 500 and
// kLiveRowLimit. Other types count as 0 asked and get kLiveRowLimit from the start.
size_t CChartHistRequest::RowLimitLocked() const
{
    // A number from the settings: never past what the request page takes.
    const size_t asked = CountRequest(m_requestType) && m_params.maxDatapoints > 0
                             ? size_t(std::min(m_params.maxDatapoints, history::kMaxDatapoints))
                             : 0;
    if (asked > 0 && !IsComplete())
        return asked;
    return std::max(asked, kLiveRowLimit);
}

void CChartHistRequest::DropOldestLocked()
{
    // The front values are taken off the sums first, because the pops below lose them.
    if (!m_size.empty())
        m_sizeSum -= m_size.front();
    if (!m_totalVolume.empty())
        m_totalVolumeSum -= m_totalVolume.front();
    PopOldest(m_time);
    for (auto* column : {&m_open, &m_high, &m_low, &m_close, &m_last, &m_bid, &m_ask})
        PopOldest(*column);
    for (auto* column : {&m_bidSize, &m_askSize, &m_openInterest, &m_tickId})
        PopOldest(*column);
    for (auto* column : {&m_size, &m_totalVolume})
        PopOldest(*column);
    PopOldest(m_basis);
    PopOldest(m_text);
    // Each remaining row moves down one index, so raising this by one keeps its number: row 7 at
    // index 7 with none dropped becomes index 6 with one dropped.
    ++m_dropped;
}

bool CChartHistRequest::AppendRowLocked(const sHIST_ROW& row)
{
    const HistoryGroup group = GroupLocked();
    // A row outside the filter is turned away without being counted, unlike one that fails the
    // sanity check below.
    if (group == HistoryGroup::None || !PassesFilterLocked(row))
        return false;
    // Tested before room is made, so a refused row pushes no held row out.
    if (!SaneLocked(row)) {
        RefuseLocked();
        return false;
    }
    // A loop rather than a single drop, because the limit can have shrunk since the last row, for
    // instance when complete is switched off again. Dropping before the push keeps the record
    // within the limit afterwards.
    while (m_time.size() >= RowLimitLocked() && !m_time.empty())
        DropOldestLocked();
    ++m_changes;
    Push(m_time, row.timeStamp);
    switch (group) {
    case HistoryGroup::Ticks:
        Push(m_last, row.last);
        Push(m_size, row.size);
        m_sizeSum += row.size;
        Push(m_bid, row.bid);
        Push(m_bidSize, row.bidSize);
        Push(m_ask, row.ask);
        Push(m_askSize, row.askSize);
        Push(m_totalVolume, row.totalVolume);
        m_totalVolumeSum += row.totalVolume;
        Push(m_tickId, row.tickId);
        // Only the first character is kept; a zero character stands for an empty basis, and
        // ReadRowLocked turns it back.
        Push(m_basis, row.basis.empty() ? '\0' : row.basis[0]);
        // m_basis already counts this row, so the rows before it number one less. If the fifth
        // tick brings the first text, the column grows to 4 empty texts and the push below makes
        // it 5.
        if (!row.text.empty() && m_text.size() + 1 < m_basis.size())
            m_text.resize(m_basis.size() - 1); // the first text: the column is held from now on
        // Once the column is held, empty texts are pushed too, or later texts would slide onto the
        // wrong rows.
        if (!m_text.empty() || !row.text.empty())
            Push(m_text, row.text);
        break;
    case HistoryGroup::Intervals:
        Push(m_open, row.open);
        Push(m_high, row.high);
        Push(m_low, row.low);
        Push(m_close, row.close);
        Push(m_size, row.size);
        Push(m_totalVolume, row.totalVolume);
        m_sizeSum += row.size;
        m_totalVolumeSum += row.totalVolume;
        break;
    case HistoryGroup::Days:
        Push(m_open, row.open);
        Push(m_high, row.high);
        Push(m_low, row.low);
        Push(m_close, row.close);
        // Daily rows keep no size, so only the total-volume sum moves.
        Push(m_totalVolume, row.totalVolume);
        m_totalVolumeSum += row.totalVolume;
        Push(m_openInterest, row.openInterest);
        break;
    case HistoryGroup::None: break;
    }
    return true;
}

bool CChartHistRequest::HoldsLocked(size_t i) const
{
    // A type changed without ResetData leaves the columns uneven: no row
    // read or written past what every column of the group holds.
    if (i >= m_time.size())
        return false;
    switch (GroupLocked()) {
    case HistoryGroup::Ticks:
        // m_text is left out of the test, since it may rightly be empty while the ticks have no
        // text.
        return i < m_last.size() && i < m_size.size() && i < m_bid.size() && i < m_bidSize.size()
               && i < m_ask.size() && i < m_askSize.size() && i < m_totalVolume.size() && i < m_tickId.size()
               && i < m_basis.size();
    case HistoryGroup::Intervals:
        return i < m_open.size() && i < m_high.size() && i < m_low.size() && i < m_close.size()
               && i < m_size.size() && i < m_totalVolume.size();
    case HistoryGroup::Days:
        return i < m_open.size() && i < m_high.size() && i < m_low.size() && i < m_close.size()
               && i < m_totalVolume.size() && i < m_openInterest.size();
    case HistoryGroup::None: return false;
    }
    return false;
}

void CChartHistRequest::RefuseLocked()
{
    // fetch_add returns the count before this row, so only the first refusal is logged while all
    // are counted. ResetData does not clear the count, so a refill does not log again.
    if (m_refusedRows.fetch_add(1) == 0)
        qCInfo(lcChart, "a row of %s with prices or a stamp no market gives was refused", m_params.symbol.c_str());
}

// Replaces a held row in place. The filter is not applied here, and a row that fails the sanity
// check leaves the old values standing.
void CChartHistRequest::WriteRowLocked(size_t i, const sHIST_ROW& r)
{
    if (!HoldsLocked(i))
        return;
    if (!SaneLocked(r)) {
        RefuseLocked();
        return;
    }
    ++m_changes;
    m_time[i] = r.timeStamp;
    const HistoryGroup group = GroupLocked();
    // The sums take new minus old, so this must come before the columns are overwritten: a size of
    // 300 replaced by 450 adds 150. Widening first keeps the difference of two 64-bit values from
    // overflowing.
    if (group == HistoryGroup::Ticks || group == HistoryGroup::Intervals)
        m_sizeSum += __int128(r.size) - m_size[i];
    if (group != HistoryGroup::None)
        m_totalVolumeSum += __int128(r.totalVolume) - m_totalVolume[i];
    switch (group) {
    case HistoryGroup::Ticks:
        m_last[i] = r.last, m_size[i] = r.size, m_bid[i] = r.bid, m_bidSize[i] = r.bidSize;
        m_ask[i] = r.ask, m_askSize[i] = r.askSize, m_totalVolume[i] = r.totalVolume, m_tickId[i] = r.tickId;
        m_basis[i] = r.basis.empty() ? '\0' : r.basis[0];
        // The row exists already, so the text column grows to the full length of m_basis, not to
        // one short of it as on an append.
        if (!r.text.empty() && m_text.size() < m_basis.size())
            m_text.resize(m_basis.size());
        // With no text column held and an empty text to write, there is nothing to store.
        if (i < m_text.size())
            m_text[i] = r.text;
        break;
    case HistoryGroup::Intervals:
        m_open[i] = r.open, m_high[i] = r.high, m_low[i] = r.low, m_close[i] = r.close;
        m_size[i] = r.size, m_totalVolume[i] = r.totalVolume;
        break;
    case HistoryGroup::Days:
        m_open[i] = r.open, m_high[i] = r.high, m_low[i] = r.low, m_close[i] = r.close;
        m_totalVolume[i] = r.totalVolume, m_openInterest[i] = r.openInterest;
        break;
    case HistoryGroup::None: break;
    }
}

bool CChartHistRequest::ReadRowLocked(size_t i, sHIST_ROW& r) const
{
    if (!HoldsLocked(i))
        return false;
    r.timeStamp = m_time[i];
    // Only the fields of the current group are filled; the others keep what the caller's row had.
    switch (GroupLocked()) {
    case HistoryGroup::Ticks:
        r.last = m_last[i], r.size = m_size[i], r.bid = m_bid[i], r.bidSize = m_bidSize[i];
        r.ask = m_ask[i], r.askSize = m_askSize[i], r.totalVolume = m_totalVolume[i], r.tickId = m_tickId[i];
        // A count of 0 or 1 rebuilds the string: a zero character gives an empty basis, any other
        // gives that one character.
        r.basis.assign(m_basis[i] ? 1 : 0, m_basis[i]);
        // Without a text column the field is cleared, so a row object used again does not keep the
        // text of an earlier tick.
        if (i < m_text.size())
            r.text = m_text[i];
        else
            r.text.clear();
        break;
    case HistoryGroup::Intervals:
        r.open = m_open[i], r.high = m_high[i], r.low = m_low[i], r.close = m_close[i];
        r.size = m_size[i], r.totalVolume = m_totalVolume[i];
        break;
    case HistoryGroup::Days:
        r.open = m_open[i], r.high = m_high[i], r.low = m_low[i], r.close = m_close[i];
        r.totalVolume = m_totalVolume[i], r.openInterest = m_openInterest[i];
        break;
    case HistoryGroup::None: break;
    }
    return true;
}

void CChartHistRequest::SetRow(int i, const sHIST_ROW& row)
{
    std::lock_guard guard(m_lock);
    // A negative index must be stopped before the cast, which would make it huge; one past the end
    // is ignored by WriteRowLocked.
    if (i >= 0)
        WriteRowLocked(size_t(i), row);
}

void CChartHistRequest::GetRow(int i, sHIST_ROW& row) const
{
    std::lock_guard guard(m_lock);
    if (m_time.empty())
        return;
    // With 10 rows held, index 12 reads row 9 and index -3 reads row 0.
    ReadRowLocked(size_t(std::clamp(i, 0, int(m_time.size()) - 1)), row);
}

void CChartHistRequest::RemoveRow(int i)
{
    std::lock_guard guard(m_lock);
    if (i >= 0)
        RemoveRowLocked(size_t(i));
}

bool CChartHistRequest::RemoveRowNumbered(int64_t serial, const sTIME_W_MICROSECONDS& stamp)
{
    std::lock_guard guard(m_lock);
    // With 100 rows dropped, number 120 is index 20, while number 90 gives -10 and has left.
    const int64_t i = serial - m_dropped.load();
    if (i < 0 || i >= int64_t(m_time.size()))
        return false;
    // The stamp is compared as well, because RemoveRowLocked closes the gap without raising
    // m_dropped: the rows behind a removed one move down a number, so a number read earlier may
    // now name a neighbour.
    const sTIME_W_MICROSECONDS& held = m_time[size_t(i)];
    if (!(held.dateTime == stamp.dateTime) || held.microseconds != stamp.microseconds)
        return false;
    RemoveRowLocked(size_t(i));
    return true;
}

void CChartHistRequest::RemoveRowLocked(size_t at)
{
    ++m_changes;
    // The values leave the sums while they can still be read; the erasures below shift the later
    // rows into their place.
    if (at < m_size.size())
        m_sizeSum -= m_size[at];
    if (at < m_totalVolume.size())
        m_totalVolumeSum -= m_totalVolume[at];
    EraseAt(m_time, at);
    for (auto* column : {&m_open, &m_high, &m_low, &m_close, &m_last, &m_bid, &m_ask})
        EraseAt(*column, at);
    for (auto* column : {&m_bidSize, &m_askSize, &m_openInterest, &m_tickId})
        EraseAt(*column, at);
    for (auto* column : {&m_size, &m_totalVolume})
        EraseAt(*column, at);
    EraseAt(m_basis, at);
    EraseAt(m_text, at);
}

void CChartHistRequest::GetBar(int i, sHIST_DATA& bar) const
{
    std::lock_guard guard(m_lock);
    if (m_time.empty())
        return;
    const auto at = size_t(std::clamp(i, 0, int(m_time.size()) - 1));
    // Uneven columns leave the caller's bar untouched, its time included.
    if (!HoldsLocked(at))
        return;
    switch (GroupLocked()) {
    case HistoryGroup::Ticks:
        // A tick has one price, so it makes a flat bar with all four prices equal to the last.
        bar.open = bar.high = bar.low = bar.close = m_last[at];
        bar.volume = m_size[at];
        break;
    case HistoryGroup::Intervals:
        bar.open = m_open[at], bar.high = m_high[at], bar.low = m_low[at], bar.close = m_close[at];
        bar.volume = m_size[at];
        break;
    case HistoryGroup::Days:
        // Daily volume is read from the total-volume column by the caller.
        bar.open = m_open[at], bar.high = m_high[at], bar.low = m_low[at], bar.close = m_close[at];
        break;
    case HistoryGroup::None: break;
    }
    bar.dateTime = m_time[at].dateTime;
    bar.microseconds = m_time[at].microseconds;
}

template <typename T>
T CChartHistRequest::ValueAt(const std::deque<T>& column, int i) const
{
    std::lock_guard guard(m_lock);
    // The column's own size decides, so a column the group does not use reads as 0. Callers pass
    // the column by reference without the lock; its contents are looked at only here, under it.
    return i >= 0 && size_t(i) < column.size() ? column[size_t(i)] : T{};
}

sTIME_W_MICROSECONDS CChartHistRequest::GetTime(int i) const
{
    std::lock_guard guard(m_lock);
    if (i >= 0 && size_t(i) < m_time.size())
        return m_time[size_t(i)];
    return {OleDateTime(1980, 1, 1, 12, 0, 0), 0};
}

double CChartHistRequest::GetOpenAt(int i) const { return ValueAt(m_open, i); }
double CChartHistRequest::GetHighAt(int i) const { return ValueAt(m_high, i); }
double CChartHistRequest::GetLowAt(int i) const { return ValueAt(m_low, i); }
double CChartHistRequest::GetCloseAt(int i) const { return ValueAt(m_close, i); }
double CChartHistRequest::GetLastAt(int i) const { return ValueAt(m_last, i); }
int64_t CChartHistRequest::GetSizeAt(int i) const { return ValueAt(m_size, i); }
int64_t CChartHistRequest::GetTotalVolumeAt(int i) const { return ValueAt(m_totalVolume, i); }

double CChartHistRequest::SumOf(int column, int first, int count) const
{
    const auto sum = [first, count](const auto& values, __int128 whole) {
        const int64_t n = int64_t(values.size());
        // Rows outside the record are cut off: first -2 and count 5 over 10 rows gives from 0 and
        // to 3, so rows 0 to 2 are summed.
        const int64_t from = std::clamp<int64_t>(first, 0, n);
        // The sum is made in 64 bits, so a large first plus count cannot overflow an int; a
        // negative count acts as 0.
        const int64_t to = std::clamp<int64_t>(int64_t(first) + std::max(count, 0), from, n);
        // Adds rows a up to but not including b. If rows 100 to 899 of 1000 are asked for, that is
        // over half, so the 200 rows outside them are taken off the kept sum instead of adding
        // 800.
        const auto add = [&values](int64_t a, int64_t b) {
            __int128 s = 0;
            for (auto it = values.begin() + a, end = values.begin() + b; it != end; ++it)
                s += *it;
            return s;
        };
        // The rows asked for, or the kept sum less the rows outside them:
        // whichever is the shorter pass.
        if (to - from > n / 2)
            return double(whole - add(0, from) - add(to, n));
        return double(add(from, to));
    };
    std::lock_guard guard(m_lock);
    // Only the two columns with a kept sum can be asked for; any other gives 0.
    switch (column) {
    case ColSize: return sum(m_size, m_sizeSum);
    case ColTotalVolume: return sum(m_totalVolume, m_totalVolumeSum);
    default: return 0;
    }
}

CChartHistRequest::Extent CChartHistRequest::GetExtent() const
{
    std::lock_guard guard(m_lock);
    return {m_dropped.load(), int(m_time.size()), m_changes};
}

int CChartHistRequest::IndexOfSerial(int64_t serial) const
{
    std::lock_guard guard(m_lock);
    // A number not reached yet gives -1, just as one that has left does.
    const int64_t i = serial - m_dropped.load();
    return i >= 0 && i < int64_t(m_time.size()) ? int(i) : -1;
}

int CChartHistRequest::GetRowCount(int column) const
{
    std::lock_guard guard(m_lock);
    switch (column) {
    case ColTime:
    case ColTimeToo: return int(m_time.size());
    case ColOpen: return int(m_open.size());
    case ColHigh: return int(m_high.size());
    case ColLow: return int(m_low.size());
    case ColClose: return int(m_close.size());
    case ColLast: return int(m_last.size());
    case ColBid: return int(m_bid.size());
    case ColBidSize: return int(m_bidSize.size());
    case ColAsk: return int(m_ask.size());
    case ColAskSize: return int(m_askSize.size());
    case ColOpenInterest: return int(m_openInterest.size());
    case ColSize: return int(m_size.size());
    case ColTotalVolume: return int(m_totalVolume.size());
    case ColTickId: return int(m_tickId.size());
    case ColBasis: return int(m_basis.size());
    // Counted by the basis column, since m_text stays empty until a first text arrives although
    // each tick has a text, if an empty one.
    case ColText: return int(m_basis.size());
    default: return 0;
    }
}

} // namespace halv::chart
