#pragma once

// One chart's history request with the rows that answer it, kept column by
// column so that a pane reads one value of one bar without building a bar.
// The window reads while the request thread writes: every parameter and row
// operation takes the record's lock; the flags are atomics, and complete is
// published after the rows it covers.
//
// Rows are bounded: a count request keeps no more history rows than it asked
// for, the newest of them as the reply comes oldest first; once complete, live
// rows past the larger of that count and kLiveRowLimit push the oldest out.
// The rows that left at the front are counted, so a row keeps one number
// (dropped before it + its index) for as long as it is held: what a window
// anchors to a row stays on that row while older rows go.
// A row whose prices are no numbers, or out of any market's reach, or whose
// stamp lies before 1900, is refused.
//
// The request thread writes only the request it was handed last: the number
// of the live history request and the ticket of the live watch are kept here
// under the lock, so once RemoveRequest or a new SendHistoryRequest has
// returned, no row of an earlier request reaches the record.

#include "controls/chart/engine/histdata.h"
#include "controls/chart/engine/histrow.h"
#include "controls/history/historyconstants.h"
#include "controls/history/historyprotocol.h"
#include "controls/history/tnshistrequest.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace halv {
class WindowHandle;
}

namespace halv::chart {

class CChartRequestManagerThread;

class CChartHistRequest : public CTNSHistRequest {
public:
    // Column numbers of the row-count operations; 0 and 1 both name the time.
    enum Column : int {
        ColTime, ColTimeToo, ColOpen, ColHigh, ColLow, ColClose, ColLast, ColBid, ColBidSize, ColAsk,
        ColAskSize, ColOpenInterest, ColSize, ColTotalVolume, ColTickId, ColBasis, ColText, ColumnCount
    };
    static constexpr size_t kLiveRowLimit = history::kLiveRowLimit;
    static constexpr int kDefaultPriceFormatCode = 14;

    CChartHistRequest();
    ~CChartHistRequest();
    CChartHistRequest(const CChartHistRequest&) = delete;
    CChartHistRequest& operator=(const CChartHistRequest&) = delete;

    // Records alive in the process: a record handed over is freed once.
    static int Alive();

    // The symbol, datapoints, interval, days, direction and the begin and
    // end dates and times are the request's (CTNSHistRequest).
    void SetRequestType(int type);
    void SetOwnerWindow(WindowHandle* owner);
    int GetRequestType() const;
    WindowHandle* GetOwnerWindow() const;
    HistoryRequestParams GetRequestParams() const;
    // Whether the request, as it stands, takes live trades.
    bool IsOpenEnded() const;

    void SetComplete(bool on) { m_complete.store(on, std::memory_order_release); }
    bool IsComplete() const { return m_complete.load(std::memory_order_acquire); }
    void SetPriceFormatCode(int code) { m_priceFormatCode.store(code); }
    int GetPriceFormatCode() const { return m_priceFormatCode.load(); }
    void SetUseExchangeFormat(bool on) { m_useExchangeFormat.store(on); }
    bool GetUseExchangeFormat() const { return m_useExchangeFormat.load(); }
    void SetEnableExtendedTrades(bool on) { m_enableExtendedTrades.store(on); }
    bool GetEnableExtendedTrades() const { return m_enableExtendedTrades.load(); }
    void DetachOwner() { m_ownerAttached.store(false); }
    bool HasOwner() const { return m_ownerAttached.load(); }

