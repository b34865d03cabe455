// The time-and-sales control and its window against nyrolink on a manual
// clock: Get Data and its texts, the virtual list, live rows at the top,
// data types, the shared request thread, the symbol box and screenshots.
#include "common/appsetting.h"
#include "common/feedlinkstate.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsstoreregistry.h"
#include "controls/listdialogs/filterconditions.h"
#include "controls/timesales/window/listdlg.h"
#include "controls/timesales/window/settingspropsheet.h"
#include "controls/timesales/window/tnswindowconstants.h"
#include "controls/timesales/window/timeandsalesctrl.h"

#include "outside/corewell/corewell.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/registrystore.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

#include <memory>

using namespace halv;
using namespace halv::timesales;

// googletest finds PrintTo by argument-dependent lookup, so the overload has to stand in the
// namespace of QString, which these macros open when Qt is built inside one. With it a failed
// comparison prints the text itself.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Upper limit for one wait, in milliseconds. qWaitFor returns as soon as its condition holds, so
// only a failing test spends the full time.
constexpr int kLimitMs = 30000;

// Starts the feed, takes the main program's name and opens one window before each test. hosts owns
// the windows; ctrls holds plain pointers to the controls inside them, with the same index.
// Whoever removes a host must remove its ctrls entry as well, or List() reaches a deleted control.
struct TNSWindow : ::testing::Test {
    void SetUp() override
    {
        // A fatal failure here keeps googletest from running the test body, so no test uses
        // ctrls[0] without a window.
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        Corewell::IsSuiteRunning(0); // this process is the main program
        // Comes after the feed and the name: a control built without the name never initialises
        // its list, as TNSWindowLogin shows.
        Open();
    }
    // The windows close while the feed is still running, since feed is a member that is destroyed
    // only after this.
    void TearDown() override { hosts.clear(); }

