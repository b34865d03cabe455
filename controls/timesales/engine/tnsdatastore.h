#pragma once

// One time-and-sales window's history request with the rows that answer it.
// Rows are kept column by column in segments; market centres and condition
// texts are kept once per store and referenced by index, so a tick row costs
// about 81 bytes. The rows are bounded (RowLimit): a full store drops its
// oldest row for each one it takes. Every operation takes the request's lock;
// the window and the request thread share the store.

#include "controls/timesales/engine/segmentedcolumn.h"
#include "controls/history/historyconstants.h"
#include "controls/history/tnshistrequest.h"
#include "controls/timesales/engine/tnstraderecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace halv::timesales {

using COLORREF = uint32_t;

struct CELL {
    QString text;
    COLORREF background = 0xFFFFFF;
    COLORREF textColour = 0;
};

class CTNSDataStore : public CTNSHistRequest {
public:
    enum Column : int {
        ColDate, ColTime, ColOpen, ColHigh, ColLow, ColClose, ColPrice, ColBid, ColBSize, ColAsk, ColASize,
        ColOpenInt, ColIncVol, ColVolume, ColTickId, ColInfo, ColMktCenter, ColTradeConditions, ColumnCount
    };
    enum Colour : int {
        OddBackground, EvenBackground, Text, UpText, DownText, QuoteBackground, QuoteText, ExtendedBackground,
        ExtendedText, ColourCount
    };
    enum FilterOperator : int { Equal, Greater, Less, GreaterEqual, LessEqual, NotEqual, Blank, NotBlank };

    static constexpr int kDefaultDisplayCode = 14;
    // Rows a store keeps at least before the oldest go; a request for the
    // last N datapoints keeps N when N is more.
    static constexpr int kLiveRowLimit = history::kLiveRowLimit;

    CTNSDataStore();
    // Leaves the request thread's registry first.
    ~CTNSDataStore();

    static const char* ColumnTitle(int columnId);
    // -1 for a text that is no column's title.
    static int ColumnOfTitle(std::string_view title);

    void InitColumns();
    void ResetData();
    int GetRowCount() const;
    int GetLastIndex() const;
    // The most rows the store keeps for its request as it stands.
    int RowLimit() const;
    // The bound below a request's own count (kLiveRowLimit unless set): a
    // smaller one reaches the same paths at a size a test feed can fill.
    void SetLiveRowLimit(int rows);
    // Rows taken since the store was made, dropped ones included: it moves
    // while a full store's count stands still.
    uint64_t GetAppendCount() const;
    // While on (a file is written from the rows), a full store keeps its
    // oldest rows and grows, up to twice its limit; the rows past the limit
    // go with the next row after.
    void HoldOldestRows(bool on);
    void AppendRow(const TNS_TRADE_RECORD& record);
    // A history row, in one hold of the lock: the display code is taken from
    // the row's price text when it is 0; extended and other trades are kept
    // only when enabled. sameStampReplaces: a row stamped as the last one
    // is that bar grown since, and takes its place.
    void AppendHistoryRow(const TNS_TRADE_RECORD& record, std::string_view priceText, bool sameStampReplaces = false);
    void SetRow(int index, const TNS_TRADE_RECORD& record);
    void GetRow(int index, TNS_TRADE_RECORD& record) const;
    void RemoveRow(int index);
    bool PassesFilter(const TNS_TRADE_RECORD& record) const;
    void ApplyFilter();
    QString GetColumnTitle(int displayedColumn) const;
    // displayedRow counts from 1 at the top, the newest row.
    void GetCellText(int displayedColumn, int displayedRow, CELL& cell) const;
    // The cell of the row taken number-th (from 1, as GetAppendCount counts
    // them), wherever rows taken since have put it; false once it has left
    // the store, or before it came.
    bool GetCellTextOfRowTaken(int displayedColumn, uint64_t number, CELL& cell) const;

    // The request type 0-9; unused parameter texts are emptied with it.
    void SetRequestType(int type);
    int GetRequestType() const;
    HistoryRequestParams GetRequestParams() const;
    // Whether the request, as it stands, takes live updates.
    bool IsOpenEnded() const;

