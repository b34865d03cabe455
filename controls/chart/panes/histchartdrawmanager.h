#pragma once

// Feeds every pane of a chart from the current history record: bar values
// by data kind, date and time texts, the study panes' creation, the redraw
// of all panes together, and the data tip across the panes.

#include "controls/chart/engine/histdata.h"
#include "controls/chart/panes/histpricechart.h"
#include "controls/history/timewmicroseconds.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace halv::chart {

class CChartHistRequest;
class CChartPaneOwner;
class CStudyChart;

class CHistChartDrawManager {
public:
    enum DataType { Tick = 0, Minute = 1, Daily = 2, Weekly = 3, Monthly = 4 };
    enum StudyType { RSI, Momentum, ROC, OBV, MACD, Stochastics, Volume, MoneyFlow, MFI, ADX };
    static constexpr int kMaxStudies = 10;
    static constexpr std::int64_t kMaxBarNumberBase = 1'000'000'000;
    using Studies = std::array<std::unique_ptr<CStudyChart>, kMaxStudies>;
    // Makes the pane of a study type; null for a type it does not know.
    using StudyFactory = std::function<std::unique_ptr<CStudyChart>(int type)>;

    explicit CHistChartDrawManager(CChartPaneOwner* owner = nullptr);
    virtual ~CHistChartDrawManager();

    void SetOwner(CChartPaneOwner* owner);
    void SetStudyFactory(StudyFactory factory) { m_factory = std::move(factory); }
    void SetRequest(CChartHistRequest* request) { m_request = request; }
    CChartHistRequest* GetRequest() const { return m_request; }
    void SetDataType(int type) { m_dataType = type; }
    int GetDataType() const { return m_dataType; }
    bool IsBarData() const { return m_dataType != Tick; }
    bool IsModified() const { return m_modified; }
    // The request's price display code, or the record's default without one.
    int GetPriceFormatCode() const;

    int GetBarCount() const;
    // The rows that had left the record's front when the panes were last
    // drawn: what the panes show is numbered from there. What the user
    // placed or chose is held by that number (dropped + index), so it stays
    // on its row while older rows go.
    std::int64_t GetDroppedWhenDrawn() const { return m_droppedWhenDrawn; }
    // The same as an int, the bar number of the drawn row 0 that trendlines
    // count from.
    int GetBarNumberBase() const { return BarNumberOf(m_droppedWhenDrawn); }
    // Bar numbers are ints: a billion rows is days of the busiest feed;
    // past it the numbers stop growing and anchors follow the index.
    static int BarNumberOf(std::int64_t dropped) { return int(std::min(dropped, kMaxBarNumberBase)); }
    // The record's index now of the row drawn at index i (rows may have left
    // the front since the drawing); below 0 once it has left.
    int LiveIndexOf(int i) const;
    virtual double GetHigh(int i) const;
    virtual double GetLow(int i) const;
    virtual double GetOpen(int i) const;
    virtual double GetClose(int i) const;
    virtual std::int64_t GetVolume(int i) const;
    // GetVolume of rows first .. first + count - 1 added up, without a
    // pass over every row when it asks for (nearly) all of them.
    double SumVolumes(int first, int count) const;
    sHIST_DATA GetBar(int i) const;
    sTIME_W_MICROSECONDS GetTime(int i) const;
    QString GetDateLabel(int i) const;
    QString GetTimeLabel(int i) const;
    QString GetTimeText(int i, bool withMicroseconds) const;

    virtual CHistPriceChart& GetPriceChart() { return m_price; }
    const CHistPriceChart& GetPriceChart() const { return m_price; }
    virtual const Studies& GetStudyCharts() const { return m_studies; }

    void CreateStudyCharts();
    // Empties every pane: no bars, labels, header values or marker remain.
    void ClearPanes();
    virtual void RedrawAll(int position);
    void OnRequestComplete();
    // count rows came at the end; dropped rows left at the front, so every
    // index moved: the panes are drawn afresh from the view's position.
    virtual void OnDataAppended(int count, int dropped = 0);
    void RemoveBar(int i);
    // Removes the row numbered dropped + index when the record still holds
    // it with that stamp; false once it has left.
    bool RemoveBarNumbered(std::int64_t number, const sTIME_W_MICROSECONDS& stamp);
    virtual QString GetDataTipText(int point) const;
    virtual void RedrawTrendlines();

private:
    double PriceAt(int i, double (CChartHistRequest::*column)(int) const) const;
    void SetMarkers();

    void NoteDropped();

    bool m_modified = false;
    std::int64_t m_droppedWhenDrawn = 0;
    CChartPaneOwner* m_owner = nullptr;
    CHistPriceChart m_price;
    Studies m_studies;
    CChartHistRequest* m_request = nullptr;
    int m_dataType = Tick;
    StudyFactory m_factory;
};

} // namespace halv::chart
