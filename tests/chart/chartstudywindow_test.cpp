// The study panes of the chart window against nyrolink: the ten studies of a
// stored study list with their headers, two charts on different symbols each
// computing from their own bars, the panes stacked by their fractions; the
// panes' mouse and keys (marker, data tip, deletion, menus, symbol typing)
// and printing to PDF.
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/pages/buttonforcolor.h"
#include "controls/chart/pages/settingsheet.h"
#include "controls/chart/panes/basetrend.h"
#include "controls/chart/panes/histchartdrawmanager.h"
#include "controls/chart/panes/studychart.h"
#include "controls/chart/studies/studybars.h"
#include "controls/chart/studies/studycalculator.h"
#include "controls/chart/window/chartctrl.h"
#include "controls/chart/window/chartdlg.h"
#include "controls/chart/window/chartpaneevents.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "outside/chart2d/chart2d.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "support/postedmarker.h"
#include "support/testenv.h"
#include "support/testfeed.h"
#include "chart/progressturns.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QSpinBox>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace halv;
using namespace halv::chart;

namespace {

constexpr int kLimitMs = 30000;

// A chart's bars as the studies read them.
struct ManagerBars : CStudyBars {
    explicit ManagerBars(CHistChartDrawManager& m) : dm(m) {}
    double GetHigh(int row) const override { return dm.GetHigh(row); }
    double GetLow(int row) const override { return dm.GetLow(row); }
    double GetClose(int row) const override { return dm.GetClose(row); }
    std::int64_t GetVolume(int row) const override { return dm.GetVolume(row); }
    int GetBarCount() const override { return dm.GetBarCount(); }
    CHistChartDrawManager& dm;
};

void Store(const QString& name, const QString& text)
{
    RegistryStore::writeString(RegRoot::CurrentUser, chart::kSettingsKey, name, text);
}

struct ChartStudyWindow : ::testing::Test {
    void SetUp() override
    {
        ClearKey();
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        Corewell::IsSuiteRunning(0);
    }
    void TearDown() override
    {
        hosts.clear();
        WindowBus::instance().releaseInstance(Corewell::MainProgramName());
        ClearKey();
    }
    static void ClearKey()
    {
        for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, chart::kSettingsKey))
            RegistryStore::deleteValue(RegRoot::CurrentUser, chart::kSettingsKey, v.name);
    }
    // A daily chart showing these studies, the price pane at the top half.
    static void StoreStudies(const std::vector<int>& types)
    {
        Store(QStringLiteral("RequestDataType"), QStringLiteral("2"));
        Store(QStringLiteral("Number of displayed study charts"), QString::number(types.size()));
        const double share = 0.5 / double(types.size());
        for (size_t i = 0; i < types.size(); ++i) {
            Store(QStringLiteral("Type of study chart %1").arg(i), QString::number(types[i]));
            Store(QStringLiteral("Top of chart %1").arg(i + 1), QString::number(0.5 + share * double(i)));
        }
    }
    CChartDlg* Open(const QString& symbol, QSize size = QSize(1000, 900))
    {
        auto host = std::make_unique<QWidget>();
        host->resize(size);
        auto* ctrl = new CChartCtrl(host.get());
        ctrl->setGeometry(host->rect());
        host->show();
        hosts.push_back(std::move(host));
        CChartDlg* chart = ctrl->ChartDlg();
        QLineEdit* edit = chart->SymbolBox()->lineEdit();
        QTest::keyClicks(edit, symbol);
        QTest::keyClick(edit, Qt::Key_Return);
        return chart;
    }
    static bool WaitLoaded(CChartDlg* chart)
    {
        static const QRegularExpression kAvailable(QStringLiteral("^\\d+ datapoints available\\."));
        return QTest::qWaitFor([&] { return kAvailable.match(chart->StatusText(0)).hasMatch(); }, kLimitMs);
    }

    // A sloping trendline placed by the mouse from 10% to 90% of the price range.
    static void PlaceSloping(CChartDlg* chart, int from, int to)
    {
        CChart2D* price = chart->PaneControl(0);
        const auto [low, high] = price->AxisShownRange(chart2d::Axis::Y);
        chart->OnCommand(chart::ID_TRENDLINES[1]);
        for (const auto& [point, share] : {std::pair{from, 0.1}, std::pair{to, 0.9}}) {
            QPoint p;
            price->DataToPixel(1, price->X(1, 1, point), low + (high - low) * share, p.rx(), p.ry());
            emit price->mouseMove(0, 0, p.x(), p.y());
            emit price->mouseDown(chart2d::kButtonLeft, 0, p.x(), p.y());
        }
    }
    // The price pane's pixels of colour c.
    static int PixelsOf(CChartDlg* chart, const QColor& c)
    {
        const QImage image = chart->PaneControl(0)->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == c;
        return count;
    }
    // Settings: the sloping kind takes colour c and width w on the upper studies page; OK.
    static bool SetSlopingStyle(CChartDlg* chart, const QColor& c, int width)
    {
        DialogScript script;
        script.answerColor(c);
        ModalWatcher watcher([&](QWidget* dialog) {
            auto* sheet = qobject_cast<chart::CSettingSheet*>(dialog);
            ASSERT_TRUE(sheet);
            sheet->SetActivePage(2);
            QWidget* upper = &sheet->m_upperPage;
            upper->findChild<QComboBox*>("334")->setCurrentIndex(1);
            QTest::mouseClick(upper->findChild<chart::CButtonForColor*>("337"), Qt::LeftButton);
            upper->findChild<QSpinBox*>("320")->setValue(width);
            sheet->PressButton(PSBTN_OK);
        });
        chart->OnCommand(chart::ID_SETTINGS);
        return watcher.fired();
    }

    halvtest::TestFeed feed;
    std::vector<std::unique_ptr<QWidget>> hosts;
};