    CTimeAndSalesCtrl* Open()
    {
        auto host = std::make_unique<QWidget>();
        host->resize(760, 460);
        // The host is the control's Qt parent and deletes it, so the raw pointer kept in ctrls is
        // not an owner.
        auto* ctrl = new CTimeAndSalesCtrl(host.get());
        ctrl->setGeometry(host->rect());
        host->show();
        hosts.push_back(std::move(host));
        ctrls.push_back(ctrl);
        return ctrl;
    }
    CListDlg* List(size_t i = 0) const { return ctrls[i]->ListDlg(); }
    // Enters a symbol as the user does. The box is emptied first because keyClicks inserts into
    // whatever text is there; Return then starts the request.
    void Type(CListDlg* list, const QString& text)
    {
        QLineEdit* edit = list->SymbolBox()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Both conditions are needed: a list that refused a symbol is not busy either, but shows an
    // error text instead of "Displaying".
    bool WaitLoaded(CListDlg* list)
    {
        return QTest::qWaitFor([&] { return !list->IsBusy() && list->StatusText(0).startsWith("Displaying"); },
                               kLimitMs);
    }
    // As the user picks an item.
    static void Choose(QComboBox* box, int index)
    {
        // setCurrentIndex alone does not emit activated, which Qt keeps for the user's own choice,
        // so the signal is sent by hand.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Finds a column by its header text in row 0, because the position depends on the data type
    // and on the user's column order. Returns -1 for a column that is not shown, and the tests use
    // that to check for hidden ones.
    static int Column(CListDlg* list, const char* title)
    {
        for (int c = 0; c < list->Grid()->GetColumnCount(); ++c)
            if (list->Grid()->GetItemText(0, c) == QLatin1String(title))
                return c;
        return -1;
    }
    // Grabs the top-level window of w, so passing the list takes a picture of the whole host.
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
    // Both settings are made before the symbol is typed, so that the first request already runs
    // with them. The checks for extended rows further down need such rows in the history.
    list->Settings().extended[0] = true;
    list->Settings().quoteUpdates = 1;
    Type(list, QStringLiteral("ibm"));
    // Checked without a wait: the request texts must stand as soon as Return has been handled. The
    // symbol typed as "ibm" already appears in capitals.
    EXPECT_EQ(list->StatusText(0), "Requesting history data...");
    EXPECT_EQ(list->StatusText(1), "Symbol: (IBM)  Type(Tick)  Range(Last 1000 Ticks)");
    // Passes when either the action itself or the widget holding it is disabled during the
    // request.
    EXPECT_FALSE(list->Command(203)->isEnabled() && qobject_cast<QWidget*>(list->Command(203)->parent())->isEnabled());
    // A quick load can finish between two polls, so the final text is accepted besides the passing
    // one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->StatusText(0).startsWith("Retrieving Tick Data") ||
                                             list->StatusText(0).startsWith("Displaying"); }, kLimitMs));
    ASSERT_TRUE(WaitLoaded(list));
    EXPECT_EQ(hosts[0]->windowTitle(), "IBM - Time & Sales");
    CTNSDataStore* store = list->Store();
    const int rows = store->GetRowCount();
    // At least two rows are needed, because rows 1 and 2 are compared below.
    ASSERT_GT(rows, 1);
    EXPECT_EQ(list->StatusText(0), QStringLiteral("Displaying %1 datapoints.").arg(rows));
    // Grid row 0 is the header, so the data rows run from 1 to rows, with the newest in row 1.
    EXPECT_EQ(list->Grid()->GetRowCount(), rows + 1);
    EXPECT_EQ(list->SymbolBox()->itemText(0), "IBM");

    // The header is bold and centred; rows alternate their backgrounds, newest first.
    GridNotifyRecord header;
    header.row = 0, header.col = 0;
    // Asks the list for a single cell directly, in the way a virtual grid gets its contents.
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
    // The column may be hidden in the user's layout, so its order is checked only when it is
    // shown. Newest first means that row 1 has the greater id.
    if (tickId >= 0) {
        EXPECT_GT(list->Grid()->GetItemText(1, tickId).toLongLong(), list->Grid()->GetItemText(2, tickId).toLongLong());
    }

    // Extended trades carry their conditions as regular ones do.
    const int info = Column(list, "Info"), conditions = Column(list, "Trade Conditions");
    ASSERT_GE(info, 0);
    ASSERT_GE(conditions, 0);
    int extended = 0;
    for (int row = 1; row <= rows; ++row)
        if (list->Grid()->GetItemText(row, info) == QLatin1String("Extended Trade")) {
            ++extended;
            EXPECT_FALSE(list->Grid()->GetItemText(row, conditions).isEmpty()) << "row " << row;
        }
    // Without this count the loop above would also pass on a history that has no extended trades.
    EXPECT_GT(extended, 0);

    // Live trades at the top.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The clock is manual, so the condition itself moves the feed one step on at each poll;
        // waiting alone would bring no trades.
        feed.step(1);
        return store->GetRowCount() > rows + 2;
    }, kLimitMs));
    // The grid takes over the store's row count later than the store grows, hence a second wait
    // that no longer steps the feed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->Grid()->GetRowCount() == store->GetRowCount() + 1; }, kLimitMs));
    Shot(list, QStringLiteral("timesales-tick.png"));

    // Scrolled down, the view stays still until it is back at the top.
    list->Grid()->SetScrollPos(SB_VERT, 40);
    // Makes sure that the position was accepted. Still at 0, the view would go on following the
    // trades and the frozen check would mean nothing.
    ASSERT_NE(list->Grid()->GetScrollPos(SB_VERT), 0);
    const int frozen = list->Grid()->GetRowCount();
    const int before = store->GetRowCount();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        feed.step(1);
        return store->GetRowCount() > before + 2;
    }, kLimitMs));
    // Called by hand so that the check does not hang on when the real timer fires. The store has
    // at least three more rows by now, yet the grid must keep its old count.
    list->OnTimer();
    EXPECT_EQ(list->Grid()->GetRowCount(), frozen);
    list->Grid()->SetScrollPos(SB_VERT, 0);
    // The first tick back at the top takes in all rows that arrived while the view was held.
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
    // Entries 0, 1 and 2 of this box are Tick, Minute and Daily. Choosing one starts the request,
    // and it uses the interval set above.
    Choose(list->DataTypeBox(), 1);
    EXPECT_EQ(list->StatusText(1), "Symbol: (IBM)  Type(Minute)  Interval(5-Minute)  Range(Last 1000 Datapoints)");
    ASSERT_TRUE(WaitLoaded(list));
    // The store keeps the interval in seconds: 5 minutes are 5 * 60 = 300.
    EXPECT_EQ(list->Store()->GetInterval(), 300);
    EXPECT_GE(Column(list, "Open"), 0);
    Shot(list, QStringLiteral("timesales-minute.png"));

    // The current bar is updated in place: the row count holds while trades come.
    const int bars = list->Store()->GetRowCount();
    feed.step(5);
    list->OnTimer();
    // These are bounds and not equalities: a step may begin a new bar, and the store may be ahead
    // of the grid, but the grid must not show more rows than the store has.
    EXPECT_LE(list->Grid()->GetRowCount(), list->Store()->GetRowCount() + 1);
    EXPECT_GE(list->Store()->GetRowCount(), bars);

    Choose(list->DataTypeBox(), 2);
    // Daily data has no interval to choose, so the box is disabled and the status text leaves the
    // interval out.
    EXPECT_FALSE(list->IntervalBox()->isEnabled());
    EXPECT_EQ(list->StatusText(1), "Symbol: (IBM)  Type(Daily)");
    ASSERT_TRUE(WaitLoaded(list));
    EXPECT_LT(Column(list, "Time"), 0) << "the daily view has no time column";
    Shot(list, QStringLiteral("timesales-daily.png"));

    Choose(list->DataTypeBox(), 0);
    ASSERT_TRUE(WaitLoaded(list));
    // Each data type has its own set of columns, so going back to ticks must bring back the count
    // noted at the start.
    EXPECT_EQ(list->Grid()->GetColumnCount(), tickColumns);
}