    void SetFilter(std::vector<std::string> columns, std::vector<int> operators, std::vector<std::string> values,
                   bool matchAll, bool filtering);
    void SetColours(const std::array<COLORREF, ColourCount>& colours);
    std::array<COLORREF, ColourCount> GetColours() const;
    void SetTickColumnOrder(const std::vector<int>& order);
    void SetIntervalColumnOrder(const std::vector<int>& order);
    void SetDayColumnOrder(const std::vector<int>& order);
    int GetDisplayedColumnCount() const;

    bool IsComplete() const;
    void SetComplete(bool on);
    // The rows taken when the history's end made the store complete (0 while
    // it is not): the rows after it are live ones, the history's seam too.
    uint64_t GetCompleteAppendCount() const;
    // The feed's error reply to the running request ("Invalid symbol"), empty
    // when it sent none; emptied when the next request goes out.
    std::string GetFeedError() const;
    void SetFeedError(std::string text);
    // Whether the history, asked again after lost live lines, still began
    // after the rows shown on its last try: trades between them may be
    // missing. Cleared when the next request goes out.
    bool HasHistoryGap() const;
    void SetHistoryGap(bool on);
    int GetPriceDisplayCode() const;
    void SetPriceDisplayCode(int code);
    bool GetExchangeFormat() const;
    void SetExchangeFormat(bool on);
    bool IsOwned() const;
    void SetOwned(bool on);
    bool GetQuoteUpdates() const;
    void SetQuoteUpdates(bool on);
    bool GetExtendedTrades() const;
    void SetExtendedTrades(bool on);
    int GetViewOffset() const;
    void SetViewOffset(int offset);
    // Freezes a view that follows the newest row where it stands and gives
    // the rows it then shows, in one hold of the lock: a row appended in
    // between would count and shift it.
    int FreezeViewRows();

    // Bytes held by the rows, for the memory benchmark.
    size_t RowBytes() const;

private:
    friend class CTNSStoreRegistry;

    HistoryGroup GroupLocked() const { return GroupOfType(m_requestType); }
    const std::vector<int>& OrderLocked() const;
    uint32_t InternLocked(std::string_view text, int slot);
    void AppendRowLocked(const TNS_TRADE_RECORD& record);
    int RowLimitLocked() const;
    void DropOldestLocked();
    bool PassesFilterLocked(const TNS_TRADE_RECORD& record) const;
    bool ConditionMet(int column, int op, const std::string& value, const TNS_TRADE_RECORD& r) const;
    void ReadRowLocked(size_t index, TNS_TRADE_RECORD& r) const;
    void CellTextLocked(int displayedColumn, size_t index, CELL& cell) const;
    void WriteRowLocked(size_t index, const TNS_TRADE_RECORD& r);

    int m_requestType = -1;
    SegmentedColumn<sTIME_W_MICROSECONDS> m_stamp;
    SegmentedColumn<double> m_open, m_high, m_low, m_close, m_price, m_bid, m_ask;
    SegmentedColumn<int64_t> m_bidSize, m_askSize, m_openInterest;
    SegmentedColumn<int64_t> m_incVol, m_volume; // a bar's period volume passes 32 bits
    SegmentedColumn<uint64_t> m_tickId;
    SegmentedColumn<char> m_info;
    SegmentedColumn<uint32_t> m_marketCenter, m_conditions; // indexes into m_texts
    std::vector<std::string> m_texts;
    std::unordered_map<std::string, uint32_t> m_textIndex;
    uint32_t m_lastText[2] = {0, 0}; // texts repeat row after row: checked before the index

    std::array<COLORREF, ColourCount> m_colours{};
    std::vector<int> m_tickOrder, m_intervalOrder, m_dayOrder;
    std::vector<std::string> m_filterColumns;
    std::vector<int> m_filterOperators;
    std::vector<std::string> m_filterValues;
    bool m_matchAll = false;
    bool m_filtering = false;
    bool m_complete = false;
    std::string m_feedError;
    bool m_historyGap = false;
    int m_displayCode = kDefaultDisplayCode;
    bool m_exchangeFormat = false;
    bool m_owned = true;
    bool m_quoteUpdates = false;
    bool m_extendedTrades = false;
    int m_viewOffset = -1;
    uint64_t m_appendCount = 0;
    uint64_t m_completeAppendCount = 0;
    bool m_holdOldest = false;
    int m_liveRowLimit = kLiveRowLimit;

    uint64_t m_requestNumber = 0; // the registry's, under its lock
    const void* m_requestThread = nullptr; // the thread the request went out on, likewise
};

} // namespace halv::timesales
