// The watch list program opened from the bar at a real display: a sample
// list opened, a symbol typed, live values, saving and closing.

#include "x11suitefixture.h"

#include "common/quoteboardmessages.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

using namespace halv;
using namespace halvtest;

TEST_F(X11Suite, AWatchListOpensASampleTakesASymbolShowsLiveValuesSavesAndCloses)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const QString path = copySample(QStringLiteral("Growth"));
    X11Desktop::Client list;
    openFromTheBar(path, QStringLiteral("Growth - Watch List"), list);
    if (HasFatalFailure())
        return;

    // A symbol typed into the row after the last.
    ASSERT_TRUE(waitForActive(list.window));
    const QRect client = desktop.geometry(list.window);
    // Below the menu, the tool bar and the header: the annotation, MSFT, IBM
    // and the empty row, whose Symbol cell is clicked.
    ASSERT_TRUE(clickToType(client.topLeft() + QPoint(70, 135)));
    ASSERT_TRUE(desktop.type(QStringLiteral("AAPL")));
    desktop.key(X11Desktop::kReturn);
    EXPECT_TRUE(showsLiveData(list.window));
    shootAs(QStringLiteral("watchlist"));

    desktop.key('s', true);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("AAPL");
    }, kWaitMs)) << "the list was not saved with the new symbol";
    // Its Last column is as wide as the prices it shows (the list's font,
    // Arial 10): none is cut to a digit and a mark.
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    int lastWidth = 0;
    for (const QByteArray& line : saved.readAll().split('\n'))
        if (line.startsWith("Columns="))
            for (const QByteArray& item : line.mid(8).trimmed().split(';'))
                if (item.startsWith("Last:"))
                    lastWidth = item.mid(5).toInt() / 10;
    QFont listFont(QStringLiteral("Arial"));
    listFont.setPointSize(10);
    for (const char* symbol : {"MSFT", "IBM", "AAPL"}) {
        const QString last = QString::fromStdString(feedField(feed->level1, symbol, "Last"));
        EXPECT_FALSE(last.isEmpty()) << symbol;
        EXPECT_GE(lastWidth, neededWidth(listFont, last)) << symbol << " " << last.toStdString();
    }

    closeWithTitleButton(list.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(list.window); }, kWaitMs)) << "still open";
    EXPECT_EQ(bar.state(), QProcess::Running);
}

TEST_F(X11Suite, AListOpenedAndLeftUnchangedClosesWithoutAQuestion)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const QString path = copySample(QStringLiteral("Blue Chips"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stored = f.readAll();
    f.close();
    X11Desktop::Client list;
    openFromTheBar(path, QStringLiteral("Blue Chips - Watch List"), list);
    if (HasFatalFailure())
        return;
    // Values arrive and the window is placed and painted: none of it is an edit.
    EXPECT_TRUE(showsLiveData(list.window));

    const auto before = desktop.clients();
    closeWithTitleButton(list.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(list.window); }, kWaitMs)) << "still open";
    for (const X11Desktop::Client& c : desktop.clients())
        EXPECT_TRUE(c.pid != list.pid || std::find(before.begin(), before.end(), c) != before.end())
            << "asked: " << c.title.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), stored) << "the list was written";
}