TEST_F(TNSWindow, ControlsShareOneThreadAndAStoreClosedWhileLoadingIsTheThreads)
{
    EXPECT_EQ(CTimeAndSalesCtrl::InstanceCount(), 1);
    // The thread is noted by address, which the later checks compare to see that opening or
    // closing the second window does not replace it.
    CTNSRequestManagerThread* thread = CTimeAndSalesCtrl::RequestThread();
    ASSERT_NE(thread, nullptr);
    CTimeAndSalesCtrl* second = Open();
    EXPECT_EQ(CTimeAndSalesCtrl::RequestThread(), thread);
    EXPECT_EQ(CTimeAndSalesCtrl::InstanceCount(), 2);

    // Closed while its history arrives: the thread frees the store at the end line.
    second->putProperty(kDispStockSymbol, QStringLiteral("msft"));
    // Setting the property works like typing: the symbol is put in capitals and the request starts
    // at once.
    EXPECT_EQ(second->ListDlg()->SymbolBox()->currentText(), "MSFT");
    EXPECT_TRUE(second->ListDlg()->IsBusy());
    // Destroys the second window in the middle of its load. Both lists are shortened together to
    // keep their indexes equal.
    hosts.pop_back();
    ctrls.pop_back();
    EXPECT_EQ(CTimeAndSalesCtrl::RequestThread(), thread);
    // The first window is still open but has requested nothing, so the registry is empty once the
    // closed window's store is freed. That happens after the close, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return CTNSStoreRegistry::Instance().Size() == 0; }, kLimitMs));

    hosts.clear();
    ctrls.clear();
    EXPECT_EQ(CTimeAndSalesCtrl::InstanceCount(), 0);
    // The shared thread goes with the last control, not with the one that started it.
    EXPECT_EQ(CTimeAndSalesCtrl::RequestThread(), nullptr);
    Open(); // a later first control starts a new one
    EXPECT_NE(CTimeAndSalesCtrl::RequestThread(), nullptr);
}

TEST_F(TNSWindow, DeleteInTheSymbolBoxRemovesThatSymbolFromEveryWindow)
{
    Open();
    // IBMX stands before IBM on purpose: a removal that matched only the beginning of the text
    // would take the wrong entry. Index 1 below is IBM.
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
        // The key was pressed in window 0 only, but the entry must be gone from window 1 too, with
        // the order of the others kept.
        EXPECT_EQ(items, (QStringList{"IBMX", "MSFT"})) << i;
    }
}

TEST_F(TNSWindow, SymbolsThatNoFeedCommandMayCarryAreRefused)
{
    CListDlg* list = List();
    // The property takes the symbol past the edit box, so a line break can get this far and must
    // be refused here as well.
    ctrls[0]->putProperty(kDispStockSymbol, QStringLiteral("IB\nM"));
    EXPECT_FALSE(list->IsBusy());
    Type(list, QStringLiteral("A,B"));
    EXPECT_EQ(list->StatusText(0), "Symbols cannot contain any commas.");
    EXPECT_FALSE(list->IsBusy());
    // A refusal must leave nothing behind that blocks the next valid symbol.
    Type(list, QStringLiteral("IBM"));
    EXPECT_TRUE(list->IsBusy());
    ASSERT_TRUE(WaitLoaded(list));
}

