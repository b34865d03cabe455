#pragma once

// The real halvnyro on an X server with a window manager: the display, the
// bar's process and the dock state it starts from, with the checks of the
// strut and work area that the dock tests and the application tests share.

#include "x11desktop.h"

#include "appbar/appbar.h"
#include "appbar/appbarstate.h"
#include "appbar/bkappbar.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "platform/windowmessages.h"
#include "support/testenv.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace halvtest {

using namespace halv;

inline const QString kBarTitle = QStringLiteral("Halv.Nyro");
inline constexpr int kWaitMs = 20000;

inline void saveToolbar(int edge, const QRect& floatRect, bool onTop = true)
{
    AppBarState state;
    state.edge = edge;
    state.alwaysOnTop = onTop ? 1 : 0;
    state.setFloatRect(floatRect);
    RegValue value;
    value.name = QStringLiteral("Toolbar");
    value.type = REG_BINARY_T;
    value.data = state.toBytes();
    ASSERT_EQ(RegistryStore::writeValue(RegRoot::CurrentUser, CAppBar::InterfaceKey(), value), kRegSuccess);
}

inline std::vector<std::uint32_t> noStrut() { return {}; }

// The strut a bar of the thickness reserves at the edge of the screen.
inline std::vector<std::uint32_t> strutAt(int edge, const QSize& screen)
{
    const auto t = std::uint32_t(CBkAppBar::kThickness);
    const auto w = std::uint32_t(screen.width() - 1), h = std::uint32_t(screen.height() - 1);
    switch (edge) {
    case 0: return {t, 0, 0, 0, 0, h, 0, 0, 0, 0, 0, 0};
    case 1: return {0, 0, t, 0, 0, 0, 0, 0, 0, w, 0, 0};
    case 3: return {0, 0, 0, t, 0, 0, 0, 0, 0, 0, 0, w};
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

} // namespace halvtest
