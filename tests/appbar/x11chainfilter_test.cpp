// The option chains' filters at a real display, used as a user does with
// mouse and keys on a live chain: the filter dialog its row menu opens, and
// the criteria's in and out of the money counts from its toolbar. After
// each, the counts the status bar gives are the rows the grids show.

#include "x11suitefixture.h"

#include <QApplication>
#include <QPainter>

#include <optional>

using namespace halv;
using namespace halvtest;

namespace {

// Dark enough to be the text of a label on a light pane.
bool isInk(QRgb pixel)
{
    return qGray(pixel) < 110;
}

// The ink of an image from its first inked column and row on, as rows of flags.
struct Ink {
    int width = 0;
    int height = 0;
    std::vector<bool> dark;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && dark[size_t(y * width + x)]; }
};

Ink inkOf(const QImage& image)
{
    int left = image.width(), top = image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isInk(image.pixel(x, y))) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    Ink ink;
    if (left == image.width())
        return ink;
    ink.width = image.width() - left;
    ink.height = image.height() - top;
    ink.dark.resize(size_t(ink.width * ink.height));
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            ink.dark[size_t(y * ink.width + x)] = isInk(image.pixel(left + x, top + y));
    return ink;
}

// How far a text drawn in the font differs from the ink on the screen, over
// the text's own width: the pixels that differ, per inked pixel of the text.
double mismatch(const Ink& screen, const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    QImage image(QSize(metrics.horizontalAdvance(text) + 8, metrics.height() + 8), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(4, 4 + metrics.ascent()), text);
    }
    const Ink drawn = inkOf(image);
    int differ = 0, inked = 0;
    for (int y = 0; y < std::max(drawn.height, screen.height); ++y)
        for (int x = 0; x < drawn.width; ++x) {
            inked += drawn.at(x, y);
            differ += drawn.at(x, y) != screen.at(x, y);
        }
    return inked ? double(differ) / inked : 1.0;
}

// The best of the candidates, when it reads well enough.
std::optional<int> bestOf(const Ink& screen, const QFont& font, const std::function<QString(int)>& text, int last)
{
    constexpr double kReadsWell = 0.12;
    int best = -1;
    double least = 1.0;
    for (int n = 0; n <= last; ++n)
        if (const double m = mismatch(screen, text(n), font); m < least) {
            least = m;
            best = n;
        }
    return least < kReadsWell ? std::optional<int>(best) : std::nullopt;
}

struct Counts {
    int calls = -1;
    int puts = -1;
    bool operator==(const Counts&) const = default;
};

// The "N Calls M Puts" the status bar's first pane starts with.
std::optional<Counts> readCounts(const QImage& pane, const QFont& font)
{
    constexpr int kMost = 40;
    const Ink ink = inkOf(pane);
    const auto calls = bestOf(ink, font, [](int n) { return QStringLiteral("%1 Calls").arg(n); }, kMost);
    if (!calls)
        return std::nullopt;
    const auto puts =
        bestOf(ink, font, [&](int n) { return QStringLiteral("%1 Calls %2 Puts").arg(*calls).arg(n); }, kMost);
    if (!puts)
        return std::nullopt;
    return Counts{*calls, *puts};
}

} // namespace

namespace {

// Rows in a strip down a grid's column: runs of lines that hold text or a
// selection's colour, apart from the light grid lines and the empty white
// below the last row.
int rowsIn(const QImage& strip)
{
    int rows = 0;
    bool inRow = false;
    for (int y = 0; y < strip.height(); ++y) {
        bool content = false;
        for (int x = 0; x < strip.width() && !content; ++x)
            content = qGray(strip.pixel(x, y)) < 160;
        rows += content && !inRow;
        inRow = content;
    }
    return rows;
}

// Whether one window is stacked above another: clients come bottom to top.
bool above(X11Desktop& desktop, std::uint32_t upper, std::uint32_t lower)
{
    const auto stack = desktop.clients();
    const auto at = [&](std::uint32_t window) {
        return std::find_if(stack.begin(), stack.end(), [&](const auto& c) { return c.window == window; });
    };
    return at(upper) != stack.end() && at(lower) != stack.end() && at(upper) > at(lower);
}

} // namespace

