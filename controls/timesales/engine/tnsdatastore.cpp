/*
 * Holds trade rows column by column and turns them into cell text and colours for display. Each
 * row has an entry in m_stamp; the current group (ticks, intervals or days) decides which other
 * columns get an entry at the same index, and the rest stay empty. New rows pass the filter, push
 * out the oldest ones at the row limit and go to the back, while display positions count from the
 * newest row. The rows are guarded by m_lock, which has to be re-entrant because some methods call
 * others that lock it again; names ending in Locked expect it to be held.
 */
#include "controls/timesales/engine/tnsdatastore.h"

#include "controls/timesales/engine/tnsstoreregistry.h"
#include "platform/leadingnumber.h"
#include "outside/corewell/corewell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace halv::timesales {

namespace {

// The position in this table is the column id. The order lists below hold these positions, and the
// Col constants have to agree with them, since ConditionMet switches on what ColumnOfTitle found.
// Filters name columns by these exact texts, so after rewording a title an active filter that uses
// the old one fails every row.
constexpr const char* kTitles[CTNSDataStore::ColumnCount] = {
    "Date", "Time", "Open", "High", "Low", "Close", "Price", "Bid", "B Size", "Ask", "A Size", "Open Int",
    "Inc Vol", "Volume", "TickID", "Info", "Mkt Center", "Trade Conditions"};

// COLORREF keeps red in the low byte, so 0x0000C8 is a dark red and 0x00AF00 a green.
constexpr std::array<COLORREF, CTNSDataStore::ColourCount> kDefaultColours = {
    0xFFFFFF, 0xE1E1E1, 0x000000, 0x00AF00, 0x0000C8, 0xC4E0FF, 0x000000, 0x80FFFF, 0x000000};

// Column ids from left to right: 0, 1, 6, 12 shows Date, Time, Price, Inc Vol. An id left out only
// hides the column; its values are stored all the same.
const std::vector<int> kTickOrder = {0, 1, 6, 12, 7, 9, 13, 8, 10, 14, 15, 16, 17};
const std::vector<int> kIntervalOrder = {1, 0, 2, 3, 4, 5, 12, 13};
const std::vector<int> kDayOrder = {0, 2, 3, 4, 5, 13, 11};
// OrderLocked returns a reference, so the case without a group needs an empty list that outlives
// the call.
const std::vector<int> kNoOrder;

template <typename T>
bool CompareValues(const T& left, int op, const T& right)
{
    switch (op) {
    case CTNSDataStore::Equal: return left == right;
    case CTNSDataStore::Greater: return left > right;
    case CTNSDataStore::Less: return left < right;
    case CTNSDataStore::GreaterEqual: return left >= right;
    case CTNSDataStore::LessEqual: return left <= right;
    case CTNSDataStore::NotEqual: return left != right;
    case CTNSDataStore::NotBlank: return true;
    default: return false; // BLANK never holds for a number
    }
}

// The two blank tests look at the row's text alone and ignore the operand. The other operators
// compare character by character, which puts dates and times in order only because their formats
// have fixed widths and start with the largest unit.
bool CompareTexts(const std::string& left, int op, const std::string& right)
{
    if (op == CTNSDataStore::Blank)
        return left.empty();
    if (op == CTNSDataStore::NotBlank)
        return !left.empty();
    return CompareValues(left, op, right);
}

// Turns a label of the Info column back into the one-letter code a row holds. A label without a
// code here, such as Quote, becomes empty, which equals a row with no info code.
std::string InfoOperand(const std::string& value)
{
    if (value == "Trade")
        return "C";
    if (value == "Extended Trade")
        return "E";
    if (value == "Other Trade")
        return "O";
    return {};
}

std::string FormatStamp(const sTIME_W_MICROSECONDS& stamp, const char* format)
{
    if (!stamp.dateTime.IsValid())
        return "Invalid DateTime";
    return stamp.dateTime.Format(format);
}

// The six fixed digits keep the texts in time order: 1500 microseconds gives .001500, which sorts
// before .020000. A stamp marked with kNoTradeTime gives an empty text, so a Blank condition holds
// for it.
std::string TimeWithMicros(const sTIME_W_MICROSECONDS& stamp)
{
    if (!stamp.dateTime.IsValid())
        return "Invalid DateTime";
    if (stamp.microseconds == kNoTradeTime)
        return {};
    char micros[16];
    std::snprintf(micros, sizeof micros, ".%06d", stamp.microseconds);
    return stamp.dateTime.Format("%H:%M:%S") + micros;
}

// A tick row with another code, or with none, is drawn as a quote.
bool IsTradeInfo(char c) { return c == 'C' || c == 'E' || c == 'O' || c == 'S'; }

} // namespace