TEST_F(TNSWindow, FilterKeepsMatchingRowsLaterOnesTooAndUndoReloadsEverything)
{
    CListDlg* list = List();
    Type(list, QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(list));
    CTNSDataStore* store = list->Store();
    const int all = store->GetRowCount();
    const int price = Column(list, "Price");
    ASSERT_GE(price, 0);
    std::vector<double> prices;
    for (int row = 1; row <= all; ++row)
        prices.push_back(list->Grid()->GetItemText(row, price).toDouble());
    std::sort(prices.begin(), prices.end());
    // The upper middle value: for four sorted prices it is the third, index 4 / 2 = 2. As the
    // filter asks for strictly greater prices, the median row itself drops out, so fewer than all
    // rows remain.
    const double median = prices[prices.size() / 2];

    // The caller owns the menu that BuildOptionsMenu returns. Its actions carry their command
    // numbers as object names, and each menu shows the state at the time it was built, so it is
    // built again after filtering.
    std::unique_ptr<QMenu> menu(list->BuildOptionsMenu(nullptr));
    EXPECT_TRUE(menu->findChild<QAction*>("221")->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>("222")->isEnabled());
    // popup returns at once, where exec would block the test until the menu closed.
    menu->popup(list->mapToGlobal(QPoint(120, 120)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    EXPECT_TRUE(menu->grab().save(halvtest::outputDir() + QStringLiteral("/timesales-menu.png")));
    menu->close();

    // The three lists describe one condition together: column, comparison and value.
    list->ApplyFilterConditions({"Price"}, {CFilterConditions::Greater}, {QString::number(median, 'f', 2)}, true);
    EXPECT_TRUE(list->IsFiltering());
    EXPECT_TRUE(list->Command(221)->isChecked()) << "the Filter button shows pressed";
    // The filter works on the loaded rows without a new request and takes the others out of the
    // store itself. That is why undoing it has to load again.
    const int kept = store->GetRowCount();
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, all);
    EXPECT_EQ(list->Grid()->GetRowCount(), kept + 1);
    // Reads the grid afresh at each call, so the same check serves for the loaded rows and for
    // later trades.
    auto allMatch = [&] {
        for (int row = 1; row < list->Grid()->GetRowCount(); ++row)
            if (!(list->Grid()->GetItemText(row, price).toDouble() > median))
                return false;
        return true;
    };
    EXPECT_TRUE(allMatch());
    menu.reset(list->BuildOptionsMenu(nullptr));
    EXPECT_FALSE(menu->findChild<QAction*>("221")->isEnabled());
    EXPECT_TRUE(menu->findChild<QAction*>("222")->isEnabled());
    for (int i = 0; i < 20; ++i)
        feed.step(1);
    list->OnTimer();
    EXPECT_TRUE(allMatch()) << "later trades are filtered as they come";

    menu->findChild<QAction*>("222")->trigger();
    EXPECT_FALSE(list->IsFiltering());
    EXPECT_FALSE(list->Command(221)->isChecked());
    ASSERT_TRUE(WaitLoaded(list));
    // Trades that came during the test may add rows, so the count may be higher than before.
    EXPECT_GE(store->GetRowCount(), all);
}

TEST_F(TNSWindow, ColumnPagesReorderAndHideTickColumnsAndCancelChangesNothing)
{
    CListDlg* list = List();
    const QString before = RegistryStore::readString(RegRoot::CurrentUser, timesales::kSettingsKey,
                                                     QStringLiteral("TickColumnList"));
    const QString header0 = list->Grid()->GetItemText(0, 0);
    // Runs the settings sheet once, ending it with OK or Cancel, and returns what OnSettings
    // reports: true for OK, false for Cancel.
    auto run = [&](bool ok, bool shoot) {
        return list->OnSettings([&](CSettingsPropSheet& sheet) {
            // DoModal blocks, so the steps are queued first and run inside its event loop. The
            // captured references stay valid because DoModal returns only after PressButton has
            // ended the sheet.
            QTimer::singleShot(0, &sheet, [&] {
                EXPECT_EQ(sheet.windowTitle(), "Settings");
                sheet.SetActivePage(&sheet.ColumnPage(0));
                CColumnsDlg& page = sheet.ColumnPage(0);
                QListWidget* shown = page.ShownList();
                auto select = [&](const char* name) {
                    // The page's buttons work on the selection, so the name picked before must not
                    // stay selected along with the new one.
                    shown->clearSelection();
                    shown->findItems(QString::fromLatin1(name), Qt::MatchExactly).first()->setSelected(true);
                };
                select("Volume");
                // OnUp moves the selected column one place at a time, so it is repeated until
                // Volume heads the list.
                while (shown->item(0)->text() != "Volume")
                    page.OnUp();
                select("TickID");
                page.OnRemove();
                if (shoot) {
                    EXPECT_TRUE(sheet.grab().save(halvtest::outputDir() + QStringLiteral("/timesales-columns.png")));
                }
                sheet.PressButton(ok ? PSBTN_OK : PSBTN_CANCEL);
            });
            return sheet.DoModal();
        });
    };
    // The Cancel run makes the same changes on the page; neither the grid nor the stored list may
    // show them.
    EXPECT_FALSE(run(false, false));
    EXPECT_EQ(list->Grid()->GetItemText(0, 0), header0);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, timesales::kSettingsKey,
                                        QStringLiteral("TickColumnList")), before);

    EXPECT_TRUE(run(true, true));
    EXPECT_EQ(list->Grid()->GetItemText(0, 0), "Volume");
    EXPECT_LT(Column(list, "TickID"), 0);
    const QString stored = RegistryStore::readString(RegRoot::CurrentUser, timesales::kSettingsKey,
                                                     QStringLiteral("TickColumnList"));
    EXPECT_TRUE(stored.startsWith("Volume,")) << stored.toStdString();
    // A removed column is not dropped from the stored list: its name moves to the end.
    EXPECT_TRUE(stored.endsWith(",TickID")) << stored.toStdString();
}

