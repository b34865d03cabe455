// The time-and-sales control and its window against nyrolink on a manual
// clock: Get Data and its texts, the virtual list, live rows at the top,
// data types, the shared request thread, the symbol box and screenshots.
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsstoreregistry.h"
#include "controls/timesales/window/listdlg.h"
#include "controls/timesales/window/timeandsalesctrl.h"

#include "outside/corewell/corewell.h"
#include "outside/latticor/halvgridctrl.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace halv;

namespace {

constexpr int kLimitMs = 30000;

struct TNSWindow : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        Corewell::IsSuiteRunning(0); // this process is the main program
        Open();
    }
    void TearDown() override { hosts.clear(); }

    CTimeAndSalesCtrl* Open()
    {
        auto host = std::make_unique<QWidget>();
        host->resize(760, 460);
        auto* ctrl = new CTimeAndSalesCtrl(host.get());
        ctrl->setGeometry(host->rect());
        host->show();
        hosts.push_back(std::move(host));
        ctrls.push_back(ctrl);
        return ctrl;
    }
    CListDlg* List(size_t i = 0) const { return ctrls[i]->ListDlg(); }
    void Type(CListDlg* list, const QString& text)
    {
        QLineEdit* edit = list->SymbolBox()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    bool WaitLoaded(CListDlg* list)
    {
        return QTest::qWaitFor([&] { return !list->IsBusy() && list->StatusText(0).startsWith("Displaying"); },
                               kLimitMs);
    }
    // As the user picks an item.
    static void Choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static int Column(CListDlg* list, const char* title)
    {
        for (int c = 0; c < list->Grid()->GetColumnCount(); ++c)
            if (list->Grid()->GetItemText(0, c) == QLatin1String(title))
                return c;
        return -1;
    }
    void Shot(QWidget* w, const QString& name) const { EXPECT_TRUE(w->window()->grab().save(halvtest::outputDir() + u'/' + name)); }

    halvtest::TestFeed feed;
    std::vector<std::unique_ptr<QWidget>> hosts;
    std::vector<CTimeAndSalesCtrl*> ctrls;
};

} // namespace

TEST_F(TNSWindow, EnterRequestsTicksShowsThemNewestFirstAndFollowsLiveTrades)
{
    CListDlg* list = List();
    ASSERT_TRUE(list->IsInitialised());
    EXPECT_EQ(list->StatusText(0), "Ready...");
    Type(list, QStringLiteral("ibm"));
    EXPECT_EQ(list->StatusText(0), "Requesting history data...");
    EXPECT_EQ(list->StatusText(1), "Symbol: (IBM)  Type(Tick)  Range(Last 100 Ticks)");
    EXPECT_FALSE(list->Command(203)->isEnabled() && list->Command(203)->parentWidget()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->StatusText(0).startsWith("Retrieving Tick Data") ||
                                             list->StatusText(0).startsWith("Displaying"); }, kLimitMs));
    ASSERT_TRUE(WaitLoaded(list));
    EXPECT_EQ(hosts[0]->windowTitle(), "IBM - Time & Sales");
    CTNSDataStore* store = list->Store();
    const int rows = store->GetRowCount();
    ASSERT_GT(rows, 1);
    EXPECT_EQ(list->StatusText(0), QStringLiteral("Displaying %1 datapoints.").arg(rows));
    EXPECT_EQ(list->Grid()->GetRowCount(), rows + 1);
    EXPECT_EQ(list->SymbolBox()->itemText(0), "IBM");

    // The header is bold and centred; rows alternate their backgrounds, newest first.
    GridNotifyRecord header;
    header.row = 0, header.col = 0;
    ASSERT_TRUE(list->OnGetDispInfo(header));
    EXPECT_TRUE(header.item.font.bold());
    EXPECT_TRUE(header.item.format & DT_CENTER);
    QSet<QRgb> backgrounds;
    for (int row = 1; row <= rows; ++row) {
        GridNotifyRecord r;
        r.row = row, r.col = 0;
        list->OnGetDispInfo(r);
        backgrounds.insert(r.item.bkColour.rgb());
    }
    EXPECT_TRUE(backgrounds.contains(qRgb(0xFF, 0xFF, 0xFF)) && backgrounds.contains(qRgb(0xE1, 0xE1, 0xE1)))
        << "regular rows alternate";
    EXPECT_TRUE(backgrounds.contains(qRgb(0xFF, 0xFF, 0x80))) << "extended rows";
    const int time = Column(list, "Time");
    ASSERT_GE(time, 0);
    const int tickId = Column(list, "TickID");
    if (tickId >= 0)
        EXPECT_GT(list->Grid()->GetItemText(1, tickId).toLongLong(), list->Grid()->GetItemText(2, tickId).toLongLong());
    Shot(list, QStringLiteral("timesales-tick.png"));

    // Live trades at the top.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        feed.step(1);
        return store->GetRowCount() > rows + 2;
    }, kLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->Grid()->GetRowCount() == store->GetRowCount() + 1; }, kLimitMs));

    // Scrolled down, the view stays still until it is back at the top.
    list->Grid()->SetScrollPos(SB_VERT, 40);
    ASSERT_NE(list->Grid()->GetScrollPos(SB_VERT), 0);
    const int frozen = list->Grid()->GetRowCount();
    const int before = store->GetRowCount();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        feed.step(1);
        return store->GetRowCount() > before + 2;
    }, kLimitMs));
    list->OnTimer();
    EXPECT_EQ(list->Grid()->GetRowCount(), frozen);
    list->Grid()->SetScrollPos(SB_VERT, 0);
    list->OnTimer();
    EXPECT_EQ(list->Grid()->GetRowCount(), store->GetRowCount() + 1);
}

