#pragma once

// One monitor (a Qt screen), found from a rectangle, a point or a window,
// always the nearest one. The bar keeps a process-wide current monitor that
// every placement works on.

#include <QPointer>
#include <QRect>
#include <QScreen>

class QWidget;

class CMonitor {
public:
    CMonitor() = default;
    explicit CMonitor(QScreen* screen) : m_screen(screen) {}

    static CMonitor FromRect(const QRect& rect);
    static CMonitor FromPoint(const QPoint& pt);
    static CMonitor FromWindow(const QWidget* window);

    // False when there is no monitor information (no screen, or it is gone).
    bool IsValid() const { return !m_screen.isNull(); }
    QScreen* GetScreen() const { return m_screen; }
    // The whole monitor.
    QRect GetMonitorRect() const;
    // The monitor less the desktop's panels and the bars' reserved strips.
    QRect GetWorkAreaRect() const;

    bool operator==(const CMonitor& other) const { return m_screen == other.m_screen; }

    // The current monitor; written and read on the user-interface thread.
    static const CMonitor& Current();
    static void SetCurrent(const CMonitor& monitor);

private:
    QPointer<QScreen> m_screen;
};

// The current monitor's full rectangle; empty without one.
QRect GetCurrentMonitorRect();
// Whether rect overlaps the current monitor.
bool IntersectsCurrentMonitor(const QRect& rect);