// Each displayed point of a pane's series 1 against a fresh calculation.
void ExpectOwnValues(CChartDlg* chart, int pane, int study)
{
    ManagerBars bars(chart->DrawManager());
    CChart2D* control = chart->PaneControl(pane);
    CStudyCalculator calc(bars, control->HoleValue(1));
    const int first = chart->ViewState().GetFirstVisibleIndex();
    const int n = control->PointCount(1, 1);
    ASSERT_GT(n, 30);
    int checked = 0;
    for (int p = 1; p <= n; ++p) {
        const int row = first + p - 1;
        double expected = control->HoleValue(1);
        if (study == CHistChartDrawManager::RSI) {
            expected = calc.ComputeRSI(row);
        } else if (study == CHistChartDrawManager::MACD) {
            double signal = expected;
            calc.ComputeMACD(row, expected, signal);
        } else {
            double plus = expected, minus = expected;
            calc.ComputeADX(row, plus, minus, expected);
        }
        const double shown = control->Y(1, 1, p);
        if (control->IsHole(1, shown) || control->IsHole(1, expected))
            continue;
        EXPECT_NEAR(shown, expected, 1e-9) << "pane " << pane << " point " << p;
        ++checked;
    }
    EXPECT_GT(checked, n / 2);
}

} // namespace

