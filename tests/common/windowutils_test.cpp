#include "common/keeprectonscreen.h"
#include "common/splitcommalist.h"
#include "common/workareaguard.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace halv;

TEST(SplitCommaList, Cases)
{
    struct Case {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"a,b,c", {"a", "b", "c"}},
        {"a,b,", {"a", "b"}},           // no empty last piece
        {",a", {"", "a"}},              // empty first piece kept
        {"a,,b", {"a", "", "b"}},       // empty middle piece kept
        {",", {""}},
        {",,", {"", ""}},
        {"a,b,,", {"a", "b", ""}},      // only the very last empty piece goes
        {" a , b ", {" a ", " b "}},    // blanks are not trimmed
        {"101,102,5", {"101", "102", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        QStringList out{QStringLiteral("stale")};
        SplitCommaList(text, out);
        EXPECT_EQ(out, c.expected);
        std::vector<QStringView> views{QStringView(u"stale")};
        SplitCommaList(QStringView(text), views);
        QStringList viewed;
        for (QStringView v : views)
            viewed << v.toString();
        EXPECT_EQ(viewed, c.expected);
    }
}

namespace {
QRect ltrb(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QSize(r - l, b - t));
}
} // namespace

TEST(KeepRectOnScreen, AgainstAGivenScreen)
{
    const QRect screen = ltrb(0, 0, 1024, 768);
    struct Case {
        const char* what;
        QRect in;
        QRect expected;
    };
    const Case cases[] = {
        {"off the left edge", ltrb(-50, 10, 250, 310), ltrb(0, 10, 300, 310)},
        {"inside and large", ltrb(100, 100, 400, 500), ltrb(100, 100, 400, 500)},
        {"100 wide: 50 more each side", ltrb(300, 100, 400, 400), ltrb(250, 100, 450, 400)},
        {"101 wide: 49 more each side", ltrb(300, 100, 401, 400), ltrb(251, 100, 450, 400)},
        {"200 wide: unchanged", ltrb(300, 100, 500, 400), ltrb(300, 100, 500, 400)},
        {"off the right edge", ltrb(900, 100, 1200, 400), ltrb(724, 100, 1024, 400)},
        {"right edge on the screen's", ltrb(724, 100, 1024, 400), ltrb(724, 100, 1024, 400)},
        {"off the top", ltrb(100, -80, 400, 220), ltrb(100, 0, 400, 300)},
        {"off the bottom", ltrb(100, 700, 400, 1000), ltrb(100, 468, 400, 768)},
        {"small at the left edge stays on it", ltrb(-10, 100, 90, 400), ltrb(0, 100, 200, 400)},
        {"small and low", ltrb(100, 100, 400, 150), ltrb(100, 25, 400, 225)},
        {"larger than the screen", ltrb(-100, -100, 2000, 1000), ltrb(0, 0, 1024, 768)},
        {"off every edge", ltrb(5000, -4000, 5300, -3700), ltrb(724, 0, 1024, 300)},
        {"empty", ltrb(300, 300, 300, 300), ltrb(200, 200, 400, 400)},
        {"negative size", ltrb(300, 300, 100, 250), ltrb(100, 175, 300, 375)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QRect r = c.in;
        KeepRectOnScreen(r, screen);
        EXPECT_EQ(r, c.expected);
    }
}

TEST(KeepRectOnScreen, ScreenNotAtTheOrigin)
{
    QRect r = ltrb(-50, -50, 250, 250);
    KeepRectOnScreen(r, ltrb(-1280, 0, 1024, 768));
    EXPECT_EQ(r, ltrb(-50, 0, 250, 300));
}

TEST(KeepRectOnScreen, OnTheApplicationsVirtualScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    ASSERT_TRUE(screen.isValid());
    const int right = screen.x() + screen.width();
    const int bottom = screen.y() + screen.height();

    QRect left = ltrb(screen.x() - 40, screen.y() + 10, screen.x() + 260, screen.y() + 310);
    KeepRectOnScreen(left);
    EXPECT_EQ(left, ltrb(screen.x(), screen.y() + 10, screen.x() + 300, screen.y() + 310));

    QRect beyond = ltrb(right - 100, bottom - 100, right + 200, bottom + 200);
    KeepRectOnScreen(beyond);
    EXPECT_EQ(beyond, ltrb(right - 300, bottom - 300, right, bottom));

    QRect huge = ltrb(screen.x() - 10, screen.y() - 10, right + 500, bottom + 500);
    KeepRectOnScreen(huge);
    EXPECT_EQ(huge, screen);
}

TEST(KeepFrameOnScreen, TheFrameAroundTheClientStaysOnTheScreen)
{
    const QRect screen = ltrb(0, 20, 1280, 800); // a bar holds the top strip
    const QMargins frame(2, 24, 2, 3);
    struct Case {
        const char* what;
        QRect in;
        QRect expected;
    };
    const Case cases[] = {
        {"at the origin: the title bar goes below the bar", ltrb(0, 0, 620, 460), ltrb(2, 44, 622, 504)},
        {"inside", ltrb(100, 100, 400, 400), ltrb(100, 100, 400, 400)},
        {"past the bottom right", ltrb(1100, 700, 1400, 1000), ltrb(978, 497, 1278, 797)},
        {"larger than the screen", ltrb(-50, -50, 3000, 3000), ltrb(2, 44, 1278, 797)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QRect r = c.in;
        KeepFrameOnScreen(r, frame, screen);
        EXPECT_EQ(r, c.expected);
        EXPECT_TRUE(screen.contains(r.marginsAdded(frame)));
    }
}

TEST(WidenOnScreen, GrowsToTheWidthAskedCappedByTheWorkAreaNeverNarrower)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GT(area.width(), 400);
    QWidget window;
    window.setGeometry(area.x() + area.width() - 300, area.y() + 10, 200, 100);
    window.show();

    WidenOnScreen(&window, 100);
    EXPECT_EQ(window.width(), 200) << "narrowed";

    // Wider than there is room to the right: it moves left to stay on screen.
    WidenOnScreen(&window, 350);
    EXPECT_EQ(window.width(), 350);
    EXPECT_TRUE(area.contains(window.geometry()));

    WidenOnScreen(&window, area.width() * 3);
    EXPECT_LE(window.width(), area.width());
    EXPECT_TRUE(area.contains(window.geometry()));

    window.showMaximized();
    const int maximized = window.width();
    WidenOnScreen(&window, maximized + 500);
    EXPECT_EQ(window.width(), maximized) << "a maximized window is left alone";
}

// A shown window that grows near the bottom of the screen moves up rather
// than past the edge, whether it is given the size directly or placed again.
TEST(ResizeOnScreen, AShownWindowGrowsWithinTheWorkArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GT(area.height(), 400);
    QWidget window;
    window.setGeometry(area.x() + 40, area.y() + area.height() - 150, 300, 100);
    window.show();

    ResizeOnScreen(&window, QSize(320, 380));
    EXPECT_EQ(window.size(), QSize(320, 380));
    EXPECT_TRUE(area.contains(window.geometry()));
    EXPECT_NEAR(window.x(), area.x() + 40, 8) << "moved sideways";

    window.move(area.x() + 40, area.y() + area.height() - 150);
    PlaceTopLevel(&window, std::nullopt, QSize(300, 390));
    EXPECT_EQ(window.size(), QSize(300, 390));
    EXPECT_TRUE(area.contains(window.geometry()));

    ResizeOnScreen(&window, QSize(200, area.height() * 2));
    EXPECT_LE(window.height(), area.height());
    EXPECT_TRUE(area.contains(window.geometry()));
}

// New windows opened one after another, more than the cascade has room for,
// and two that share one stored place: each lands on the screen, and never
// exactly where an open window already sits.
TEST(PlaceTopLevel, ANewWindowNeverLandsExactlyOnAnOpenOne)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GT(area.height(), 400);
    std::vector<std::unique_ptr<QWidget>> windows;
    QList<QPoint> places;
    const QSize size(area.width() / 2, area.height() / 2);
    // Enough to go back to the corner at least twice.
    const int count = 3 * area.height() / 16;
    for (int i = 0; i < count; ++i) {
        auto window = std::make_unique<QWidget>();
        PlaceTopLevel(window.get(), std::nullopt, size);
        window->show();
        EXPECT_TRUE(area.contains(window->geometry())) << i;
        EXPECT_FALSE(places.contains(window->pos())) << "window " << i << " covers another";
        places.append(window->pos());
        windows.push_back(std::move(window));
    }

    // Two of a kind share one stored place: the second goes beside the first.
    // (The cascade's windows go first: their places are near it.)
    windows.clear();
    const QRect stored(area.topLeft() + QPoint(100, 90), QSize(300, 200));
    QWidget first, second;
    PlaceTopLevel(&first, stored, stored.size());
    first.show();
    EXPECT_EQ(first.geometry(), stored);
    PlaceTopLevel(&second, stored, stored.size());
    EXPECT_NE(second.pos(), first.pos());
    EXPECT_EQ(second.size(), stored.size());
    EXPECT_TRUE(area.contains(second.geometry()));
    // Once the first is closed the place is free again.
    first.hide();
    QWidget third;
    PlaceTopLevel(&third, stored, stored.size());
    EXPECT_EQ(third.geometry(), stored);
}

