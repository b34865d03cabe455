#pragma once

// The shell on X11 window managers that follow the desktop conventions for
// panels: a docked bar becomes a dock window and reserves its strip with a
// partial strut, which the window manager takes out of every other
// window's work area; a floating bar is a normal window again.

#include "platform/appbarshell.h"

#include <QHash>

#include <array>
#include <cstdint>

struct xcb_connection_t;

namespace halv {

class X11AppBarShell : public AppBarShell {
    Q_OBJECT
public:
    X11AppBarShell();

    // Running on xcb, under a window manager that announces both dock
    // windows and partial struts.
    static bool supported();

    QString backendName() const override { return QStringLiteral("x11"); }

    // The twelve values of _NET_WM_STRUT_PARTIAL for a strip at an edge, in
    // the root window's pixels; all zero for no strip.
    static std::array<std::uint32_t, 12> strutPartial(int edge, const QRect& strip,
                                                      const QSize& root);

protected:
    QRect desktopWorkArea(QScreen* screen) const override;
    bool reservesSpace() const override { return true; }
    void applyPlacement(const Bar& bar) override;
    void barRemoved(const Bar& bar) override;
    void barMoved(const Bar& bar) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The bar's X window as it is now: Qt makes a new one when it shows a
    // window whose stay-on-top hint changed, and the widget's winId() may
    // still name the old one.
    static std::uint32_t nativeWindow(const Bar& bar);
    std::uint32_t atom(const char* name) const;
    void setDock(std::uint32_t window, bool dock);
    void setStrut(std::uint32_t window, const std::array<std::uint32_t, 12>& strut);
    QSize rootSize() const;
    bool wantsDock(const Bar& bar) const;

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_windowType = 0;
    std::uint32_t m_typeDock = 0;
    std::uint32_t m_typeNormal = 0;
    std::uint32_t m_strut = 0;
    std::uint32_t m_strutPartial = 0;
    QHash<QObject*, std::uint32_t> m_placed; // each bar's window and the X window that has its placement
};

} // namespace halv