CTNSDataStore::CTNSDataStore()
{
    m_colours = kDefaultColours;
    // By way of ResetData this also puts the empty text at index 0, which InternLocked and
    // ReadRowLocked rely on.
    InitColumns();
}

CTNSDataStore::~CTNSDataStore()
{
    // Done in the destructor's body, while the members still exist, so the registry is told before
    // the store's data goes.
    CTNSStoreRegistry::Instance().Unregister(this);
}

const char* CTNSDataStore::ColumnTitle(int columnId)
{
    return columnId >= 0 && columnId < ColumnCount ? kTitles[columnId] : "";
}

int CTNSDataStore::ColumnOfTitle(std::string_view title)
{
    for (int i = 0; i < ColumnCount; ++i)
        if (title == kTitles[i])
            return i;
    return -1;
}

// ResetData takes m_lock a second time from here, which a plain non-recursive mutex would not
// allow.
void CTNSDataStore::InitColumns()
{
    std::lock_guard guard(m_lock);
    m_tickOrder = kTickOrder;
    m_intervalOrder = kIntervalOrder;
    m_dayOrder = kDayOrder;
    ResetData();
}

// Rows and shared texts go together, since rows hold indexes into m_texts. The append count, view
// offset and price display code are kept; because the count runs on, a row number from before a
// reset never finds a row taken after it.
void CTNSDataStore::ResetData()
{
    std::lock_guard guard(m_lock);
    auto empty = [](auto& column) { column.clear(); };
    empty(m_stamp);
    empty(m_open), empty(m_high), empty(m_low), empty(m_close), empty(m_price), empty(m_bid), empty(m_ask);
    empty(m_bidSize), empty(m_askSize), empty(m_openInterest), empty(m_incVol);
    empty(m_volume), empty(m_tickId), empty(m_info), empty(m_marketCenter), empty(m_conditions);
    m_texts.assign(1, std::string());
    m_textIndex.clear();
    // Old positions left here would point past the shortened m_texts at the next InternLocked.
    m_lastText[0] = m_lastText[1] = 0;
    m_textIndex.emplace(std::string(), 0);
}

int CTNSDataStore::GetRowCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_stamp.size());
}

// Freezes the view at the rows held now and returns how many it shows. An offset of -1 means not
// frozen; each later append raises it by one. With 100 rows at the freeze and 5 added since, a
// second call gives 105 - 5 = 100 again.
int CTNSDataStore::FreezeViewRows()
{
    std::lock_guard guard(m_lock);
    if (m_viewOffset == -1)
        m_viewOffset = 0;
    return int(m_stamp.size()) - m_viewOffset;
}

int CTNSDataStore::GetLastIndex() const
{
    // Gives -1 for an empty store.
    return GetRowCount() - 1;
}

int CTNSDataStore::RowLimit() const
{
    std::lock_guard guard(m_lock);
    return RowLimitLocked();
}

void CTNSDataStore::SetLiveRowLimit(int rows)
{
    std::lock_guard guard(m_lock);
    // At least one row: with a limit of 0 the dropping loop in AppendRowLocked would never end,
    // since size() >= 0 holds even for an empty store.
    m_liveRowLimit = std::max(1, rows);
}

int CTNSDataStore::RowLimitLocked() const
{
    // For these types the request's own count can raise the limit but not lower it. With a live
    // limit of 1000, a request for 200 rows keeps 1000, and one for 5000 gives 5000 if
    // kMaxDatapoints allows that many.
    switch (m_requestType) {
    case kHTX: case kHIX: case kHDX: case kHWX: case kHMX:
        // A number from the settings: never past what the request page takes.
        return std::max(m_liveRowLimit, std::min(m_params.maxDatapoints, history::kMaxDatapoints));
    default:
        return m_liveRowLimit;
    }
}

uint64_t CTNSDataStore::GetAppendCount() const
{
    std::lock_guard guard(m_lock);
    return m_appendCount;
}

// While on, the store may grow to twice its limit before old rows go. Turning it off drops nothing
// by itself; the next append removes the surplus.
void CTNSDataStore::HoldOldestRows(bool on)
{
    std::lock_guard guard(m_lock);
    m_holdOldest = on;
}