    void ResetData();
    // False when the filter refuses the row or the type stores nothing.
    bool AppendRow(const sHIST_ROW& row);
    bool PassesFilter(const sHIST_ROW& row) const;
    void SetRow(int i, const sHIST_ROW& row);
    // Clamped to the rows there are; a record without rows leaves row as it is.
    void GetRow(int i, sHIST_ROW& row) const;
    void RemoveRow(int i);
    // Removes the row numbered serial when the record still holds it with
    // that stamp; false (nothing removed) once it has left.
    bool RemoveRowNumbered(int64_t serial, const sTIME_W_MICROSECONDS& stamp);
    void GetBar(int i, sHIST_DATA& bar) const;
    // 1980-01-01 12:00:00 for an index out of range.
    sTIME_W_MICROSECONDS GetTime(int i) const;
    double GetOpenAt(int i) const;
    double GetHighAt(int i) const;
    double GetLowAt(int i) const;
    double GetCloseAt(int i) const;
    double GetLastAt(int i) const;
    int64_t GetSizeAt(int i) const;
    int64_t GetTotalVolumeAt(int i) const;
    // The sum of the size (ColSize) or total-volume (ColTotalVolume) column
    // over rows first .. first + count - 1, rows it does not hold reading as
    // 0; exact until it is made a double. Every row (or most) costs no pass:
    // the column's sum is kept as rows come and go.
    double SumOf(int column, int first, int count) const;
    int GetRowCount(int column = ColTime) const;
    // Rows held and rows that left at the front since ResetData, read
    // together, with a count that moves on every change of a row (one that
    // came, changed or went), so a reader sees a bar updated in place.
    struct Extent {
        int64_t dropped = 0;
        int rows = 0;
        uint64_t changes = 0;
        int64_t End() const { return dropped + rows; }
    };
    Extent GetExtent() const;
    int64_t DroppedRows() const { return m_dropped.load(); }
    // The index of the row numbered serial (dropped before it + its index
    // when it was read); -1 once it has left.
    int IndexOfSerial(int64_t serial) const;
    // Rows refused for prices or a stamp no market gives.
    int RefusedRows() const { return m_refusedRows.load(); }
    int GetLastIndex(int column = ColTime) const { return GetRowCount(column) - 1; }

private:
    friend class CChartRequestManagerThread;

    HistoryGroup GroupLocked() const { return GroupOfType(m_requestType); }
    bool PassesFilterLocked(const sHIST_ROW& row) const;
    bool HoldsLocked(size_t i) const;
    bool AppendRowLocked(const sHIST_ROW& row);
    bool SaneLocked(const sHIST_ROW& row) const;
    size_t RowLimitLocked() const;
    void DropOldestLocked();
    void RefuseLocked();
    void RemoveRowLocked(size_t i);
    void WriteRowLocked(size_t i, const sHIST_ROW& row);
    // False (row untouched) when row i is not held.
    bool ReadRowLocked(size_t i, sHIST_ROW& row) const;
    size_t RowsLocked() const { return m_time.size(); }
    bool OpenEndedLocked() const;
    template <typename T>
    T ValueAt(const std::deque<T>& column, int i) const;

    WindowHandle* m_owner = nullptr;
    int m_requestType = -1;
    // The live history request and watch (0: none); the request thread
    // writes only under a match.
    uint64_t m_requestNumber = 0;
    uint64_t m_watchTicket = 0;

    // Double-ended, so the oldest row leaves in constant time.
    std::deque<sTIME_W_MICROSECONDS> m_time;
    std::deque<double> m_open, m_high, m_low, m_close, m_last, m_bid, m_ask;
    // Whole 64-bit counts: a bar's period volume, a tick id or a day's open
    // interest passes 32 bits.
    std::deque<int64_t> m_bidSize, m_askSize, m_openInterest, m_tickId;
    std::deque<int64_t> m_size, m_totalVolume;
    // The sums of m_size and m_totalVolume, wide enough that no number of
    // 64-bit values a record holds overflows them.
    __int128 m_sizeSum = 0, m_totalVolumeSum = 0;
    std::deque<char> m_basis;
    // The text column has as many rows as the basis column (both are the
    // ticks'); they are held only from the first one that is not empty on
    // (m_text then as long as the column).
    std::deque<std::string> m_text;

    std::atomic<bool> m_complete{false};
    std::atomic<int> m_priceFormatCode{kDefaultPriceFormatCode};
    std::atomic<bool> m_useExchangeFormat{false};
    std::atomic<bool> m_ownerAttached{true};
    std::atomic<bool> m_enableExtendedTrades{false};
    std::atomic<int> m_refusedRows{0};
    std::atomic<int64_t> m_dropped{0};
    uint64_t m_changes = 0; // under m_lock
    // The last stamp found past 1899 (under m_lock): live trades write one
    // bar's stamp again and again.
    mutable double m_saneStamp = std::numeric_limits<double>::quiet_NaN();
};

} // namespace halv::chart