TEST_F(ChartStudyWindow, AFreshUserSeesOneVolumePaneBelowTheTwoThirdMark)
{
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(900, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const CChartsResizer& r = chart->Resizer();
    ASSERT_EQ(r.PaneCount(), 2);
    const int h = chart->PaneArea()->height();
    EXPECT_NEAR(r.Top(1), 0.66 * h, 1.0);
    EXPECT_EQ(chart->PaneControl(1)->geometry(), QRect(0, r.Top(1), chart->PaneArea()->width(), h - r.Top(1)));
    EXPECT_TRUE(chart->PaneControl(1)->isVisible());
    EXPECT_FALSE(chart->PaneControl(2)->isVisible());
    EXPECT_TRUE(chart->PaneControl(1)->HeaderText(1).startsWith("Volume, average: "))
        << chart->PaneControl(1)->HeaderText(1).toStdString();
}

TEST_F(ChartStudyWindow, TheTenStudiesDrawWithTheirHeadersAndValuesUnderTheMarker)
{
    StoreStudies({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 1100));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const char* starts[] = {"RSI, ", "MOM, ", "ROC, ", "OBV, ", "MACD", "Slow STO, ", "Volume, ", "Money Flow, ",
                            "Money Flow Index, ", "ADX, "};
    static const QRegularExpression kValue(QStringLiteral("[:-] -?[\\d,]+(\\.\\d+)?( in \\d+s)?$"));
    chart->SetCursorPoint(10);
    for (const auto& study : chart->DrawManager().GetStudyCharts())
        if (study)
            study->UpdateHeader();
    for (int pane = 1; pane <= 10; ++pane) {
        CChart2D* control = chart->PaneControl(pane);
        EXPECT_TRUE(control->isVisible()) << pane;
        EXPECT_GT(control->height(), 16) << pane;
        const QString header = control->HeaderText(1);
        EXPECT_TRUE(header.startsWith(QLatin1String(starts[pane - 1]))) << header.toStdString();
        EXPECT_TRUE(kValue.match(header).hasMatch()) << "a value under the marker: " << header.toStdString();
        EXPECT_GT(control->PointCount(1, 1), 0) << pane;
    }
}

TEST_F(ChartStudyWindow, TwoChartsOnDifferentSymbolsEachComputeFromTheirOwnBars)
{
    StoreStudies({0, 4, 9});
    CChartDlg* ibm = Open(QStringLiteral("IBM"));
    CChartDlg* msft = Open(QStringLiteral("MSFT"));
    ASSERT_TRUE(WaitLoaded(ibm)) << ibm->StatusText(0).toStdString();
    ASSERT_TRUE(WaitLoaded(msft)) << msft->StatusText(0).toStdString();
    ASSERT_NE(ibm->DrawManager().GetClose(5), msft->DrawManager().GetClose(5));
    for (CChartDlg* chart : {ibm, msft, ibm}) {
        chart->DrawManager().RedrawAll(chart->ViewState().GetScroll().position);
        ExpectOwnValues(chart, 1, CHistChartDrawManager::RSI);
        ExpectOwnValues(chart, 2, CHistChartDrawManager::MACD);
        ExpectOwnValues(chart, 3, CHistChartDrawManager::ADX);
    }
}

// ------------------------------------------------------------ pane events

namespace {

int Pixel(CChart2D* chart, int point, int series, int& y)
{
    int x = 0;
    chart->PointToPixel(1, series, point, x, y);
    return x;
}

} // namespace

TEST_F(ChartStudyWindow, TheMarkerFollowsTheMouseOnEveryPaneOnlyOnceDataHasCome)
{
    StoreStudies({0, 6});
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    CChart2D* rsi = chart->PaneControl(1);
    emit rsi->mouseMove(0, 0, 300, 20);
    EXPECT_EQ(chart->CursorPoint(), chart2d::kMarkerOff) << "before the first data nothing moves";
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();

    int y = 0;
    const int x = Pixel(rsi, 40, 1, y);
    const QString before = chart->PaneControl(2)->HeaderText(1);
    emit rsi->mouseMove(0, 0, x, 5);
    EXPECT_EQ(chart->CursorPoint(), 40);
    for (int pane = 0; pane <= 2; ++pane)
        EXPECT_EQ(chart->PaneControl(pane)->MarkerPoint(), 40) << pane;
    EXPECT_NE(chart->PaneControl(2)->HeaderText(1), before);
    EXPECT_TRUE(chart->PaneControl(2)->HeaderText(1).contains(" Vol: "));
}

TEST_F(ChartStudyWindow, ALeftClickNearABarShowsItsDataTipAndFarAwayHidesIt)
{
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    CChart2D* price = chart->PaneControl(0);
    int y = 0;
    const int x = Pixel(price, 60, 1, y);
    emit price->mouseDown(chart2d::kButtonLeft, 0, x + 3, y - 4);
    ASSERT_EQ(price->LabelCount(), 1);
    EXPECT_TRUE(price->IsLabelVisible(1));
    EXPECT_EQ(price->LabelText(1), chart->DrawManager().GetDataTipText(60));
    EXPECT_EQ(chart->StatusText(0), "Ready");

    // Up the plot from the bar until every bar is more than 9 pixels away.
    int far = y;
    while (far > price->PlotRect().top() && chart->NearestBar(x, far).second <= CChartPaneEvents::kTipDistance)
        --far;
    ASSERT_GT(chart->NearestBar(x, far).second, CChartPaneEvents::kTipDistance);
    emit price->mouseDown(chart2d::kButtonLeft, 0, x, far);
    EXPECT_FALSE(price->IsLabelVisible(1));
}

TEST_F(ChartStudyWindow, ARightClickOnABarAsksAndDeletesItAndRestoreBarsBringsItBack)
{
    StoreStudies({6});
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    CHistChartDrawManager& dm = chart->DrawManager();
    const int rows = dm.GetBarCount();
    const int point = 50;
    const int row = point + chart->ViewState().GetFirstVisibleIndex() - 1;
    const QString date = dm.GetTime(row).dateTime.FormatQ("%Y/%m/%d");
    const QString next = dm.GetTime(row + 1).dateTime.FormatQ("%Y/%m/%d");
    CChart2D* price = chart->PaneControl(0);
    int y = 0;
    const int x = Pixel(price, point, 1, y);

    DialogScript script;
    script.answerMessageBox(IDNO).answerMessageBox(IDYES);
    emit price->mouseDown(chart2d::kButtonRight, 0, x, y);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->caption, "Interval deletion");
    EXPECT_TRUE(script.last()->text.startsWith("Do you really want to delete this interval?\n\nDate: " + date + "\n"))
        << script.last()->text.toStdString();
    EXPECT_TRUE(script.last()->text.contains("Hi: ")) << script.last()->text.toStdString();
    EXPECT_EQ(dm.GetBarCount(), rows) << "No keeps the bar";
    emit price->mouseDown(chart2d::kButtonRight, 0, x, y);
    EXPECT_EQ(dm.GetBarCount(), rows - 1);
    EXPECT_EQ(dm.GetTime(row).dateTime.FormatQ("%Y/%m/%d"), next);
    EXPECT_TRUE(dm.IsModified());

    std::unique_ptr<QMenu> menu(chart->BuildPaneMenu(0, nullptr));
    EXPECT_EQ(menu->objectName(), "129");
    EXPECT_TRUE(menu->findChild<QAction*>("32787")->isEnabled()) << "Restore Bars";
    EXPECT_FALSE(menu->findChild<QAction*>("32777")->isEnabled()) << "Restore Ticks";

    script.answerMessageBox(IDYES);
    menu->findChild<QAction*>("32787")->trigger();
    EXPECT_EQ(script.last()->text, "Restore deleted intervals?");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dm.GetBarCount() == rows && !dm.IsModified(); }, kLimitMs));
}