// The columns lose their front entry in step, so that an index keeps meaning the same row in each.
// Columns the group doesn't fill are empty, and pop_front does nothing there.
void CTNSDataStore::DropOldestLocked()
{
    auto drop = [](auto& column) { column.pop_front(); };
    drop(m_stamp);
    drop(m_open), drop(m_high), drop(m_low), drop(m_close), drop(m_price), drop(m_bid), drop(m_ask);
    drop(m_bidSize), drop(m_askSize), drop(m_openInterest), drop(m_incVol);
    drop(m_volume), drop(m_tickId), drop(m_info), drop(m_marketCenter), drop(m_conditions);
}

// Keeps each distinct text once and returns its index in m_texts, so a row holds only a number.
// Slot 0 serves market centres and slot 1 conditions; each remembers its last text, so a run of
// equal values needs neither a key string nor a lookup. Texts stay until ResetData, even after the
// rows that used them are gone.
uint32_t CTNSDataStore::InternLocked(std::string_view text, int slot)
{
    if (text.empty())
        return 0;
    uint32_t& last = m_lastText[slot];
    if (m_texts[last] == text)
        return last;
    auto it = m_textIndex.find(std::string(text));
    if (it != m_textIndex.end())
        return last = it->second;
    const auto index = uint32_t(m_texts.size());
    m_texts.emplace_back(text);
    m_textIndex.emplace(std::string(text), index);
    return last = index;
}

void CTNSDataStore::AppendRow(const TNS_TRADE_RECORD& r)
{
    std::lock_guard guard(m_lock);
    AppendRowLocked(r);
}

void CTNSDataStore::AppendHistoryRow(const TNS_TRADE_RECORD& r, std::string_view priceText, bool sameStampReplaces)
{
    std::lock_guard guard(m_lock);
    // Done before the extended-trade check, so a row that is then skipped can still supply the
    // display code. Once the code is nonzero, later prices don't change it.
    if (m_displayCode == 0)
        m_displayCode = DisplayCodeFromPrice(priceText);
    const char basis = r.info.empty() ? '\0' : r.info[0];
    if ((basis == 'E' || basis == 'O') && !m_extendedTrades)
        return;
    // A row with the same stamp as the last one overwrites it instead of adding one, so the append
    // count and view offset don't move. If the new version fails the filter, the earlier one
    // stays.
    if (sameStampReplaces && !m_stamp.empty()) {
        const sTIME_W_MICROSECONDS& last = m_stamp[m_stamp.size() - 1];
        if (last.dateTime == r.timeStamp.dateTime && last.microseconds == r.timeStamp.microseconds) {
            if (PassesFilterLocked(r))
                WriteRowLocked(m_stamp.size() - 1, r);
            return;
        }
    }
    AppendRowLocked(r);
}

// Rows are matched across columns by index alone, so each column of the group has to get exactly
// one value here; leaving one out would shift that column against the rest.
void CTNSDataStore::AppendRowLocked(const TNS_TRADE_RECORD& r)
{
    const HistoryGroup group = GroupLocked();
    if (group == HistoryGroup::None || !PassesFilterLocked(r))
        return;
    // The oldest row goes. A frozen view counts the new row, so the rows it
    // shows stay the rows they were; those that went show empty.
    const size_t limit = size_t(RowLimitLocked()) * (m_holdOldest ? 2 : 1);
    // A loop, because the limit may have come down since the last append: 1500 rows at a limit of
    // 1000 lose 501, and the new row makes 1000.
    while (m_stamp.size() >= limit)
        DropOldestLocked();
    // The upper bound keeps the offset from overflowing in a view that stays frozen.
    if (m_viewOffset != -1 && m_viewOffset < std::numeric_limits<int>::max())
        ++m_viewOffset;
    ++m_appendCount;
    m_stamp.push_back(r.timeStamp);
    switch (group) {
    case HistoryGroup::Ticks:
        m_price.push_back(r.price);
        m_incVol.push_back(r.size);
        m_bid.push_back(r.bid);
        m_bidSize.push_back(r.bidSize);
        m_ask.push_back(r.ask);
        m_askSize.push_back(r.askSize);
        m_volume.push_back(r.totalVolume);
        m_tickId.push_back(r.tickId);
        m_info.push_back(r.info.empty() ? '\0' : r.info[0]);
        m_marketCenter.push_back(InternLocked(r.marketCenter, 0));
        m_conditions.push_back(InternLocked(r.tradeConditions, 1));
        break;
    case HistoryGroup::Intervals:
    case HistoryGroup::Days:
        m_open.push_back(r.open);
        m_high.push_back(r.high);
        m_low.push_back(r.low);
        m_close.push_back(r.close);
        m_volume.push_back(r.totalVolume);
        if (group == HistoryGroup::Intervals)
            m_incVol.push_back(r.size);
        else
            m_openInterest.push_back(r.openInterest);
        break;
    case HistoryGroup::None: break;
    }
}

