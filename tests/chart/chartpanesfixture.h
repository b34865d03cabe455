#pragma once

// The draw manager and its panes over a history record of the test's own,
// for the panes' tests: the record, a host redrawn as when the request
// completes, and a fake study that counts what the panes ask of it.

#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/panes/chartpanehost.h"
#include "controls/chart/panes/studychart.h"
#include "outside/chart2d/chart2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace charttest {

using namespace halv;
using namespace halv::chart;
using chart2d::Axis;

using DM = CHistChartDrawManager;

inline int RequestTypeOf(int dataType)
{
    const int types[] = {kHTX, kHIX, kHDX, kHWX, kHMX};
    return types[dataType];
}

// A record of one data kind whose bar i opens at close(i) - 0.5, ranges a
// point around it and closes at close(i); one bar a minute (a day for daily
// and longer) from 2026-12-14 09:30.
struct Record {
    CChartHistRequest request;
    explicit Record(int dataType) { request.SetRequestType(RequestTypeOf(dataType)); request.SetPriceFormatCode(12); }
    void Add(double close, int size = 100, int64_t total = 0, int micro = 0)
    {
        const int i = request.GetRowCount();
        const bool days = request.GetRequestType() >= kHDX;
        sHIST_ROW row;
        row.timeStamp.dateTime = days ? OleDateTime(2026, 1, 1, 0, 0, 0) + OleDateTimeSpan(i, 0, 0, 0)
                                      : OleDateTime(2026, 12, 14, 9, 30, 0) + OleDateTimeSpan(0, 0, i, 0);
        row.timeStamp.microseconds = micro;
        row.last = row.close = close;
        row.open = close - 0.5;
        row.high = close + 1;
        row.low = close - 1;
        row.size = size;
        row.totalVolume = total;
        ASSERT_TRUE(request.AppendRow(row));
    }
};

// A host whose draw manager reads rec, redrawn as when the request completes.
struct Pane {
    CChartPaneHost host;
    Pane(Record& rec, int dataType, const ChartPaneSettings& settings = {}, int zoom = 3, int width = 1200)
        : host(settings, QSize(width, 700))
    {
        host.ViewState() = CChartViewState(zoom);
        DM& dm = host.DrawManager();
        dm.SetRequest(&rec.request);
        dm.SetDataType(dataType);
        dm.GetPriceChart().SetupPane();
        host.ViewState().OnFirstCompletion(rec.request.GetRowCount());
        dm.OnRequestComplete();
    }
    DM& dm() { return host.DrawManager(); }
    CHistPriceChart& price() { return host.DrawManager().GetPriceChart(); }
    CChart2D& chart() { return *host.PaneControl(0); }
    std::vector<std::pair<double, QString>> Labels(Axis a) { return chart().ValueLabels(a); }
};

// A study that counts its fills and writes one value per point.
class FakeStudy : public CStudyChart {
public:
    explicit FakeStudy(int type) : m_type(type) {}
    double GetHigh(int) const override { return 0; }
    double GetLow(int) const override { return 0; }
    double GetOpen(int) const override { return 0; }
    double GetClose(int) const override { return 0; }
    std::int64_t GetVolume(int) const override { return 0; }
    int GetBarCount() const override { return 0; }
    void Fill() override
    {
        if (throws)
            throw std::runtime_error("broken study");
        ++fills;
        collapsedAtFill = m_owner->IsCollapsed();
        m_chart->SetSeriesCount(1, 2);
        m_chart->SetPointCount(1, 1, 4);
        m_chart->SetPointCount(1, 2, 4);
        m_chart->SetY(1, 1, 2, 55.04);
        m_chart->SetY(1, 2, 2, 0.1);
    }
    void SetXRange(int newCount) override { appended += newCount; }
    QString GetHeaderText() const override { return QStringLiteral("fake"); }
    void UpdateHeader() override { ++headers; }
    int GetStudyIndex() const override { return m_type; }

    int fills = 0, appended = 0, headers = 0;
    bool collapsedAtFill = false;
    bool throws = false;

private:
    int m_type;
};

inline FakeStudy* Study(DM& dm, int i) { return static_cast<FakeStudy*>(dm.GetStudyCharts()[size_t(i)].get()); }

struct StudyPanes : ::testing::Test {
    Record rec{DM::Minute};
    void SetUp() override
    {
        for (int i = 0; i < 200; ++i)
            rec.Add(50 + std::sin(i / 10.0));
    }
    static void Factory(DM& dm)
    {
        dm.SetStudyFactory([](int type) { return std::make_unique<FakeStudy>(type); });
    }
};

} // namespace charttest