// Windows of other kinds (other programs) sit a few pixels from where they
// were put: a place that near an open window is taken too, or the new one
// would cover its title bar.
TEST(PlaceTopLevel, APlaceAFewPixelsFromAnOpenWindowIsTaken)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GT(area.height(), 400);
    const QRect stored(area.topLeft() + QPoint(120, 110), QSize(300, 200));
    for (const QPoint near : {QPoint(-1, 4), QPoint(3, -2), QPoint(0, 1), QPoint(4, 4)}) {
        SCOPED_TRACE(testing::Message() << near.x() << "," << near.y());
        QWidget open, placed;
        open.setGeometry(stored.translated(near));
        open.show();
        PlaceTopLevel(&placed, stored, stored.size());
        const QPoint d = placed.pos() - open.pos();
        EXPECT_TRUE(std::abs(d.x()) >= 16 || std::abs(d.y()) >= 16) << d.x() << "," << d.y();
        EXPECT_TRUE(area.contains(placed.geometry()));
    }
    // A window a whole step away leaves the place free.
    QWidget open, placed;
    open.setGeometry(stored.translated(0, 40));
    open.show();
    PlaceTopLevel(&placed, stored, stored.size());
    EXPECT_EQ(placed.geometry(), stored);
}

// A frame whose title bar a docked bar would hide moves just out from under
// it; one already inside stays; its size never changes.
TEST(WorkAreaGuard, KeepsTheTitleBarInTheWorkArea)
{
    const QRect area(0, 36, 1280, 764); // a bar of 36 pixels at the top
    const int title = 24;
    struct Case {
        QRect frame;
        QPoint to;
    } cases[] = {
        {{100, 20, 400, 300}, {100, 36}},    // under a top bar
        {{100, 0, 400, 300}, {100, 36}},
        {{100, 36, 400, 300}, {100, 36}},    // already below it
        {{100, 500, 400, 600}, {100, 500}},  // runs past the bottom, title bar visible: left alone
        {{100, 790, 400, 300}, {100, 776}},  // title bar past the bottom
        {{-50, 100, 400, 300}, {0, 100}},    // under a bar at the left
        {{1270, 100, 400, 300}, {880, 100}}, // title bar past the right edge
        {{-500, 100, 400, 300}, {0, 100}},   // wholly left of the area
        {{0, 0, 1400, 900}, {0, 36}},        // larger than the area: its corner shows
    };
    for (const Case& c : cases) {
        const QRect kept = WorkAreaGuard::KeepTitleBarIn(c.frame, title, area);
        EXPECT_EQ(kept.topLeft(), c.to) << c.frame.x() << ',' << c.frame.y();
        EXPECT_EQ(kept.size(), c.frame.size());
    }
}

// The guard moves a frame only to bring its title bar in. A window with a
// maximized size but no longer (or not yet) a maximized state, its normal
// frame around it, is the window manager's to place: moved, it would stay
// over the whole work area once restored.
TEST(WorkAreaGuard, MovesOnlyAFrameWhoseTitleBarIsOutAndNotOneBeingMaximized)
{
    const QRect area(0, 36, 1280, 764);
    const int title = 20;
    const struct {
        QRect frame;
        std::optional<QPoint> to;
    } cases[] = {
        {{-1, 35, 1282, 770}, std::nullopt},  // the maximized client in its normal frame
        {{0, 0, 1400, 900}, std::nullopt},    // larger both ways
        {{0, 0, 1400, 300}, QPoint(0, 36)},   // only wider: its title bar comes in
        {{100, 0, 400, 900}, QPoint(100, 36)}, // only taller
        {{100, 20, 400, 300}, QPoint(100, 36)}, // under a top bar
        {{100, 36, 400, 300}, std::nullopt},  // inside already
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkAreaGuard::MoveTo(c.frame, title, area), c.to)
            << c.frame.x() << ',' << c.frame.y() << ' ' << c.frame.width() << 'x' << c.frame.height();
}