void CTNSDataStore::WriteRowLocked(size_t i, const TNS_TRADE_RECORD& r)
{
    m_stamp[i] = r.timeStamp;
    switch (GroupLocked()) {
    case HistoryGroup::Ticks:
        if (i >= m_price.size())
            return;
        m_price[i] = r.price;
        m_incVol[i] = r.size;
        m_bid[i] = r.bid;
        m_bidSize[i] = r.bidSize;
        m_ask[i] = r.ask;
        m_askSize[i] = r.askSize;
        m_volume[i] = r.totalVolume;
        m_tickId[i] = r.tickId;
        m_info[i] = r.info.empty() ? '\0' : r.info[0];
        m_marketCenter[i] = InternLocked(r.marketCenter, 0);
        m_conditions[i] = InternLocked(r.tradeConditions, 1);
        break;
    case HistoryGroup::Intervals:
        // Both bar groups fill m_open, so the check also looks at the column that tells them
        // apart: m_incVol here, m_openInterest for days.
        if (i >= m_open.size() || i >= m_incVol.size())
            return;
        m_open[i] = r.open, m_high[i] = r.high, m_low[i] = r.low, m_close[i] = r.close;
        m_incVol[i] = r.size;
        m_volume[i] = r.totalVolume;
        break;
    case HistoryGroup::Days:
        if (i >= m_open.size() || i >= m_openInterest.size())
            return;
        m_open[i] = r.open, m_high[i] = r.high, m_low[i] = r.low, m_close[i] = r.close;
        m_volume[i] = r.totalVolume;
        m_openInterest[i] = r.openInterest;
        break;
    case HistoryGroup::None: break;
    }
}

void CTNSDataStore::SetRow(int index, const TNS_TRADE_RECORD& r)
{
    std::lock_guard guard(m_lock);
    // PassesFilter locks m_lock again while the guard above holds it. A record that fails the
    // filter leaves the old row in place.
    if (index < 0 || size_t(index) >= m_stamp.size() || !PassesFilter(r))
        return;
    WriteRowLocked(size_t(index), r);
}

// Sets only the stamp and the fields of the current group; the rest of r keeps what the caller had
// in it. A column too short for the index gives the fallback, and text index 0 is the empty text.
void CTNSDataStore::ReadRowLocked(size_t i, TNS_TRADE_RECORD& r) const
{
    r.timeStamp = m_stamp[i];
    auto at = [i](const auto& column, auto fallback) { return i < column.size() ? column[i] : fallback; };
    switch (GroupLocked()) {
    case HistoryGroup::Ticks: {
        r.price = at(m_price, 0.0);
        r.size = at(m_incVol, int64_t{0});
        r.bid = at(m_bid, 0.0);
        r.ask = at(m_ask, 0.0);
        r.totalVolume = at(m_volume, int64_t{0});
        r.bidSize = at(m_bidSize, 0);
        r.askSize = at(m_askSize, 0);
        r.tickId = at(m_tickId, 0u);
        const char info = at(m_info, '\0');
        r.info = info ? std::string(1, info) : std::string();
        r.marketCenter = m_texts[at(m_marketCenter, 0u)];
        r.tradeConditions = m_texts[at(m_conditions, 0u)];
        break;
    }
    case HistoryGroup::Intervals:
        r.open = at(m_open, 0.0), r.high = at(m_high, 0.0), r.low = at(m_low, 0.0), r.close = at(m_close, 0.0);
        r.size = at(m_incVol, int64_t{0});
        r.totalVolume = at(m_volume, int64_t{0});
        break;
    case HistoryGroup::Days:
        r.open = at(m_open, 0.0), r.high = at(m_high, 0.0), r.low = at(m_low, 0.0), r.close = at(m_close, 0.0);
        r.openInterest = at(m_openInterest, 0);
        r.totalVolume = at(m_volume, int64_t{0});
        break;
    case HistoryGroup::None: break;
    }
}

// An index outside the store is clamped: a negative one reads the oldest row, one too large the
// newest. An empty store leaves r untouched.
void CTNSDataStore::GetRow(int index, TNS_TRADE_RECORD& r) const
{
    std::lock_guard guard(m_lock);
    if (m_stamp.empty())
        return;
    const size_t i = index < 0 ? 0 : std::min(size_t(index), m_stamp.size() - 1);
    ReadRowLocked(i, r);
}