// A plain test without the TNSWindow fixture, whose SetUp would take the main program's name and
// let the login succeed.
TEST(TNSWindowLogin, WithoutALoginTheWindowStaysEmptyAndKeepsTheUsersSettings)
{
    // Nothing here holds the main program's name: the login test fails.
    DialogScript script;
    // Stored before the control exists, so that anything the window saved on closing would
    // overwrite it and show up at the end.
    WriteAppSetting(timesales::kSettingsKey, QStringLiteral("TickColumnList"), QStringLiteral("Price,Time"));
    auto host = std::make_unique<QWidget>();
    auto* ctrl = new CTimeAndSalesCtrl(host.get());
    EXPECT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_FALSE(ctrl->ListDlg()->IsInitialised());
    // The calls from here to setFocus are ones a container or the user can make on a window
    // without a login; each must return without starting anything.
    EXPECT_EQ(ctrl->putProperty(kDispStockSymbol, QStringLiteral("IBM")), S_OK);
    EXPECT_EQ(ctrl->putProperty(kDispResizeParentWindow, true), S_OK);
    sendMessage(ctrl->hwnd(), WM_POPUP_RETURN_KEY);
    ctrl->ListDlg()->OnGetData();
    ctrl->ListDlg()->setFocus();
    // Closing is the moment at which an initialised window would save its settings.
    host.reset();
    QString text;
    ASSERT_TRUE(ReadAppSetting(timesales::kSettingsKey, QStringLiteral("TickColumnList"), text));
    EXPECT_EQ(text, "Price,Time") << "a window that never initialised saves nothing";
    EXPECT_EQ(CTimeAndSalesCtrl::RequestThread(), nullptr);
}

TEST_F(TNSWindow, PlacementIsKeptUnderTheOneCaptionItComesBackUnder)
{
    const QString key = timesales::kSettingsKey;
    ctrls[0]->putProperty(kDispResizeParentWindow, true);
    ctrls[0]->putProperty(kDispStockSymbol, QStringLiteral("ibm"));
    EXPECT_EQ(List()->SymbolBox()->currentText(), "IBM");
    EXPECT_EQ(hosts[0]->windowTitle(), "IBM - Time & Sales");
    // New: wide enough for every column, the last one included.
    EXPECT_EQ(hosts[0]->height(), 460);
    // No placement is stored yet, so the height stays as Open() set it and only the width grows.
    EXPECT_GT(hosts[0]->width(), List()->Grid()->GetVirtualWidth());
    ASSERT_TRUE(WaitLoaded(List()));
    hosts[0]->setGeometry(40, 50, 700, 400);
    hosts.clear();
    ctrls.clear();
    // The value name is "RectPosition." followed by the window's caption, here the one with the
    // symbol.
    EXPECT_TRUE(RegistryStore::value(RegRoot::CurrentUser, key, QStringLiteral("RectPosition.IBM - Time & Sales")));
    int placements = 0;
    for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, key))
        placements += v.name.startsWith("RectPosition.");
    // More than two would mean that the placement was also kept under another caption, such as the
    // one before the symbol was set.
    EXPECT_EQ(placements, 2) << "one rectangle and one maximized flag per symbol";

    CTimeAndSalesCtrl* again = Open();
    // The same order as at the first opening: the resize property first, then the symbol whose
    // caption finds the placement.
    again->putProperty(kDispResizeParentWindow, true);
    again->putProperty(kDispStockSymbol, QStringLiteral("IBM"));
    EXPECT_EQ(hosts[0]->geometry(), QRect(40, 50, 700, 400));
}