TEST_F(ChartStudyWindow, TheStudyPaneMenuFollowsThePaneStates)
{
    StoreStudies({0, 6});
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const auto enabled = [&](int pane) {
        std::unique_ptr<QMenu> menu(chart->BuildPaneMenu(pane, nullptr));
        QString s;
        for (const char* id : {"32793", "32791", "32792"})
            s += menu->findChild<QAction*>(id)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    EXPECT_EQ(chart->BuildPaneMenu(1, chart)->objectName(), "212");
    EXPECT_EQ(enabled(1), "101");
    chart->SetCurrentPane(1);
    chart->OnCommand(chart::ID_MAXIMIZE_CHART);
    EXPECT_EQ(enabled(1), "011");
    EXPECT_EQ(enabled(2), "110");
    EXPECT_EQ(chart->Resizer().Height(0), 16) << "the maximized layout";
    EXPECT_EQ(chart->PaneControl(0)->height(), 16);
    chart->OnCommand(chart::ID_RESTORE_CHART);
    EXPECT_EQ(enabled(1), "101");
}

TEST_F(ChartStudyWindow, ALetterTypedIntoAPaneStartsTheSymbolBox)
{
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    CChart2D* price = chart->PaneControl(0);
    emit price->keyDown(37, 0); // an arrow types nothing
    EXPECT_EQ(chart->SymbolBox()->currentText(), "IBM");
    emit price->keyDown('A', 0);
    EXPECT_EQ(chart->SymbolBox()->currentText(), "A");
    EXPECT_EQ(chart->SymbolBox()->lineEdit()->cursorPosition(), 1);
}

// ------------------------------------------------------------ printing

namespace {

// The page rendered white, and the box of its ink below the title line.
QRect InkBelowTitle(const QString& pdf, const QString& png, QSizeF* points)
{
    QPdfDocument document;
    if (document.load(pdf) != QPdfDocument::Error::None || document.pageCount() != 1)
        return {};
    *points = document.pagePointSize(0);
    const QImage ink = document.render(0, (*points * 2).toSize());
    QImage image(ink.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).drawImage(0, 0, ink);
    image.save(png);
    // The title is the first ink line; the chart starts after a blank gap.
    int y = 0;
    const auto blankRow = [&](int row) {
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, row) != qRgb(255, 255, 255))
                return false;
        return true;
    };
    while (y < image.height() && blankRow(y))
        ++y;
    while (y < image.height() && !blankRow(y))
        ++y;
    while (y < image.height() && blankRow(y))
        ++y;
    QRect box;
    for (int row = y; row < image.height(); ++row)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, row) != qRgb(255, 255, 255))
                box |= QRect(x, row, 1, 1);
    return box;
}

} // namespace

TEST_F(ChartStudyWindow, PrintingScalesThePanesToThePageWithATitle)
{
    StoreStudies({0, 6});
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const QString out = halvtest::outputDir() + QLatin1Char('/');

    // Cancelled: nothing printed, Draw Chart as it was.
    DialogScript script;
    script.cancelPrint();
    const bool drawChart = chart->Command(chart::ID_DRAW_CHART)->isEnabled();
    chart->OnCommand(chart::ID_PRINT);
    EXPECT_EQ(script.count(DialogKind::Print), 1);
    EXPECT_EQ(chart->Command(chart::ID_DRAW_CHART)->isEnabled(), drawChart);

    // Landscape: three wide panes fill the width, centred down the page.
    QFile::remove(out + "chart-print-landscape.pdf");
    QPrinter landscape(QPrinter::HighResolution);
    landscape.setOutputFormat(QPrinter::PdfFormat);
    landscape.setOutputFileName(out + "chart-print-landscape.pdf");
    landscape.setPageOrientation(QPageLayout::Landscape);
    ASSERT_TRUE(chart->PrintChart(landscape));
    QSizeF points;
    QRect box = InkBelowTitle(out + "chart-print-landscape.pdf", out + "chart-print-landscape.png", &points);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GT(points.width(), points.height());
    const double width = points.width() * 2;
    EXPECT_GT(box.width(), width * 0.85) << "by the width";
    EXPECT_LT(box.height(), points.height() * 2 * 0.9);

    // Through the command on a portrait page: a tall chart fits its height.
    hosts.back()->resize(500, 1100);
    chart->parentWidget()->setGeometry(hosts.back()->rect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->PaneArea()->height() > 900; }, kLimitMs));
    QFile::remove(out + "chart-print-portrait.pdf");
    script.answerPrint(out + "chart-print-portrait.pdf");
    chart->OnCommand(chart::ID_PRINT);
    EXPECT_EQ(chart->StatusText(0), "Ready");
    box = InkBelowTitle(out + "chart-print-portrait.pdf", out + "chart-print-portrait.png", &points);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_LT(points.width(), points.height());
    EXPECT_GT(box.height(), points.height() * 2 * 0.75) << "by the height";
    EXPECT_LT(box.width(), points.width() * 2 * 0.8);
    EXPECT_NEAR(box.center().x(), points.width(), points.width() * 0.1) << "centred across";
}

// ------------------------------------------------------------ trendlines