// Moves the later rows down by one in each filled column, so the cost grows with the number of
// rows behind the index. An index past the end, or an empty column, is ignored by erase.
void CTNSDataStore::RemoveRow(int index)
{
    std::lock_guard guard(m_lock);
    if (index < 0)
        return;
    const auto i = size_t(index);
    m_stamp.erase(i);
    m_open.erase(i), m_high.erase(i), m_low.erase(i), m_close.erase(i), m_price.erase(i), m_bid.erase(i);
    m_ask.erase(i), m_bidSize.erase(i), m_askSize.erase(i), m_openInterest.erase(i), m_incVol.erase(i);
    m_volume.erase(i), m_tickId.erase(i), m_info.erase(i), m_marketCenter.erase(i), m_conditions.erase(i);
}

// Tests the record itself, so it works before the row is stored. A column the current group
// doesn't have fails the condition whatever the operator, NotEqual and Blank included.
bool CTNSDataStore::ConditionMet(int column, int op, const std::string& value, const TNS_TRADE_RECORD& r) const
{
    const HistoryGroup g = GroupLocked();
    const bool ticks = g == HistoryGroup::Ticks;
    const bool bars = g == HistoryGroup::Intervals || g == HistoryGroup::Days;
    auto number = [&](double v, bool applies) { return applies && CompareValues(v, op, Atof(value)); };
    auto count = [&](int64_t v, bool applies) { return applies && CompareValues(v, op, Strtoll(value)); };
    switch (column) {
    // Daily bars have dates too: a date condition applies to every group.
    case ColDate: return g != HistoryGroup::None && CompareTexts(FormatStamp(r.timeStamp, "%Y-%m-%d"), op, value);
    // The text has microseconds for interval bars too. A bar at 09:30:00.000000 is therefore
    // Greater than the operand 09:30:00, not Equal to it.
    case ColTime: return (ticks || g == HistoryGroup::Intervals) && CompareTexts(TimeWithMicros(r.timeStamp), op, value);
    case ColPrice: return number(r.price, ticks);
    case ColBid: return number(r.bid, ticks);
    case ColAsk: return number(r.ask, ticks);
    case ColOpen: return number(r.open, bars);
    case ColHigh: return number(r.high, bars);
    case ColLow: return number(r.low, bars);
    case ColClose: return number(r.close, bars);
    case ColBSize: return count(r.bidSize, ticks);
    case ColASize: return count(r.askSize, ticks);
    case ColTickId: return count(int64_t(r.tickId), ticks);
    case ColIncVol: return (ticks || g == HistoryGroup::Intervals) && CompareValues(r.size, op, Strtoll(value));
    case ColOpenInt: return count(r.openInterest, g == HistoryGroup::Days);
    case ColVolume:
        return g != HistoryGroup::None && CompareValues(r.totalVolume, op, Strtoll(value));
    case ColInfo: {
        if (!ticks)
            return false;
        return CompareTexts(r.info.substr(0, 1), op, InfoOperand(value));
    }
    case ColMktCenter: return ticks && CompareTexts(r.marketCenter, op, value);
    case ColTradeConditions: return ticks && CompareTexts(r.tradeConditions, op, value);
    default: return false;
    }
}

bool CTNSDataStore::PassesFilter(const TNS_TRADE_RECORD& r) const
{
    std::lock_guard guard(m_lock);
    return PassesFilterLocked(r);
}

// With filtering off, or without conditions, a row passes. An unknown column title fails the row
// at once, even when one match out of several would be enough.
bool CTNSDataStore::PassesFilterLocked(const TNS_TRADE_RECORD& r) const
{
    if (!m_filtering || m_filterColumns.empty())
        return true;
    bool all = true;
    bool any = false;
    for (size_t i = 0; i < m_filterColumns.size(); ++i) {
        const int column = ColumnOfTitle(m_filterColumns[i]);
        if (column < 0)
            return false;
        const int op = i < m_filterOperators.size() ? m_filterOperators[i] : -1;
        // One arm is a temporary, so the expression yields a copy; binding it to a const reference
        // keeps that copy alive for this pass of the loop.
        const std::string& value = i < m_filterValues.size() ? m_filterValues[i] : std::string();
        const bool met = ConditionMet(column, op, value, r);
        all = all && met;
        any = any || met;
    }
    return m_matchAll ? all : any;
}

// Takes the lock anew for each row, so other threads can get in between, and reads the size again
// each time. The index moves on only past a kept row: if row 1 of three is removed, the old row 2
// is now row 1 and is tested next.
void CTNSDataStore::ApplyFilter()
{
    int i = 0;
    for (;;) {
        std::lock_guard guard(m_lock);
        if (size_t(i) >= m_stamp.size())
            return;
        // A new record for each row, since ReadRowLocked doesn't touch the fields of other groups.
        TNS_TRADE_RECORD r;
        ReadRowLocked(size_t(i), r);
        if (PassesFilter(r))
            ++i;
        else
            RemoveRow(i);
    }
}