TEST_F(X11Suite, AnAlertAddedToAWizardListFires)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const auto isTitled = [](const char* title) {
        return [title](const QString& t) { return t == QLatin1String(title); };
    };
    // The bar's watch list button; "New" in the Open dialog (its cancel).
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppWatchList));
    const X11Desktop::Client open = waitForNewWindow(before, 0, isTitled("Open"));
    ASSERT_NE(open.window, 0u) << "no open dialog";
    ASSERT_TRUE(waitForActive(open.window));
    QFile::remove(QDir(listsFolder()).filePath(QStringLiteral("Alerted.wat")));
    desktop.key(X11Desktop::kEscape);
    // The untitled list made at start-up asks first.
    const X11Desktop::Client question = waitForNewWindow(before, open.pid, isTitled("Watch List"));
    ASSERT_NE(question.window, 0u) << "no question about the untitled list";
    ASSERT_TRUE(waitForActive(question.window));
    ASSERT_TRUE(desktop.type(QStringLiteral("n")));

    // The wizard: a name, IBM, finished. Its lists show no "Alerts" column.
    const X11Desktop::Client start = waitForNewWindow(before, open.pid, isTitled("Add Watch List Wizard - Start"));
    ASSERT_NE(start.window, 0u) << "no wizard";
    ASSERT_TRUE(waitForActive(start.window));
    ASSERT_TRUE(desktop.type(QStringLiteral("Alerted")));
    desktop.key(X11Desktop::kReturn);
    const X11Desktop::Client content =
        waitForNewWindow(before, open.pid, isTitled("Add Watch List Wizard - Modify Watch List"));
    ASSERT_NE(content.window, 0u) << "no content page";
    ASSERT_TRUE(waitForActive(content.window));
    desktop.key(0xff09); // Tab: from the kind of item to its text
    ASSERT_TRUE(desktop.type(QStringLiteral("IBM")));
    desktop.key(X11Desktop::kReturn); // adds it
    desktop.key(0xff09);
    desktop.key(X11Desktop::kReturn); // Next
    const X11Desktop::Client finish = waitForNewWindow(before, open.pid, isTitled("Add Watch List Wizard - Finish"));
    ASSERT_NE(finish.window, 0u) << "no finish page";
    ASSERT_TRUE(waitForActive(finish.window));
    desktop.key(X11Desktop::kReturn);
    const X11Desktop::Client list = waitForNewWindow(before, open.pid, isTitled("Alerted - Watch List"));
    ASSERT_NE(list.window, 0u) << "the wizard's list did not open";
    ASSERT_TRUE(waitForActive(list.window));
    EXPECT_TRUE(showsLiveData(list.window));

    // Right click → Alerts...
    const QRect client = desktop.geometry(list.window);
    const auto beforeMenu = desktop.clients();
    desktop.click(client.topLeft() + QPoint(70, 115), 3);
    const X11Desktop::Client menu = newMenu(beforeMenu, kWaitMs);
    ASSERT_NE(menu.window, 0u) << "no menu on a right click";
    // "Save As..." shares the A: the second A reaches "Alerts...".
    ASSERT_TRUE(desktop.type(QStringLiteral("aa")));
    desktop.key(X11Desktop::kReturn);
    const X11Desktop::Client alerts = waitForNewWindow(beforeMenu, list.pid, isTitled("Symbol Alerts"));
    ASSERT_NE(alerts.window, 0u) << "no alerts dialog";
    ASSERT_TRUE(waitForActive(alerts.window));

    // Add...: the list of a list without alerts holds the focus; "Add..." is next.
    const auto beforeAdd = desktop.clients();
    desktop.key(0xff09); // Tab
    ASSERT_TRUE(desktop.type(QStringLiteral(" ")));
    const X11Desktop::Client add = waitForNewWindow(beforeAdd, list.pid, isTitled("Add New Alert"));
    ASSERT_NE(add.window, 0u) << "no new alert dialog";
    ASSERT_TRUE(waitForActive(add.window));
    // Enabled, the zero-value rule, then IBM, Last, greater than 1.
    desktop.key(0xff09);
    desktop.key(0xff09);
    ASSERT_TRUE(desktop.type(QStringLiteral("IBM")));
    desktop.key(0xff09);
    ASSERT_TRUE(desktop.type(QStringLiteral("Last")));
    desktop.key(0xff09);
    ASSERT_TRUE(desktop.type(QStringLiteral("g")));
    desktop.key(0xff09);
    ASSERT_TRUE(desktop.type(QStringLiteral("1")));
    desktop.key(X11Desktop::kReturn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isShown(add.window); }, kWaitMs)) << "the new alert stays open";
    ASSERT_TRUE(waitForActive(alerts.window));
    // From "Add..." on to OK.
    desktop.key(0xff09);
    const auto beforeOk = desktop.clients();
    desktop.key(X11Desktop::kReturn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isShown(alerts.window); }, kWaitMs)) << "the alerts stay open";

    // IBM trades far above 1: the alert fires at its next price.
    const X11Desktop::Client fired = waitForNewWindow(beforeOk, list.pid, isTitled("Alert Notification"));
    ASSERT_NE(fired.window, 0u) << "the alert did not fire";
    shootAs(QStringLiteral("watchlist-alert"));
}

TEST_F(X11Suite, AListSavedMaximizedOpensMaximizedAndDrawsAllOfIt)
{
    startSuite();
    if (HasFatalFailure())
        return;
    // Saved maximized: the program's settings say so too, so the untitled
    // list it starts with is maximized before the list takes its place.
    ASSERT_EQ(RegistryStore::writeDword(RegRoot::CurrentUser, halv::kQuoteboardKey, QStringLiteral("ShowMaximized"), 1),
              kRegSuccess);
    const QString path = copySample(QStringLiteral("Blue Chips"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const qsizetype window = text.indexOf("Window=");
    ASSERT_GE(window, 0);
    text.replace(window, text.indexOf('\r', window) - window, "Window=40;40;500;380;TRUE;FALSE");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    // The desktop where the list will be, before it is there.
    const QRect area = desktop.workArea();
    const QPoint corner = area.bottomRight() - QPoint(60, 40);
    const QRgb desk = desktop.screenshot().pixel(corner);

    X11Desktop::Client list;
    openFromTheBar(path, QStringLiteral("Blue Chips - Watch List"), list);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.frameGeometry(list.window).size() == area.size(); }, kWaitMs))
        << "not maximized";
    EXPECT_TRUE(showsLiveData(list.window));
    // The window fills its frame: its far corner is the list's, not the desktop left behind.
    EXPECT_TRUE(desktop.geometry(list.window).contains(corner));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.screenshot().pixel(corner) != desk; }, kWaitMs))
        << "the corner still shows the desktop";
    shootAs(QStringLiteral("watchlist-maximized"));
}

// The bar's close of every list while a list asks for its first one: the
// open dialog ends as cancelled, which makes no new list and asks nothing,
// and every window of the list's process goes.
TEST_F(X11Suite, AListClosedWhileItsOpenDialogAsksGoesWithoutAQuestion)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const X11Desktop::Client open = openDialogFromTheBar();
    ASSERT_NE(open.window, 0u) << "no open dialog";

    WindowBus::instance().broadcast(CloseAllQuoteboardsName(), 0, 0);
    const auto shownByTheList = [&] {
        QStringList titles;
        for (const X11Desktop::Client& c : desktop.clients())
            if (c.pid == open.pid)
                titles << c.title;
        return titles;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownByTheList().isEmpty(); }, kWaitMs))
        << "still shown: " << shownByTheList().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(bar.state(), QProcess::Running);
}