TEST_F(ChartStudyWindow, SevenKindsOfTrendlineArePlacedFlashedAndDeleted)
{
    Store(QStringLiteral("RequestDataType"), QStringLiteral("2"));
    Store(QStringLiteral("Candle Price Chart Style"), QStringLiteral("0"));
    for (const char* kind : chart::kTrendlineKindNames)
        Store(QString::fromLatin1(kind) + QStringLiteral(" Trendline Width"), QStringLiteral("2"));
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1100, 760));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    CChart2D* price = chart->PaneControl(0);
    const auto [low, high] = price->AxisShownRange(chart2d::Axis::Y);
    const auto at = [&](int point, double share) {
        QPoint p;
        price->DataToPixel(1, price->X(1, 1, point), low + (high - low) * share, p.rx(), p.ry());
        return p;
    };
    const auto click = [&](QPoint p) { emit price->mouseDown(chart2d::kButtonLeft, 0, p.x(), p.y()); };
    const auto move = [&](QPoint p) { emit price->mouseMove(0, 0, p.x(), p.y()); };
    // Each kind: its command, then clicks with a move before each later click.
    const struct {
        int kind;
        std::vector<std::pair<int, double>> points;
    } kinds[] = {
        {0, {{8, 0.93}, {40, 0.93}}},
        {1, {{4, 0.08}, {58, 0.55}}},
        {2, {{62, 0.45}, {92, 0.6}, {92, 0.75}}},
        {3, {{96, 0.55}, {114, 0.85}, {78, 0.5}}},
        {4, {{20, 0.15}, {44, 0.45}}},
        {5, {{48, 0.75}, {70, 0.55}}},
        {6, {{100, 0.2}, {116, 0.4}}},
    };
    for (const auto& k : kinds) {
        chart->OnCommand(chart::ID_TRENDLINES[size_t(k.kind)]);
        EXPECT_TRUE(chart->StatusText(0).endsWith(" (Right click to cancel)")) << chart->StatusText(0).toStdString();
        for (size_t i = 0; i < k.points.size(); ++i) {
            const QPoint p = at(k.points[i].first, k.points[i].second);
            if (i > 0)
                move(p);
            click(p);
        }
        EXPECT_EQ(chart->Placement().Current(), nullptr) << k.kind;
        EXPECT_EQ(chart->StatusText(0).left(36), QStringLiteral("Click on the beginning point of the ")) << k.kind;
    }
    EXPECT_EQ(chart->Trendlines().GetCount(), 7);
    // A right click ends the placement without a menu.
    emit price->mouseDown(chart2d::kButtonRight, 0, 300, 200);
    EXPECT_EQ(chart->StatusText(0), "Ready");
    EXPECT_EQ(chart->Placement().State(), 0);
    emit price->mouseMove(0, 0, 10, 10);
    ASSERT_TRUE(halvtest::EarlierPostsHandled());
    EXPECT_TRUE(chart->window()->grab().save(halvtest::outputDir() + QStringLiteral("/chart-trendlines.png")));

    // "Delete Trendline..": the line flashes while the question is open.
    const CBaseTrend* horizontal = chart->Trendlines().List(0).Trends().front().get();
    const int series = horizontal->GetSeries();
    std::unique_ptr<QMenu> menu(chart->BuildPaneMenu(0, nullptr));
    EXPECT_TRUE(menu->findChild<QAction*>("32782")->isEnabled());
    menu->findChild<QAction*>("32782")->trigger();
    EXPECT_EQ(chart->StatusText(0), "Click on a trendline to delete (Right click to cancel)");
    DialogScript script;
    int toggles = 0;
    script.answerMessageBox([&](const DialogRecord& d) {
        EXPECT_EQ(d.text, "Delete flashing trendline?");
        EXPECT_EQ(d.caption, "");
        const int shape = price->SymbolShape(2, series);
        EXPECT_TRUE(QTest::qWaitFor([&] { return price->SymbolShape(2, series) != shape; }, kLimitMs));
        ++toggles;
        return IDYES;
    });
    const QPoint onLine = at(20, 0.93);
    click(onLine + QPoint(0, 11));
    EXPECT_EQ(toggles, 0) << "11 pixels away: nothing";
    click(onLine + QPoint(0, 10));
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(chart->Trendlines().GetCount(), 6);
    EXPECT_EQ(chart->Trendlines().FreeSeries().front(), series) << "its series waits for the next trendline";
    emit price->mouseDown(chart2d::kButtonRight, 0, 300, 200);

    // "Delete All Trendlines", then a new symbol on an empty chart.
    script.answerMessageBox(IDYES);
    chart->OnCommand(chart::ID_DELETE_ALL_TRENDLINES);
    EXPECT_EQ(script.last()->text, "Delete all trendlines?");
    EXPECT_EQ(chart->Trendlines().GetCount(), 0);
    EXPECT_EQ(chart->Trendlines().NextSeries(), 4);
}