// The reference points into the store, so it may be used only while m_lock is held.
const std::vector<int>& CTNSDataStore::OrderLocked() const
{
    switch (GroupLocked()) {
    case HistoryGroup::Ticks: return m_tickOrder;
    case HistoryGroup::Intervals: return m_intervalOrder;
    case HistoryGroup::Days: return m_dayOrder;
    case HistoryGroup::None: break;
    }
    return kNoOrder;
}

// The same position can name another column once the request type changes the group. A position
// outside the current order gives an empty title.
QString CTNSDataStore::GetColumnTitle(int displayedColumn) const
{
    std::lock_guard guard(m_lock);
    const std::vector<int>& order = OrderLocked();
    if (displayedColumn < 0 || size_t(displayedColumn) >= order.size())
        return {};
    return QString::fromLatin1(ColumnTitle(order[size_t(displayedColumn)]));
}

int CTNSDataStore::GetDisplayedColumnCount() const
{
    std::lock_guard guard(m_lock);
    return int(OrderLocked().size());
}

// Display rows count from 1 at the newest. With 100 rows, display row 1 is index 99; after 5 more
// appends a frozen view computes 105 - 1 - 5 = 99, the same row. Without a freeze, positions
// outside the store are clamped to the oldest or newest row.
void CTNSDataStore::GetCellText(int displayedColumn, int displayedRow, CELL& cell) const
{
    std::lock_guard guard(m_lock);
    const auto rows = int64_t(m_stamp.size());
    if (rows == 0)
        return;
    int64_t index = rows - displayedRow - (m_viewOffset != -1 ? m_viewOffset : 0);
    if (index < 0 && m_viewOffset != -1)
        return; // a row of a frozen view that was dropped since
    index = std::clamp<int64_t>(index, 0, rows - 1);
    CellTextLocked(displayedColumn, size_t(index), cell);
}

// Finds a row by its running number, where m_appendCount belongs to the newest. With 1000 rows
// taken and 400 held, number 1000 is index 399 and 601 is index 0, while 600 has been dropped and
// gives false with the cell untouched.
bool CTNSDataStore::GetCellTextOfRowTaken(int displayedColumn, uint64_t number, CELL& cell) const
{
    std::lock_guard guard(m_lock);
    const uint64_t rows = m_stamp.size();
    if (number == 0 || number > m_appendCount || m_appendCount - number >= rows)
        return false;
    CellTextLocked(displayedColumn, size_t(rows - 1 - (m_appendCount - number)), cell);
    return true;
}