TEST_F(X11Suite, AChainFilteredThroughItsDialogsCountsTheRowsItShows)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const qint64 pid = bar.processId();
    const X11Desktop::Client popup = openFromBar(AppOptionChains);
    ASSERT_NE(popup.window, 0u) << "no window opened";
    ASSERT_TRUE(clickToType(desktop.geometry(popup.window).topLeft() + QPoint(56, 14))); // the symbol box
    ASSERT_TRUE(desktop.type(QStringLiteral("ibm")));
    desktop.key(X11Desktop::kReturn);
    ASSERT_TRUE(waitForTitle(popup.window, QStringLiteral("IBM - Option Chains")))
        << desktop.title(popup.window).toStdString();
    ASSERT_TRUE(showsLiveData(popup.window));
    shootAs(QStringLiteral("chainfilter-live"));
    const QRect client = desktop.geometry(popup.window);
    // The counts are the first pane's text, the rows those under the grids'
    // headers, down their symbol columns.
    const QRect pane(client.left() + 2, client.bottom() - 22, client.width() / 2 - 4, 20);
    const auto strip = [&](int grid) {
        // Across two columns: a selected row's focus cell is white inside.
        return QRect(client.left() + 30 + grid * client.width() / 2, client.top() + 185, 50, 243);
    };
    Counts shown, said;
    const auto countsAgree = [&] {
        const QImage screen = desktop.screenshot();
        shown = Counts{rowsIn(pixelsOf(screen, strip(0))), rowsIn(pixelsOf(screen, strip(1)))};
        said = readCounts(pixelsOf(screen, pane), QApplication::font()).value_or(Counts{});
        return said == shown;
    };
    const auto describe = [&] {
        return QStringLiteral("the status bar says %1 calls %2 puts, the grids show %3 and %4")
            .arg(said.calls).arg(said.puts).arg(shown.calls).arg(shown.puts).toStdString();
    };
    // Once the chain is sorted the status bar gives its counts. The series
    // holds every strike laid over its life (85 to 150 in steps of 5 for the
    // feed's seed and date), more than the grids show at once: they fill.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            countsAgree();
            return said == Counts{14, 14} && shown.calls >= 8 && shown.calls == shown.puts;
        },
        kWaitMs))
        << describe();
    const QPoint row = client.topLeft() + QPoint(40, client.height() * 7 / 10);
    const auto beforeMenu = desktop.clients();
    desktop.click(row, 3);
    const X11Desktop::Client menu = newMenu(beforeMenu, kWaitMs);
    ASSERT_NE(menu.window, 0u) << "no menu on a right click on a row";
    // "&Filter Lists..." shares its key with "Save to &File...": the key marks
    // the first, Return takes it.
    ASSERT_TRUE(desktop.type(QStringLiteral("f")));
    desktop.key(X11Desktop::kReturn);
    const X11Desktop::Client dialog = waitForNewWindow(beforeMenu, pid, [](const QString& t) {
        return t.startsWith(QLatin1String("Set Filter Conditions"));
    });
    ASSERT_NE(dialog.window, 0u) << "no filter dialog";
    EXPECT_TRUE(frameOnScreen(dialog.window));
    ASSERT_TRUE(waitForActive(dialog.window));
    // Above the chain, which stays on top as the bar does: a dialog under it
    // would hold the chain while out of sight.
    EXPECT_TRUE(QTest::qWaitFor([&] { return above(desktop, dialog.window, popup.window); }, kWaitMs))
        << "the filter dialog opened under the chain";
    shootAs(QStringLiteral("chainfilter-dialog"));

    // The first condition: Strike chosen from its column box, ">=" typed
    // into the operator box, the value typed, and Return for Done.
    const QPoint form = desktop.geometry(dialog.window).topLeft();
    const auto beforeList = desktop.clients();
    desktop.click(form + QPoint(99, 221));
    const X11Desktop::Client list = newMenu(beforeList, kWaitMs);
    ASSERT_NE(list.window, 0u) << "the column box's list did not open";
    ASSERT_TRUE(desktop.type(QStringLiteral("Strike")));
    desktop.key(X11Desktop::kReturn);
    // Keys sent while the list still closes would go to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isShown(list.window) && desktop.pointerFree(); }, kWaitMs))
        << "the list stays open";
    desktop.key(X11Desktop::kTab);
    ASSERT_TRUE(desktop.type(QStringLiteral(">=")));
    desktop.key(X11Desktop::kTab);
    ASSERT_TRUE(desktop.type(QStringLiteral("105")));
    shootAs(QStringLiteral("chainfilter-condition"));
    desktop.key(X11Desktop::kReturn);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(dialog.window); }, kWaitMs)) << "the dialog stays";
    // IBM closed at 105.67 the day before: 105 to 150, all shown now.
    EXPECT_TRUE(QTest::qWaitFor([&] { return countsAgree() && shown == Counts{10, 10}; }, kWaitMs)) << describe();
    shootAs(QStringLiteral("chainfilter-filtered"));

    // The criteria's strike range, from the toolbar's button.
    const auto beforeCriteria = desktop.clients();
    desktop.click(client.topLeft() + QPoint(180, 16));
    const X11Desktop::Client criteria = waitForNewWindow(beforeCriteria, pid, [](const QString& t) {
        return !t.isEmpty();
    });
    ASSERT_NE(criteria.window, 0u) << "no criteria dialog";
    EXPECT_TRUE(frameOnScreen(criteria.window));
    ASSERT_TRUE(waitForActive(criteria.window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return above(desktop, criteria.window, popup.window); }, kWaitMs))
        << "the criteria dialog opened under the chain";
    // In and out of the money: the two strikes nearest the price in it and
    // the one nearest out of it, for calls and for puts, once the chain is
    // asked for again.
    const QPoint sheet = desktop.geometry(criteria.window).topLeft();
    const QRect counts(sheet + QPoint(380, 545), QSize(135, 50));
    const QImage unchosen = pixelsOf(desktop.screenshot(), counts);
    desktop.click(sheet + QPoint(29, 555));
    // Its boxes take keys once they are enabled.
    QImage enabled;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (enabled = pixelsOf(desktop.screenshot(), counts)) != unchosen;
    }, kWaitMs)) << "the counts' boxes stay disabled";
    const auto typeInto = [&](const QPoint& at, const QString& text) {
        ASSERT_TRUE(clickToType(sheet + at));
        desktop.key('a', true);
        ASSERT_TRUE(desktop.type(text));
    };
    typeInto(QPoint(447, 555), QStringLiteral("2"));
    typeInto(QPoint(447, 583), QStringLiteral("1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixelsOf(desktop.screenshot(), counts) != enabled; }, kWaitMs))
        << "the counts typed do not show";
    shootAs(QStringLiteral("chainfilter-criteria"));
    desktop.key(X11Desktop::kReturn);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(criteria.window); }, kWaitMs)) << "the criteria stay";
    desktop.click(client.topLeft() + QPoint(206, 16)); // Get Data
    EXPECT_TRUE(QTest::qWaitFor([&] { return countsAgree() && shown == Counts{3, 3}; }, kWaitMs)) << describe();
    shootAs(QStringLiteral("chainfilter-near-the-money"));
    closeWithTitleButton(popup.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isShown(popup.window); }, kWaitMs)) << "still open";
    EXPECT_EQ(bar.state(), QProcess::Running);
}