TEST_F(ChartStudyWindow, WeeklyBarsAndTicksAreAskedForInTheirOwnWords)
{
    const struct {
        const char* kind;
        const char* caption;
        const char* line;
    } kinds[] = {{"3", "Interval deletion", "Do you really want to delete this interval?\n\nWeek ending: "},
                 {"0", "Tick deletion", "Do you really want to delete this tick?\n\nPrice: "}};
    for (const auto& k : kinds) {
        Store(QStringLiteral("RequestDataType"), QString::fromLatin1(k.kind));
        CChartDlg* chart = Open(QStringLiteral("IBM"));
        ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
        CHistChartDrawManager& dm = chart->DrawManager();
        const int rows = dm.GetBarCount();
        const int point = 30;
        const int row = point + chart->ViewState().GetFirstVisibleIndex() - 1;
        const QString date = dm.GetTime(row).dateTime.FormatQ("%Y/%m/%d");
        const QString time = dm.GetTimeText(row, false);
        CChart2D* price = chart->PaneControl(0);
        int y = 0;
        const int x = Pixel(price, point, 1, y);
        DialogScript script;
        script.answerMessageBox(IDYES);
        emit price->mouseDown(chart2d::kButtonRight, 0, x, y);
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1) << k.kind;
        const QString text = script.last()->text;
        EXPECT_EQ(script.last()->caption, k.caption);
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(k.line))) << text.toStdString();
        if (QLatin1String(k.kind) == QLatin1String("3"))
            EXPECT_TRUE(text.contains("Week ending: " + date + "\n")) << text.toStdString();
        else
            EXPECT_TRUE(text.endsWith("Time: " + time + " on " + date)) << text.toStdString();
        EXPECT_EQ(dm.GetBarCount(), rows - 1);
        hosts.clear();
    }
}

TEST_F(ChartStudyWindow, DraggingTheBorderMovesBothPanesAndStoresTheFraction)
{
    StoreStudies({0, 6});
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(900, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const CChartsResizer& r = chart->Resizer();
    const int border = r.Top(2);
    CChart2D* lower = chart->PaneControl(2);
    // Pressed a pixel below the border, dragged 40 pixels down.
    emit lower->mouseMove(0, 0, 200, 1);
    EXPECT_EQ(lower->cursor().shape(), Qt::SplitVCursor);
    emit lower->mouseDown(chart2d::kButtonLeft, 0, 200, 1);
    EXPECT_TRUE(r.IsDragging());
    emit lower->mouseMove(chart2d::kButtonLeft, 0, 200, 41);
    emit lower->mouseUp(chart2d::kButtonLeft, 0, 200, 41);
    EXPECT_FALSE(r.IsDragging());
    EXPECT_EQ(r.Top(2), border + 41);
    EXPECT_EQ(chart->PaneControl(1)->height(), r.Top(2) - r.Top(1));
    EXPECT_EQ(lower->geometry().top(), border + 41);
    const double stored = RegistryStore::readString(RegRoot::CurrentUser, chart::kSettingsKey,
                                                    QStringLiteral("Top of chart 2"))
                              .toDouble();
    EXPECT_NEAR(stored * chart->PaneArea()->height(), border + 41, 2.0);
}

TEST_F(ChartStudyWindow, SettingsOkGivesTheTrendlineKindItsNewStyle)
{
    Store(QStringLiteral("RequestDataType"), QStringLiteral("2"));
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const QColor magenta(255, 0, 255);
    PlaceSloping(chart, 4, 60);
    ASSERT_EQ(chart->Trendlines().List(1).Trends().size(), 1u);
    EXPECT_EQ(chart->Trendlines().List(1).Trends().front()->GetWidth(), 1);
    EXPECT_EQ(PixelsOf(chart, magenta), 0);

    ASSERT_TRUE(SetSlopingStyle(chart, magenta, 4));
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, chart::kSettingsKey, "Sloping Trendline Width"), "4");
    EXPECT_EQ(chart->Placement().Style(1).color, magenta);
    EXPECT_EQ(chart->Placement().Style(1).width, 4);
    // The charted symbol is requested again, which clears the trendlines of the old data.
    EXPECT_EQ(chart->Trendlines().GetCount(), 0);
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();

    PlaceSloping(chart, 4, 60);
    ASSERT_EQ(chart->Trendlines().List(1).Trends().size(), 1u);
    EXPECT_EQ(chart->Trendlines().List(1).Trends().front()->GetWidth(), 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PixelsOf(chart, magenta) > 100; }, kLimitMs)) << "drawn in the new colour";
}

// As a user meets it: a live tick chart, the style set in Settings, a line
// drawn; the ticks that come on move the line with the view, in its style.
TEST_F(ChartStudyWindow, ALiveTrendlineKeepsTheSettingsColourAndWidthAsTicksArrive)
{
    Store(QStringLiteral("RequestDataType"), QStringLiteral("0"));
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const QColor magenta(255, 0, 255);
    ASSERT_TRUE(SetSlopingStyle(chart, magenta, 1));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    PlaceSloping(chart, 10, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return PixelsOf(chart, magenta) > 100; }, kLimitMs));
    const int thin = PixelsOf(chart, magenta);

    ASSERT_TRUE(SetSlopingStyle(chart, magenta, 5));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    PlaceSloping(chart, 10, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return PixelsOf(chart, magenta) > 3 * thin; }, kLimitMs))
        << thin << " pixels at width 1, " << PixelsOf(chart, magenta) << " at width 5";

    const int rows = chart->Request()->GetRowCount();
    ASSERT_TRUE(feed.step(60));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->ViewState().GetScroll().max > rows; }, kLimitMs));
    ASSERT_TRUE(charttest::ProgressTurns(chart, 2));
    EXPECT_EQ(chart->Trendlines().List(1).Trends().front()->GetWidth(), 5);
    EXPECT_GT(PixelsOf(chart, magenta), 3 * thin) << "the line keeps its colour and width";
    EXPECT_TRUE(chart->window()->grab().save(halvtest::outputDir() + QStringLiteral("/chart-trendline-style.png")));
}

