#pragma once

// The chart window in a host of its own against nyrolink, for the study
// window's tests: stored settings cleared around each test, charts opened on
// a typed symbol, and helpers to wait, draw a trendline and set its style.

#include "controls/chart/pages/buttonforcolor.h"
#include "controls/chart/pages/settingsheet.h"
#include "controls/chart/window/chartctrl.h"
#include "controls/chart/window/chartdlg.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "outside/chart2d/chart2d.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "support/testfeed.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace charttest {

using namespace halv;
using namespace halv::chart;

inline constexpr int kLimitMs = 30000;

inline void Store(const QString& name, const QString& text)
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
    // How thick the drawing in colour c is: its pixels over the longer side
    // of their bounds, so it holds whatever part of a line is in view.
    static double StrokeOf(CChartDlg* chart, const QColor& c)
    {
        const QImage image = chart->PaneControl(0)->grab().toImage();
        int count = 0;
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == c) {
                    ++count;
                    bounds |= QRect(x, y, 1, 1);
                }
        return count ? double(count) / std::max(bounds.width(), bounds.height()) : 0.0;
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

inline int Pixel(CChart2D* chart, int point, int series, int& y)
{
    int x = 0;
    chart->PointToPixel(1, series, point, x, y);
    return x;
}

} // namespace charttest
