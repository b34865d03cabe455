// The real halvnyro on an X server with a window manager: the dock window,
// its strut and the work area the window manager derives from it, as the
// bar docks, floats and auto-hides.
#include "x11desktop.h"

#include "appbar/appbar.h"
#include "appbar/appbarstate.h"
#include "appbar/bkappbar.h"
#include "appbar/bkpropappearance.h"
#include "appbar/tallybarmenu.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "platform/windowmessages.h"
#include "support/testfeed.h"
#include "support/testenv.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using halvtest::X11Desktop;

namespace {

const QString kBarTitle = QStringLiteral("Halv.Nyro");
constexpr int kWaitMs = 20000;

void saveToolbar(int edge, const QRect& floatRect)
{
    AppBarState state;
    state.edge = edge;
    state.alwaysOnTop = 1;
    state.setFloatRect(floatRect);
    RegValue value;
    value.name = QStringLiteral("Toolbar");
    value.type = REG_BINARY_T;
    value.data = state.toBytes();
    ASSERT_EQ(RegistryStore::writeValue(RegRoot::CurrentUser, CAppBar::InterfaceKey(), value), kRegSuccess);
}

std::vector<std::uint32_t> noStrut() { return {}; }

// The strut a bar of the thickness reserves at the edge of the screen.
std::vector<std::uint32_t> strutAt(int edge, const QSize& screen)
{
    const auto t = std::uint32_t(CBkAppBar::kThickness);
    const auto w = std::uint32_t(screen.width() - 1), h = std::uint32_t(screen.height() - 1);
    switch (edge) {
    case 0: return {t, 0, 0, 0, 0, h, 0, 0, 0, 0, 0, 0};
    case 1: return {0, 0, t, 0, 0, 0, 0, 0, 0, w, 0, 0};
    default: return {};
    }
}

class X11Dock : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (bar.state() != QProcess::NotRunning) {
            bar.terminate();
            if (!bar.waitForFinished(10000))
                bar.kill();
            bar.waitForFinished(5000);
        }
    }

    void shoot(const char* name)
    {
        const QImage image = desktop.screenshot();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(halvtest::outputDir() + QStringLiteral("/x11-%1.png").arg(QLatin1String(name))));
    }

    // Waits until the bar's window shows the strut and the work area
    // follows it; says what it saw last when the limit runs out.
    ::testing::AssertionResult waitForReservation(const std::vector<std::uint32_t>& strut, const QRect& area,
                                                  const QString& type)
    {
        std::uint32_t window = 0;
        const bool ok = QTest::qWaitFor([&] {
            window = desktop.findWindow(bar.processId(), kBarTitle);
            return window && desktop.strutPartial(window) == strut && desktop.workArea() == area
                   && desktop.windowType(window) == type;
        }, kWaitMs);
        if (ok)
            return ::testing::AssertionSuccess();
        auto result = ::testing::AssertionFailure();
        result << "window " << window << " type " << desktop.windowType(window).toStdString() << ", strut";
        for (std::uint32_t v : desktop.strutPartial(window))
            result << ' ' << v;
        const QRect a = desktop.workArea();
        result << ", work area " << a.x() << ',' << a.y() << ' ' << a.width() << 'x' << a.height();
        return result;
    }

    void command(int id)
    {
        const Hwnd hwnd = WindowBus::instance().findWindow(kBarTitle);
        ASSERT_NE(hwnd, kNoWindow);
        ASSERT_TRUE(postMessage(hwnd, WM_COMMAND, WParam(id), 0));
    }

    X11Desktop desktop;
    QProcess bar;
};

} // namespace

TEST_F(X11Dock, BarDocksReservesItsStripFloatsAndAutoHides)
{
    QString why;
    ASSERT_TRUE(desktop.start(&why)) << why.toStdString();
    const QSize screen = desktop.screenSize();
    const QRect full(QPoint(0, 0), screen);
    ASSERT_EQ(desktop.workArea(), full);

    // A feed on free ports, which the bar finds running.
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "1"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    const QRect floatRect(QPoint(500, 280), QSize(262, 259));
    saveToolbar(1, floatRect);

    bar.setProcessEnvironment(desktop.environment());
    bar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bar.start(halvtest::binPath(QStringLiteral("halvnyro")), {});
    ASSERT_TRUE(bar.waitForStarted(10000));

    // Docked at the top: a dock window whose strut the window manager takes
    // out of the work area.
    const int t = CBkAppBar::kThickness;
    EXPECT_TRUE(waitForReservation(strutAt(1, screen), QRect(0, t, screen.width(), screen.height() - t),
                                   QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    // The bar slides from its floating place on the event loop: wait for the end.
    const auto settlesAt = [&](const QRect& want) {
        QRect now;
        // The caller compares: a miss shows where the bar ended up.
        (void)QTest::qWaitFor(
            [&] { return (now = desktop.geometry(desktop.findWindow(bar.processId(), kBarTitle))) == want; }, kWaitMs);
        return now;
    };
    EXPECT_EQ(settlesAt(QRect(0, 0, screen.width(), t)), QRect(0, 0, screen.width(), t));
    ASSERT_TRUE(QTest::qWaitFor([] { return WindowBus::instance().findWindow(kBarTitle) != kNoWindow; }, kWaitMs));
    shoot("top");

    // Messages that carry an address mean nothing from another process: the
    // bar ignores this one and takes the next command.
    ASSERT_TRUE(postMessage(WindowBus::instance().findWindow(kBarTitle), WM_APPLY_APPEARANCE, 0, LParam(16)));
    command(TallybarCmd::AttachLeft);
    EXPECT_TRUE(waitForReservation(strutAt(0, screen), QRect(t, 0, screen.width() - t, screen.height()),
                                   QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    EXPECT_EQ(settlesAt(QRect(0, 0, t, screen.height())), QRect(0, 0, t, screen.height()));
    shoot("left");

    // Floating: an ordinary window again, and the whole screen is work area.
    command(TallybarCmd::AttachNone);
    EXPECT_TRUE(waitForReservation(noStrut(), full, QStringLiteral("_NET_WM_WINDOW_TYPE_NORMAL")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return desktop.geometry(desktop.findWindow(bar.processId(), kBarTitle)).size() == floatRect.size();
    }, kWaitMs));
    shoot("float");

    // Auto-hide at the top: out of the pointer's way only a thin strip stays,
    // and nothing is reserved.
    command(TallybarCmd::AttachTop);
    command(TallybarCmd::AutoHide);
    EXPECT_TRUE(waitForReservation(noStrut(), full, QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    QRect strip;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        strip = desktop.geometry(desktop.findWindow(bar.processId(), kBarTitle));
        return strip.top() == 0 && strip.height() > 0 && strip.height() <= 4;
    }, kWaitMs)) << strip.x() << ',' << strip.y() << ' ' << strip.width() << 'x' << strip.height();
    EXPECT_EQ(strip.width(), screen.width());
    shoot("autohide");
    EXPECT_EQ(bar.state(), QProcess::Running);
}
