// The chart window at its record's bound, against nyrolink on a manual
// clock: trades written into the record as the request thread writes live
// ones, until the oldest rows leave. The window keeps drawing the newest
// trade; a trendline and a bar chosen for deletion stay on their trades.

#include "chart/chartstudywindowfixture.h"
#include "chart/progressturns.h"

#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/panes/basetrend.h"
#include "controls/chart/panes/histchartdrawmanager.h"
#include "platform/dialogs.h"
#include "support/testenv.h"

#include <QScrollBar>

using namespace halv;
using namespace halv::chart;
using namespace charttest;

namespace {

constexpr int kBound = int(CChartHistRequest::kLiveRowLimit);

// Live trades after the record's last row, one microsecond apart, each
// stamp its own.
struct Trades {
    explicit Trades(CChartHistRequest* record) : m_record(record)
    {
        const sTIME_W_MICROSECONDS last = record->GetTime(record->GetRowCount() - 1);
        m_stamp = last.dateTime;
        m_micros = last.microseconds;
    }
    void Add(int count, double price = 100)
    {
        for (int i = 0; i < count; ++i) {
            sHIST_ROW row;
            if (++m_micros == 1000000) {
                m_micros = 0;
                m_stamp += OleDateTimeSpan(0, 0, 0, 1);
            }
            row.timeStamp = {m_stamp, m_micros};
            row.last = row.bid = row.ask = price + (i % 50) * 0.01;
            if (i + 1 == count)
                row.last = price; // the newest trade has the price asked for
            row.size = 100;
            row.basis = "C";
            ASSERT_TRUE(m_record->AppendRow(row));
        }
    }
    // Trades until the record holds its bound, then extra more.
    void FillPast(int extra, double price = 100) { Add(kBound - m_record->GetRowCount() + extra, price); }

    CChartHistRequest* m_record;
    OleDateTime m_stamp;
    int m_micros = 0;
};

double LastDrawnPrice(CChartDlg* chart)
{
    CChart2D* price = chart->PaneControl(0);
    return price->Y(1, 1, price->PointCount(1, 1));
}

bool SameStamp(const sTIME_W_MICROSECONDS& a, const sTIME_W_MICROSECONDS& b)
{
    return a.dateTime == b.dateTime && a.microseconds == b.microseconds;
}

// The row of a stamp, -1 when the record no longer holds it.
int RowOf(const CChartHistRequest* record, const sTIME_W_MICROSECONDS& stamp)
{
    for (int i = record->GetRowCount() - 1; i >= 0; --i)
        if (SameStamp(record->GetTime(i), stamp))
            return i;
    return -1;
}

struct ChartAtItsBound : ChartStudyWindow {
    CChartDlg* OpenTicks()
    {
        Store(QStringLiteral("RequestDataType"), QStringLiteral("0"));
        Store(QStringLiteral("Number of displayed study charts"), QStringLiteral("1"));
        Store(QStringLiteral("Type of study chart 0"), QString::number(CHistChartDrawManager::MFI));
        CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 700));
        EXPECT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
        return chart;
    }
    // The price pane's point of a bar in view, and a right click on it.
    static void RightClickOn(CChartDlg* chart, int point)
    {
        CChart2D* price = chart->PaneControl(0);
        QPoint p;
        price->DataToPixel(1, price->X(1, 1, point), price->Y(1, 1, point), p.rx(), p.ry());
        emit price->mouseDown(chart2d::kButtonRight, 0, p.x(), p.y());
    }
};

} // namespace

TEST_F(ChartAtItsBound, ATickChartKeepsTakingAndDrawingTheNewestTrade)
{
    CChartDlg* chart = OpenTicks();
    CChartHistRequest* record = chart->Request();
    Trades trades(record);
    trades.FillPast(500, 131.25);
    ASSERT_EQ(record->GetRowCount(), kBound);
    ASSERT_GT(record->DroppedRows(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return LastDrawnPrice(chart) == 131.25; }, kLimitMs))
        << "drawn: " << LastDrawnPrice(chart);
    const QString available = QStringLiteral("%1 datapoints available.  Displaying 120.").arg(kBound);
    EXPECT_EQ(chart->StatusText(0), available);

    // At the bound each trade comes in as the oldest leaves: the row count
    // stays, and the window still draws every new trade at its right edge.
    for (const double newest : {140.5, 139.75, 141.0}) {
        const int64_t dropped = record->DroppedRows();
        trades.Add(1, newest);
        EXPECT_EQ(record->GetRowCount(), kBound);
        EXPECT_EQ(record->DroppedRows(), dropped + 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return LastDrawnPrice(chart) == newest; }, kLimitMs))
            << newest << " drawn: " << LastDrawnPrice(chart);
        EXPECT_EQ(chart->ScrollBar()->value(), chart->ScrollBar()->maximum());
    }
    EXPECT_EQ(chart->StatusText(0), available);
    // The study pane is drawn afresh from the kept rows: no value outside 0..100.
    CChart2D* mfi = chart->PaneControl(1);
    for (int p = 1; p <= mfi->PointCount(1, 1); ++p) {
        const double v = mfi->Y(1, 1, p);
        if (!mfi->IsHole(1, v)) {
            EXPECT_GE(v, 0.0) << p;
            EXPECT_LE(v, 100.0) << p;
        }
    }
    EXPECT_TRUE(chart->window()->grab().save(halvtest::outputDir() + QStringLiteral("/chart-at-bound.png")));
}