// Colours are set in rising priority: the row's defaults first, then those for quote and extended
// rows, then the price movement for the text. Changing the order of these steps changes which
// colour wins.
void CTNSDataStore::CellTextLocked(int displayedColumn, size_t i, CELL& cell) const
{
    const std::vector<int>& order = OrderLocked();
    if (displayedColumn < 0 || size_t(displayedColumn) >= order.size())
        return;
    const int column = order[size_t(displayedColumn)];
    const HistoryGroup group = GroupLocked();
    const bool ticks = group == HistoryGroup::Ticks;

    cell.textColour = m_colours[Text];
    cell.background = i % 2 == 0 ? m_colours[EvenBackground] : m_colours[OddBackground];

    auto value = [i](const auto& column, auto fallback) { return i < column.size() ? column[i] : fallback; };
    auto price = [&](const SegmentedColumn<double>& column) {
        const double v = value(column, 0.0);
        // NaN stands for a price that isn't there and gives an empty cell.
        return std::isnan(v) ? std::string() : Corewell::FormatPrice(v, m_displayCode).toStdString();
    };
    // A refused count is an empty cell.
    auto count = [&](const SegmentedColumn<int64_t>& column) {
        const int64_t v = value(column, int64_t{0});
        return v == kNoTradeCount ? std::string() : std::to_string(v);
    };
    std::string text;
    switch (column) {
    case ColDate: text = FormatStamp(m_stamp[i], "%Y-%m-%d"); break;
    case ColTime: text = ticks ? TimeWithMicros(m_stamp[i]) : FormatStamp(m_stamp[i], "%H:%M:%S"); break;
    case ColOpen: text = price(m_open); break;
    case ColHigh: text = price(m_high); break;
    case ColLow: text = price(m_low); break;
    case ColClose: text = price(m_close); break;
    case ColPrice: text = price(m_price); break;
    case ColBid: text = price(m_bid); break;
    case ColAsk: text = price(m_ask); break;
    case ColBSize: text = count(m_bidSize); break;
    case ColASize: text = count(m_askSize); break;
    case ColOpenInt: text = count(m_openInterest); break;
    case ColIncVol: text = count(m_incVol); break;
    case ColVolume: text = count(m_volume); break;
    case ColTickId: {
        const uint64_t id = value(m_tickId, uint64_t{0});
        text = id == kNoTickId ? std::string() : std::to_string(id);
        break;
    }
    case ColInfo: {
        const char c = value(m_info, '\0');
        text = c ? std::string(1, c) : std::string();
        break;
    }
    case ColMktCenter: text = m_texts[value(m_marketCenter, 0u)]; break;
    case ColTradeConditions: text = m_texts[value(m_conditions, 0u)]; break;
    default: break;
    }

    const char info = ticks ? value(m_info, '\0') : '\0';
    // Quote and extended rows use their own text colours; a price movement wins.
    if (ticks && info != 'C')
        cell.textColour = IsTradeInfo(info) ? m_colours[ExtendedText] : m_colours[QuoteText];
    const SegmentedColumn<double>* moving = nullptr;
    if (ticks && column == ColPrice)
        moving = &m_price;
    else if (ticks && column == ColBid)
        moving = &m_bid;
    else if (ticks && column == ColAsk)
        moving = &m_ask;
    else if (!ticks && group != HistoryGroup::None && column == ColClose)
        moving = &m_close;
    // Compares with the row stored just before, so the oldest row has no movement. Comparisons
    // with NaN are false, so a missing price leaves the colour as it was.
    if (moving && i > 0 && i < moving->size()) {
        if ((*moving)[i] > (*moving)[i - 1])
            cell.textColour = m_colours[UpText];
        else if ((*moving)[i] < (*moving)[i - 1])
            cell.textColour = m_colours[DownText];
    }

    if (ticks) {
        if (info != 'C' && IsTradeInfo(info)) {
            cell.background = m_colours[ExtendedBackground];
        } else if (info != 'C') {
            // The blanking below affects the display only; GetRow still returns the stored values.
            cell.background = m_colours[QuoteBackground];
            if (column == ColPrice || column == ColIncVol || column == ColDate || column == ColTime
                || column == ColVolume || column == ColTickId)
                text.clear();
        }
        // Marks a bid or ask equal to the row's price. The numbers are compared, not the formatted
        // texts, and a missing bid or ask, whose text is empty, gets no mark.
        if ((column == ColBid || column == ColAsk) && !text.empty()
            && value(column == ColBid ? m_bid : m_ask, 0.0) == value(m_price, 0.0))
            text += "<<";
        // Replaces the one-letter code by its label; InfoOperand turns trade labels back into
        // codes for the filter.
        if (column == ColInfo)
            text = info == 'C' ? "Trade" : info == 'E' ? "Extended Trade" : info == 'O' ? "Other Trade"
                 : info == 'S' ? "Settle" : "Quote";
    }
    cell.text = QString::fromStdString(text);
}

void CTNSDataStore::SetRequestType(int type)
{
    std::lock_guard guard(m_lock);
    m_requestType = type;
    ClearUnusedLocked(type);
}

int CTNSDataStore::GetRequestType() const
{
    std::lock_guard guard(m_lock);
    return m_requestType;
}

HistoryRequestParams CTNSDataStore::GetRequestParams() const
{
    std::lock_guard guard(m_lock);
    HistoryRequestParams p = ParamsLocked();
    // The type comes from m_requestType whatever the stored parameters hold, so the copy handed
    // out matches the store's current type.
    p.type = m_requestType;
    return p;
}

bool CTNSDataStore::IsOpenEnded() const
{
    std::lock_guard guard(m_lock);
    return IsOpenEndedRequest(m_requestType, m_params);
}

// Only stores the conditions: rows already held stay until ApplyFilter runs. The three lists
// belong together by position.
void CTNSDataStore::SetFilter(std::vector<std::string> columns, std::vector<int> operators,
                              std::vector<std::string> values, bool matchAll, bool filtering)
{
    std::lock_guard guard(m_lock);
    m_filterColumns = std::move(columns);
    m_filterOperators = std::move(operators);
    m_filterValues = std::move(values);
    m_matchAll = matchAll;
    m_filtering = filtering;
}

void CTNSDataStore::SetColours(const std::array<COLORREF, ColourCount>& colours)
{
    std::lock_guard guard(m_lock);
    m_colours = colours;
}

std::array<COLORREF, CTNSDataStore::ColourCount> CTNSDataStore::GetColours() const
{
    std::lock_guard guard(m_lock);
    return m_colours;
}

