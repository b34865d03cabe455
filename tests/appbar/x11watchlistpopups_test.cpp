// The watch list's question, wizard and menu bar menus at a real display:
// what each of them paints is what the screen shows where it is.

#include "x11suitefixture.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <set>

using namespace halv;
using namespace halvtest;

namespace {

// Text, icons and buttons give a painted popup many colours; an empty or
// unpainted one is a single colour.
constexpr size_t kPaintedColours = 8;

// What the window itself holds, read from the window rather than the screen.
QImage ownPixels(const QString& display, std::uint32_t window)
{
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    QImage image;
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return image;
    }
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (g) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, g->width, g->height, ~0u), nullptr);
        if (reply && xcb_get_image_data_length(reply) >= g->width * g->height * 4)
            image = QImage(xcb_get_image_data(reply), g->width, g->height, g->width * 4, QImage::Format_RGB32).copy();
        std::free(reply);
    }
    std::free(g);
    xcb_disconnect(c);
    return image;
}

size_t coloursOf(const QImage& image)
{
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y) & 0xffffffu);
    return seen.size();
}

bool samePixels(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xffffffu) != (b.pixel(x, y) & 0xffffffu))
                return false;
    return true;
}

} // namespace

class X11WatchListPopups : public X11Suite {
protected:
    // The window is painted, and the screen shows just that where it is.
    // The screen is read as the server holds it: a capture tool that puts
    // the picture together window by window may show it otherwise.
    ::testing::AssertionResult showsWhatItPaints(std::uint32_t window)
    {
        QImage screen, own;
        const bool shown = QTest::qWaitFor([&] {
            own = ownPixels(desktop.display(), window);
            screen = pixelsOf(desktop.screenshot(), desktop.geometry(window));
            return coloursOf(own) >= kPaintedColours && samePixels(screen, own);
        }, kWaitMs);
        if (shown)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "painted with " << coloursOf(own) << " colours, the screen shows "
                                             << coloursOf(screen) << " there"
                                             << (samePixels(screen, own) ? "" : ", not the same pixels");
    }

    // A menu of the menu bar, opened by a click on its title.
    X11Desktop::Client openMenuBarMenu(std::uint32_t window, const QPoint& title)
    {
        const auto before = desktop.clients();
        desktop.click(desktop.geometry(window).topLeft() + title);
        return newMenu(before, kWaitMs);
    }
};

TEST_F(X11WatchListPopups, TheQuestionTheWizardAndTheMenuBarMenusShowWhatTheyPaint)
{
    startSuite();
    if (HasFatalFailure())
        return;
    const auto isTitled = [](const char* title) {
        return [title](const QString& t) { return t == QLatin1String(title); };
    };
    // "New" in the Open dialog (its cancel): the untitled list asks first.
    const auto before = desktop.clients();
    desktop.click(buttonAt(AppWatchList));
    const X11Desktop::Client open = waitForNewWindow(before, 0, isTitled("Open"));
    ASSERT_NE(open.window, 0u) << "no open dialog";
    ASSERT_TRUE(waitForActive(open.window));
    desktop.key(X11Desktop::kEscape);
    const X11Desktop::Client question = waitForNewWindow(before, open.pid, isTitled("Watch List"));
    ASSERT_NE(question.window, 0u) << "no question about the untitled list";
    ASSERT_TRUE(waitForActive(question.window));
    EXPECT_TRUE(showsWhatItPaints(question.window)) << "the question";
    shootAs(QStringLiteral("watchlist-question"));

    ASSERT_TRUE(desktop.type(QStringLiteral("n")));
    const X11Desktop::Client start = waitForNewWindow(before, open.pid, isTitled("Add Watch List Wizard - Start"));
    ASSERT_NE(start.window, 0u) << "no wizard";
    ASSERT_TRUE(waitForActive(start.window));
    EXPECT_TRUE(showsWhatItPaints(start.window)) << "the wizard";
    shootAs(QStringLiteral("watchlist-wizard"));

    // A cancelled wizard leaves the untitled list.
    desktop.key(X11Desktop::kEscape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !isShown(start.window); }, kWaitMs)) << "the wizard stays";
    const X11Desktop::Client list = waitForNewWindow(before, open.pid, isTitled("Untitled - Watch List"));
    ASSERT_NE(list.window, 0u) << "no untitled list";
    ASSERT_TRUE(waitForActive(list.window));

    // File, then Tools; File again, which Qt shows in a new native window.
    const struct {
        const char* name;
        QPoint title;
        const char* shot;
    } menus[] = {{"File", QPoint(20, 10), "watchlist-menu-file"},
                 {"Tools", QPoint(102, 10), "watchlist-menu-tools"},
                 {"File again", QPoint(20, 10), "watchlist-menu-file-again"}};
    for (const auto& m : menus) {
        const X11Desktop::Client menu = openMenuBarMenu(list.window, m.title);
        ASSERT_NE(menu.window, 0u) << "no menu: " << m.name;
        EXPECT_EQ(menu.pid, list.pid) << m.name;
        EXPECT_TRUE(showsWhatItPaints(menu.window)) << m.name;
        shootAs(QString::fromLatin1(m.shot));
        desktop.key(X11Desktop::kEscape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !isShown(menu.window) && desktop.pointerFree(); }, kWaitMs))
            << "the menu stays after Escape: " << m.name;
    }
}