TEST_F(TNSWindow, MinuteAndDailyViewsRequestAgainWithTheirOwnColumns)
{
    CListDlg* list = List();
    Type(list, QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(list));
    const int tickColumns = list->Grid()->GetColumnCount();

    list->SetIntervalText(QStringLiteral("5-Minute"));
    EXPECT_FALSE(list->IsBusy()) << "the program's selection starts no request";
    Choose(list->DataTypeBox(), 1);
    EXPECT_EQ(list->StatusText(1), "Symbol: (IBM)  Type(Minute)  Interval(5-Minute)  Range(Last 100 Datapoints)");
    ASSERT_TRUE(WaitLoaded(list));
    EXPECT_EQ(list->Store()->GetInterval(), 300);
    EXPECT_GE(Column(list, "Open"), 0);
    Shot(list, QStringLiteral("timesales-minute.png"));

    // The current bar is updated in place: the row count holds while trades come.
    const int bars = list->Store()->GetRowCount();
    feed.step(5);
    list->OnTimer();
    EXPECT_LE(list->Grid()->GetRowCount(), list->Store()->GetRowCount() + 1);
    EXPECT_GE(list->Store()->GetRowCount(), bars);

    Choose(list->DataTypeBox(), 2);
    EXPECT_FALSE(list->IntervalBox()->isEnabled());
    EXPECT_EQ(list->StatusText(1), "Symbol: (IBM)  Type(Daily)");
    ASSERT_TRUE(WaitLoaded(list));
    EXPECT_LT(Column(list, "Time"), 0) << "the daily view has no time column";
    Shot(list, QStringLiteral("timesales-daily.png"));

    Choose(list->DataTypeBox(), 0);
    ASSERT_TRUE(WaitLoaded(list));
    EXPECT_EQ(list->Grid()->GetColumnCount(), tickColumns);
}

TEST_F(TNSWindow, ControlsShareOneThreadAndAStoreClosedWhileLoadingIsTheThreads)
{
    EXPECT_EQ(CTimeAndSalesCtrl::InstanceCount(), 1);
    CTNSRequestManagerThread* thread = CTimeAndSalesCtrl::RequestThread();
    ASSERT_NE(thread, nullptr);
    CTimeAndSalesCtrl* second = Open();
    EXPECT_EQ(CTimeAndSalesCtrl::RequestThread(), thread);
    EXPECT_EQ(CTimeAndSalesCtrl::InstanceCount(), 2);

    // Closed while its history arrives: the thread frees the store at the end line.
    second->putProperty(kDispStockSymbol, QStringLiteral("msft"));
    EXPECT_EQ(second->ListDlg()->SymbolBox()->currentText(), "MSFT");
    EXPECT_TRUE(second->ListDlg()->IsBusy());
    hosts.pop_back();
    ctrls.pop_back();
    EXPECT_EQ(CTimeAndSalesCtrl::RequestThread(), thread);
    EXPECT_TRUE(QTest::qWaitFor([&] { return CTNSStoreRegistry::Instance().Size() == 0; }, kLimitMs));

    hosts.clear();
    ctrls.clear();
    EXPECT_EQ(CTimeAndSalesCtrl::InstanceCount(), 0);
    EXPECT_EQ(CTimeAndSalesCtrl::RequestThread(), nullptr);
    Open(); // a later first control starts a new one
    EXPECT_NE(CTimeAndSalesCtrl::RequestThread(), nullptr);
}

TEST_F(TNSWindow, DeleteInTheSymbolBoxRemovesThatSymbolFromEveryWindow)
{
    Open();
    for (size_t i = 0; i < 2; ++i)
        for (const char* s : {"IBMX", "IBM", "MSFT"})
            List(i)->SymbolBox()->addItem(QString::fromLatin1(s));
    QLineEdit* edit = List(0)->SymbolBox()->lineEdit();
    List(0)->SymbolBox()->setCurrentIndex(1);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (size_t i = 0; i < 2; ++i) {
        QStringList items;
        for (int k = 0; k < List(i)->SymbolBox()->count(); ++k)
            items << List(i)->SymbolBox()->itemText(k);
        EXPECT_EQ(items, (QStringList{"IBMX", "MSFT"})) << i;
    }
}

TEST_F(TNSWindow, SymbolsThatNoFeedCommandMayCarryAreRefused)
{
    CListDlg* list = List();
    ctrls[0]->putProperty(kDispStockSymbol, QStringLiteral("IB\nM"));
    EXPECT_FALSE(list->IsBusy());
    Type(list, QStringLiteral("A,B"));
    EXPECT_EQ(list->StatusText(0), "Symbols cannot contain any commas.");
    EXPECT_FALSE(list->IsBusy());
    Type(list, QStringLiteral("IBM"));
    EXPECT_TRUE(list->IsBusy());
    ASSERT_TRUE(WaitLoaded(list));
}