namespace {
// Drops ids without an entry in kTitles, since GetColumnTitle would otherwise show an empty
// heading for them. Order and duplicates are kept, and a list with no valid id leaves the group
// without columns.
std::vector<int> ValidOrder(const std::vector<int>& order)
{
    std::vector<int> out;
    for (int id : order)
        if (id >= 0 && id < CTNSDataStore::ColumnCount)
            out.push_back(id);
    return out;
}
} // namespace

void CTNSDataStore::SetTickColumnOrder(const std::vector<int>& order)
{
    std::lock_guard guard(m_lock);
    m_tickOrder = ValidOrder(order);
}

void CTNSDataStore::SetIntervalColumnOrder(const std::vector<int>& order)
{
    std::lock_guard guard(m_lock);
    m_intervalOrder = ValidOrder(order);
}

void CTNSDataStore::SetDayColumnOrder(const std::vector<int>& order)
{
    std::lock_guard guard(m_lock);
    m_dayOrder = ValidOrder(order);
}

// Writes a getter and a setter that each hold the lock for one member. Two such calls in a row are
// not one step: another thread can change the value between them.
#define HALV_STORE_FLAG(Type, Getter, Setter, member)                                                              \
    Type CTNSDataStore::Getter() const                                                                             \
    {                                                                                                              \
        std::lock_guard guard(m_lock);                                                                             \
        return member;                                                                                             \
    }                                                                                                              \
    void CTNSDataStore::Setter(Type v)                                                                             \
    {                                                                                                              \
        std::lock_guard guard(m_lock);                                                                             \
        member = v;                                                                                                \
    }

// The setters leave stored rows alone; turning extended trades off, for example, only affects what
// AppendHistoryRow takes from then on.
HALV_STORE_FLAG(int, GetPriceDisplayCode, SetPriceDisplayCode, m_displayCode)
HALV_STORE_FLAG(bool, GetExchangeFormat, SetExchangeFormat, m_exchangeFormat)
HALV_STORE_FLAG(bool, IsOwned, SetOwned, m_owned)
HALV_STORE_FLAG(bool, GetQuoteUpdates, SetQuoteUpdates, m_quoteUpdates)
HALV_STORE_FLAG(bool, GetExtendedTrades, SetExtendedTrades, m_extendedTrades)
HALV_STORE_FLAG(int, GetViewOffset, SetViewOffset, m_viewOffset)

#undef HALV_STORE_FLAG

bool CTNSDataStore::IsComplete() const
{
    std::lock_guard guard(m_lock);
    return m_complete;
}

void CTNSDataStore::SetComplete(bool on)
{
    std::lock_guard guard(m_lock);
    m_complete = on;
    // Remembers where the append count stood at completion, so later rows can be told apart: 500
    // here and a count of 503 now means 3 rows were added since. Switching the flag off sets it
    // back to 0.
    m_completeAppendCount = on ? m_appendCount : 0;
}

uint64_t CTNSDataStore::GetCompleteAppendCount() const
{
    std::lock_guard guard(m_lock);
    return m_completeAppendCount;
}

std::string CTNSDataStore::GetFeedError() const
{
    std::lock_guard guard(m_lock);
    return m_feedError;
}

void CTNSDataStore::SetFeedError(std::string text)
{
    std::lock_guard guard(m_lock);
    m_feedError = std::move(text);
}

bool CTNSDataStore::HasHistoryGap() const
{
    std::lock_guard guard(m_lock);
    return m_historyGap;
}

void CTNSDataStore::SetHistoryGap(bool on)
{
    std::lock_guard guard(m_lock);
    m_historyGap = on;
}

// Counts memory reserved rather than rows in use: a column of doubles with 10 rows already has a
// first segment of 256, so 2048 bytes plus its segment pointers. The shared texts are added once
// each, however many rows refer to them.
size_t CTNSDataStore::RowBytes() const
{
    std::lock_guard guard(m_lock);
    auto bytes = [](const auto& column) { return column.capacityBytes(); };
    size_t total = bytes(m_stamp) + bytes(m_open) + bytes(m_high) + bytes(m_low) + bytes(m_close)
                   + bytes(m_price) + bytes(m_bid) + bytes(m_ask) + bytes(m_bidSize) + bytes(m_askSize)
                   + bytes(m_openInterest) + bytes(m_incVol) + bytes(m_volume) + bytes(m_tickId) + bytes(m_info)
                   + bytes(m_marketCenter) + bytes(m_conditions);
    for (const std::string& text : m_texts)
        total += sizeof text + text.capacity();
    return total;
}

} // namespace halv::timesales