TEST_F(ChartAtItsBound, ATrendlineStaysOnItsTradesUntilBothHaveLeft)
{
    CChartDlg* chart = OpenTicks();
    CChartHistRequest* record = chart->Request();
    PlaceSloping(chart, 20, 100);
    ASSERT_EQ(chart->Trendlines().GetCount(), 1);
    const CBaseTrend* trend = chart->Trendlines().List(CBaseTrend::Sloping).Trends().front().get();
    int start = 0, end = 0;
    trend->GetAnchorBars(start, end);
    const int base = chart->DrawManager().GetBarNumberBase();
    const sTIME_W_MICROSECONDS startStamp = record->GetTime(start - base), endStamp = record->GetTime(end - base);

    // Rows leave the front, fewer than lie before the trendline's start.
    Trades trades(record);
    const int before = start - base;
    trades.FillPast(before / 2);
    ASSERT_TRUE(ProgressTurns(chart, 2));
    ASSERT_EQ(chart->Trendlines().GetCount(), 1);
    trend->GetAnchorBars(start, end);
    const int nowBase = chart->DrawManager().GetBarNumberBase();
    EXPECT_EQ(nowBase, record->DroppedRows());
    EXPECT_GT(nowBase, 0);
    EXPECT_TRUE(SameStamp(record->GetTime(start - nowBase), startStamp)) << "the start stays on its trade";
    EXPECT_TRUE(SameStamp(record->GetTime(end - nowBase), endStamp)) << "the end stays on its trade";

    // Its start leaves: it stays while its end is held.
    trades.Add(before - before / 2 + 1);
    ASSERT_TRUE(ProgressTurns(chart, 2));
    EXPECT_EQ(RowOf(record, startStamp), -1);
    EXPECT_EQ(chart->Trendlines().GetCount(), 1);
    // Both ends gone: the trendline goes with them.
    trades.Add(end - start);
    ASSERT_TRUE(ProgressTurns(chart, 2));
    EXPECT_EQ(RowOf(record, endStamp), -1);
    EXPECT_EQ(chart->Trendlines().GetCount(), 0);
    EXPECT_EQ(chart->Trendlines().List(CBaseTrend::Sloping).Trends().size(), 0u);
}

TEST_F(ChartAtItsBound, DeleteBarAnsweredAfterDropsRemovesTheBarChosen)
{
    CChartDlg* chart = OpenTicks();
    CChartHistRequest* record = chart->Request();
    Trades trades(record);
    trades.FillPast(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return LastDrawnPrice(chart) == 100; }, kLimitMs));
    ASSERT_TRUE(ProgressTurns(chart, 1));

    // The question is open while 300 rows come and 300 leave.
    const int point = 60;
    const sTIME_W_MICROSECONDS chosen = record->GetTime(chart->ViewState().GetFirstVisibleIndex() + point - 1);
    const sTIME_W_MICROSECONDS neighbour = record->GetTime(chart->ViewState().GetFirstVisibleIndex() + point);
    DialogScript script;
    int asked = 0;
    script.answerMessageBox([&](const DialogRecord& d) {
        ++asked;
        EXPECT_TRUE(d.text.startsWith(QStringLiteral("Do you really want to delete this tick?"))) << d.text.toStdString();
        trades.Add(300);
        EXPECT_TRUE(ProgressTurns(chart, 2));
        return IDYES;
    });
    RightClickOn(chart, point);
    ASSERT_EQ(asked, 1);
    EXPECT_EQ(RowOf(record, chosen), -1) << "the chosen trade is gone";
    EXPECT_GE(RowOf(record, neighbour), 0) << "its neighbour stays";
    EXPECT_EQ(record->GetRowCount(), kBound - 1);

    // A bar that left the record before the answer: nothing is deleted.
    ASSERT_TRUE(ProgressTurns(chart, 2));
    const sTIME_W_MICROSECONDS early = record->GetTime(chart->ViewState().GetFirstVisibleIndex() + point - 1);
    script.answerMessageBox([&](const DialogRecord&) {
        trades.Add(kBound);
        EXPECT_TRUE(ProgressTurns(chart, 2));
        return IDYES;
    });
    RightClickOn(chart, point);
    EXPECT_EQ(RowOf(record, early), -1);
    EXPECT_EQ(record->GetRowCount(), kBound);
    EXPECT_EQ(chart->StatusText(0), QString::fromLatin1(chart::kDeletedBarGone));
}
