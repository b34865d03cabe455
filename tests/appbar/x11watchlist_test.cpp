// The watch list program opened from the bar at a real display: a sample
// list opened, a symbol typed, live values, saving and closing.

#include "x11suitefixture.h"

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