namespace {

// Whether the pane shows colour c at column x (or a pixel beside it) at row y.
bool InkAt(const QImage& image, int x, int y, const QColor& c)
{
    for (int dx : {0, -1, 1})
        if (image.pixelColor(x + dx, y) == c)
            return true;
    return false;
}

} // namespace

TEST_F(ChartStudyWindow, NegativeRocAndMacdBarsHangBelowTheirZeroLine)
{
    StoreStudies({CHistChartDrawManager::ROC, CHistChartDrawManager::MACD});
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 900));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const struct {
        int pane, group;
        QColor color;
    } panes[] = {{1, 1, QColor(Qt::black)}, {2, 2, chart->Settings().macdHistogramColor}};
    for (const auto& c : panes) {
        CChart2D* pane = chart->PaneControl(c.pane);
        const QImage image = pane->grab().toImage();
        int below = 0, above = 0;
        for (int p = 1; p <= pane->PointCount(c.group, 1); ++p) {
            const double x = pane->X(c.group, 1, p), v = pane->Y(c.group, 1, p);
            if (pane->IsHole(c.group, v))
                continue;
            int px = 0, zero = 0, top = 0;
            pane->DataToPixel(c.group, x, 0, px, zero);
            pane->DataToPixel(c.group, x, v, px, top);
            if (std::abs(top - zero) < 6 || !pane->PlotRect().contains(px, zero))
                continue;
            // The bar runs from the zero line to its value and not past zero.
            const int sign = top > zero ? 1 : -1;
            EXPECT_TRUE(InkAt(image, px, (zero + top) / 2, c.color)) << "pane " << c.pane << " point " << p;
            if (pane->PlotRect().contains(px, zero - 3 * sign)) {
                EXPECT_FALSE(image.pixelColor(px, zero - 3 * sign) == c.color) << "pane " << c.pane << " point " << p;
            }
            (v < 0 ? below : above) += 1;
        }
        EXPECT_GT(below, 0) << "pane " << c.pane << ": no negative bar to look at";
        EXPECT_GT(above, 0) << "pane " << c.pane;
    }
}

TEST_F(ChartStudyWindow, WithTheValueAxisOnTheRightEveryPanePlotsOverTheSameWidth)
{
    StoreStudies({CHistChartDrawManager::Volume, CHistChartDrawManager::MACD, CHistChartDrawManager::RSI});
    Store(QStringLiteral("Y Axis Orientation"), QStringLiteral("1"));
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 800));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    const CChart2D* price = chart->PaneControl(0);
    for (int pane = 1; pane <= 3; ++pane) {
        const CChart2D* study = chart->PaneControl(pane);
        EXPECT_EQ(study->mapTo(chart, study->PlotRect().topLeft()).x(), price->mapTo(chart, price->PlotRect().topLeft()).x())
            << pane;
        EXPECT_EQ(study->PlotRect().right(), price->PlotRect().right()) << pane;
        EXPECT_TRUE(study->IsAxisShown(chart2d::Axis::Y2));
        EXPECT_FALSE(study->IsAxisShown(chart2d::Axis::Y));
        EXPECT_FALSE(study->ValueLabels(chart2d::Axis::Y2).empty()) << pane;
        EXPECT_EQ(study->ValueLabels(chart2d::Axis::X), price->ValueLabels(chart2d::Axis::X)) << pane;
    }
    // The volume pane's own texts: thousands or millions, not the control's numbers.
    static const QRegularExpression kShort(QStringLiteral("^\\d+[KMB]$"));
    for (const auto& label : chart->PaneControl(1)->ValueLabels(chart2d::Axis::Y2))
        EXPECT_TRUE(kShort.match(label.second).hasMatch()) << label.second.toStdString();
    EXPECT_TRUE(chart->window()->grab().save(halvtest::outputDir() + QStringLiteral("/chart-right-axis.png")));
}

TEST_F(ChartStudyWindow, AFixedScaleHoldsTheTallestDailyVolumeInsideItsPane)
{
    Store(QStringLiteral("RequestDataType"), QStringLiteral("2"));
    Store(QStringLiteral("Price Bar Show/Hide"), QStringLiteral("1"));
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    ASSERT_GT(chart->DrawManager().GetBarCount(), 30);
    const CChart2D* volume = chart->PaneControl(1);
    double tallest = 0;
    for (int p = 1; p <= volume->PointCount(1, 1); ++p)
        tallest = std::max(tallest, volume->Y(1, 1, p));
    ASSERT_GT(tallest, 10000);
    const double top = volume->AxisShownRange(chart2d::Axis::Y).second;
    EXPECT_GE(top, tallest);
    int px = 0, py = 0;
    volume->DataToPixel(1, 1, tallest, px, py);
    EXPECT_GE(py, volume->PlotRect().top()) << "the tallest bar ends inside the pane";
}