// Opened without a symbol, as the bar opens it, the window comes back where
// the last one opened that way was closed, whatever symbol it showed.
TEST_F(TNSWindow, AWindowOpenedWithoutASymbolComesBackWhereTheLastOneClosed)
{
    const QString plain = QStringLiteral("Time & Sales");
    // The caption has to be set before the resize property, because the placement is looked up
    // under it.
    hosts[0]->setWindowTitle(plain);
    ctrls[0]->putProperty(kDispResizeParentWindow, true);
    Type(List(), QStringLiteral("msft"));
    // The caption changes with the symbol, yet the placement must be found again under the plain
    // one.
    EXPECT_EQ(hosts[0]->windowTitle(), "MSFT - Time & Sales");
    hosts[0]->setGeometry(60, 70, 680, 420);
    hosts.clear();
    ctrls.clear();

    CTimeAndSalesCtrl* again = Open();
    hosts[0]->setWindowTitle(plain);
    again->putProperty(kDispResizeParentWindow, true);
    EXPECT_EQ(hosts[0]->geometry(), QRect(60, 70, 680, 420));
}

// Values grow through the day (a volume passes ten million): a column too
// narrow for the values in view widens to them rather than cutting them.
TEST_F(TNSWindow, AColumnTooNarrowForItsValuesWidensToThem)
{
    CListDlg* list = List();
    Type(list, QStringLiteral("msft"));
    ASSERT_TRUE(WaitLoaded(list));
    const int volume = Column(list, "Volume");
    ASSERT_GE(volume, 0);
    CHalvGridCtrl* grid = list->Grid();
    const QString text = grid->GetItemText(1, volume);
    ASSERT_FALSE(text.isEmpty());
    // 12 pixels are too few for the text, so the next tick has to widen the column.
    grid->SetColumnWidth(volume, 12);
    list->OnTimer();
    EXPECT_GT(grid->GetColumnWidth(volume), QFontMetrics(grid->font()).horizontalAdvance(text));
    // Never narrowed by it.
    const int wide = grid->GetColumnWidth(volume) + 40;
    grid->SetColumnWidth(volume, wide);
    list->OnTimer();
    EXPECT_EQ(grid->GetColumnWidth(volume), wide);
}

// Between ticks only what changed is measured, with the same result: a row
// that arrives wider than its column, and the newest row growing in place,
// still widen it, so every value in view fits after every tick.
TEST_F(TNSWindow, WhatArrivesOrGrowsBetweenTicksStillWidensItsColumn)
{
    CListDlg* list = List();
    Type(list, QStringLiteral("msft"));
    ASSERT_TRUE(WaitLoaded(list));
    CHalvGridCtrl* grid = list->Grid();
    CTNSDataStore* store = list->Store();
    const int volume = Column(list, "Volume");
    ASSERT_GE(volume, 0);
    // Compares the text of each visible cell with its column's width in the grid's own font.
    // max(first, 1) leaves out the header row.
    auto allFit = [&] {
        const QFontMetrics metrics(grid->font());
        const auto [first, last] = grid->VisibleRows();
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            for (int r = std::max(first, 1); r <= last; ++r)
                if (metrics.horizontalAdvance(grid->GetItemText(r, c)) > grid->GetColumnWidth(c))
                    return false;
        return true;
    };
    // The first tick fits the columns to the loaded rows, so the width noted below is a settled
    // one and later growth comes from the changed record alone.
    list->OnTimer();
    ASSERT_TRUE(allFit());
    const int before = grid->GetColumnWidth(volume);

    TNS_TRADE_RECORD trade;
    // The newest row, at the last index, serves as a template, so that only the volume differs
    // from a real trade.
    store->GetRow(store->GetLastIndex(), trade);
    // Twelve digits, wider than the volumes loaded; the second value below has seventeen, so the
    // column must grow once more.
    trade.totalVolume = 400000000000;
    store->AppendRow(trade);
    list->OnTimer();
    EXPECT_TRUE(allFit());
    const int arrived = grid->GetColumnWidth(volume);
    EXPECT_GT(arrived, before);

    store->GetRow(store->GetLastIndex(), trade);
    trade.totalVolume = 40000000000000000;
    // Replaces the row in place. The row count stays the same, so a check that looked only at new
    // rows would miss the wider value.
    store->SetRow(store->GetLastIndex(), trade);
    list->OnTimer();
    EXPECT_TRUE(allFit());
    EXPECT_GT(grid->GetColumnWidth(volume), arrived);
}

TEST_F(TNSWindow, AWindowOpenedAfterTheFeedCameBackHasNewLinksAndTheOldOneStaysLost)
{
    CTNSDataStore* store = nullptr;
    CListDlg* old = List();
    Type(old, QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(old));
    // Each window keeps the thread it was opened with, while RequestThread() gives the one that
    // new windows share. The old window keeps the lost thread alive, so the address comparison
    // below cannot meet a reused address.
    CTNSRequestManagerThread* lost = ctrls[0]->Thread();
    feed.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return old->StatusText(0) == FeedLinkState::LostText(); }, kLimitMs));
    EXPECT_TRUE(lost->LinkState().IsDown());
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();

    // The feed is back on the same ports: a new window makes its own links.
    CTimeAndSalesCtrl* fresh = Open();
    ASSERT_NE(fresh->Thread(), nullptr);
    EXPECT_NE(fresh->Thread(), lost);
    EXPECT_EQ(CTimeAndSalesCtrl::RequestThread(), fresh->Thread());
    EXPECT_EQ(CTimeAndSalesCtrl::ThreadCount(), 2);
    EXPECT_EQ(CTNSStoreRegistry::Instance().Threads(), 2);
    CListDlg* list = List(1);
    EXPECT_NE(list->StatusText(0), FeedLinkState::LostText());
    Type(list, QStringLiteral("IBM"));
    ASSERT_TRUE(WaitLoaded(list));
    store = list->Store();
    const int rows = store->GetRowCount();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        feed.step(1);
        return store->GetRowCount() > rows;
    }, kLimitMs));
    // The new links carry trades while the old window stays lost: a restored feed does not revive
    // an existing thread.
    EXPECT_EQ(fresh->Thread()->LinkState().state(), FeedLinkState::State::Live);
    EXPECT_EQ(old->StatusText(0), FeedLinkState::LostText());
    EXPECT_TRUE(lost->LinkState().IsDown());
    // The old window's requests stay on its own lost thread.
    old->OnGetData();
    // The request must end with the lost text instead of leaving the window busy.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !old->IsBusy() && old->StatusText(0) == FeedLinkState::LostText(); },
                                kLimitMs));

    // A window opened while the new links hold shares them.
    CTimeAndSalesCtrl* third = Open();
    EXPECT_EQ(third->Thread(), fresh->Thread());
    EXPECT_EQ(CTimeAndSalesCtrl::ThreadCount(), 2);

    // The lost thread ends with its last window; the new one goes on.
    hosts.erase(hosts.begin());
    ctrls.erase(ctrls.begin());
    EXPECT_EQ(CTimeAndSalesCtrl::ThreadCount(), 1);
    EXPECT_EQ(CTNSStoreRegistry::Instance().Threads(), 1);
    EXPECT_EQ(CTimeAndSalesCtrl::RequestThread(), fresh->Thread());
    const int now = store->GetRowCount();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        feed.step(1);
        return store->GetRowCount() > now;
    }, kLimitMs));
    hosts.clear();
    ctrls.clear();
    EXPECT_EQ(CTimeAndSalesCtrl::ThreadCount(), 0);
    EXPECT_EQ(CTNSStoreRegistry::Instance().Threads(), 0);
    // The stores may be freed after the windows and threads are no longer counted, so this is
    // waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return CTNSStoreRegistry::Instance().Size() == 0; }, kLimitMs));
}