TEST_F(ChartStudyWindow, ASymbolTheFeedDoesNotKnowEmptiesThePanesAndSaysSo)
{
    StoreStudies({CHistChartDrawManager::Volume, CHistChartDrawManager::RSI});
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    chart->SetCursorPoint(5);
    QLineEdit* edit = chart->SymbolBox()->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("NOSUCH"));
    QTest::keyClick(edit, Qt::Key_Return);
    const QString text = QString::fromLatin1(chart::kNoData).arg(QStringLiteral("NOSUCH"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->StatusText(0) == text; }, kLimitMs))
        << chart->StatusText(0).toStdString();
    EXPECT_EQ(chart->window()->windowTitle(), "NOSUCH - Chart");
    for (int pane = 0; pane <= 2; ++pane) {
        const CChart2D* control = chart->PaneControl(pane);
        EXPECT_EQ(control->PointCount(1, 1), 0) << pane;
        EXPECT_TRUE(control->ValueLabels(chart2d::Axis::X).empty()) << pane;
        EXPECT_FALSE(control->HeaderText(1).contains("Hi: ")) << control->HeaderText(1).toStdString();
        EXPECT_FALSE(control->HeaderText(1).contains("RSI: ")) << control->HeaderText(1).toStdString();
    }
    ASSERT_TRUE(charttest::ProgressTurns(chart, 2));
    EXPECT_EQ(chart->StatusText(0), text) << "the text stays";
    EXPECT_TRUE(chart->window()->grab().save(halvtest::outputDir() + QStringLiteral("/chart-unknown-symbol.png")));
}

TEST_F(ChartStudyWindow, ATrendlineToolsPromptStaysWhileLiveRowsArrive)
{
    Store(QStringLiteral("RequestDataType"), QStringLiteral("0"));
    CChartDlg* chart = Open(QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    chart->OnCommand(chart::ID_TRENDLINES[1]);
    const QString prompt = chart->StatusText(0);
    ASSERT_FALSE(prompt.contains("datapoints")) << prompt.toStdString();
    const int rows = chart->Request()->GetRowCount();
    ASSERT_TRUE(feed.step(120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->ViewState().GetScroll().max > rows; }, kLimitMs));
    ASSERT_TRUE(charttest::ProgressTurns(chart, 2));
    EXPECT_EQ(chart->StatusText(0), prompt);
    // The readouts follow the bar under the marker as rows arrive.
    chart->SetCursorPoint(chart->ViewState().GetDisplayedCount());
    const int more = chart->Request()->GetRowCount();
    ASSERT_TRUE(feed.step(120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart->ViewState().GetScroll().max > more; }, kLimitMs));
    CHistChartDrawManager& dm = chart->DrawManager();
    const auto lastPrice = [&] { return Corewell::FormatPrice(dm.GetClose(dm.GetBarCount() - 1), dm.GetPriceFormatCode()); };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return chart->PaneControl(0)->HeaderText(1).startsWith(QStringLiteral("Tick Price: %1 Time: ").arg(lastPrice())); },
        kLimitMs))
        << chart->PaneControl(0)->HeaderText(1).toStdString();
}

// Daily, minute and tick charts at the narrowest, default and widest zoom:
// every axis has its texts, and the pictures are there to look at.
struct LabelPicture {
    const char* name;
    int kind;
    int zoom;
};
class ChartLabelPictures : public ChartStudyWindow, public ::testing::WithParamInterface<LabelPicture> {};

TEST_P(ChartLabelPictures, AxesAreLabelledAtEveryZoom)
{
    const LabelPicture& c = GetParam();
    StoreStudies({CHistChartDrawManager::Volume, CHistChartDrawManager::MACD});
    Store(QStringLiteral("RequestDataType"), QString::number(c.kind));
    Store(QStringLiteral("PTS INDEX"), QString::number(c.zoom));
    CChartDlg* chart = Open(QStringLiteral("IBM"), QSize(1000, 700));
    ASSERT_TRUE(WaitLoaded(chart)) << chart->StatusText(0).toStdString();
    for (int pane = 0; pane <= 2; ++pane) {
        const CChart2D* control = chart->PaneControl(pane);
        const auto x = control->ValueLabels(chart2d::Axis::X);
        EXPECT_GE(x.size(), 2u) << pane;
        for (size_t k = 1; k < x.size(); ++k)
            EXPECT_NE(x[k].second, x[k - 1].second) << pane;
        EXPECT_FALSE(control->ValueLabels(chart2d::Axis::Y).empty()) << pane;
    }
    EXPECT_TRUE(chart->window()->grab().save(halvtest::outputDir() + QStringLiteral("/chart-labels-%1.png").arg(c.name)));
}

INSTANTIATE_TEST_SUITE_P(
    KindsAndZooms, ChartLabelPictures,
    ::testing::Values(LabelPicture{"daily-zoom0", 2, 0}, LabelPicture{"daily-zoom3", 2, 3},
                      LabelPicture{"daily-zoom10", 2, 10}, LabelPicture{"minute-zoom0", 1, 0},
                      LabelPicture{"minute-zoom3", 1, 3}, LabelPicture{"minute-zoom10", 1, 10},
                      LabelPicture{"tick-zoom0", 0, 0}, LabelPicture{"tick-zoom3", 0, 3},
                      LabelPicture{"tick-zoom10", 0, 10}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });
