/*
 * Moves a window whose title bar lies outside its screen's available area. An event filter on the
 * window and a link to the screen's geometry signal both lead to Keep, which asks MoveTo for the
 * new place. m_checking, restarted by a show or a state change, limits how long plain moves are
 * checked.
 */
#include "common/workareaguard.h"

#include "common/commonlog.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace halv {

namespace {

// How long after a show or a restore the window manager's moves are checked.
constexpr qint64 kCheckMs = 2000;
constexpr char kGuardName[] = "halvWorkAreaGuard";

} // namespace

void WorkAreaGuard::Install(QWidget* window)
{
    if (!window || window->findChild<WorkAreaGuard*>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly))
        return;
    new WorkAreaGuard(window);
}

WorkAreaGuard::WorkAreaGuard(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QLatin1String(kGuardName));
    window->installEventFilter(this);
    WatchScreen();
}

QRect WorkAreaGuard::KeepTitleBarIn(const QRect& frame, int titleHeight, const QRect& area)
{
    if (!area.isValid() || frame.isEmpty())
        return frame;
    QRect out = frame;
    const int title = std::max(titleHeight, 1);
    // Bottom and right first, so that a window taller or wider than the
    // area keeps its top left corner, where its title bar starts.
    if (out.top() + title > area.bottom() + 1)
        out.moveTop(area.bottom() + 1 - title);
    // The title height also serves as the least width that must show at the right. With an area
    // from 0 to 999, a title of 30 and a frame 400 wide at 990, 1020 exceeds 1000 and the frame
    // goes to 600.
    if (out.left() + title > area.right() + 1)
        out.moveLeft(std::max(area.left(), area.right() + 1 - out.width()));
    if (out.top() < area.top())
        out.moveTop(area.top());
    if (out.left() < area.left() && out.right() >= area.left())
        out.moveLeft(area.left());
    else if (out.right() < area.left())
        out.moveLeft(area.left());
    return out;
}

std::optional<QPoint> WorkAreaGuard::MoveTo(const QRect& frame, int titleHeight, const QRect& area)
{
    if (area.isValid() && frame.width() > area.width() && frame.height() > area.height())
        return std::nullopt;
    const QRect kept = KeepTitleBarIn(frame, titleHeight, area);
    return kept == frame ? std::nullopt : std::optional<QPoint>(kept.topLeft());
}

void WorkAreaGuard::WatchScreen()
{
    // Deleting the context object cuts its connection, so a window shown again follows one screen,
    // not the earlier one as well.
    delete m_screenLink;
    m_screenLink = new QObject(this);
    QScreen* screen = m_window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Queued: the window manager moves maximized windows on the same news.
    connect(screen, &QScreen::availableGeometryChanged, m_screenLink, [this] { Keep(); }, Qt::QueuedConnection);
}

void WorkAreaGuard::CheckForAWhile()
{
    m_checking.start();
    // Runs from the event loop, after the present event has been dealt with.
    QTimer::singleShot(0, this, [this] { Keep(); });
}

bool WorkAreaGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
            WatchScreen();
            CheckForAWhile();
            break;
        case QEvent::WindowStateChange:
            CheckForAWhile();
            break;
        case QEvent::Move:
            // The guard's own move comes back here as well; the check it causes finds the frame in
            // place and stops. Moves from 2000 ms on are left alone.
            if (m_checking.isValid() && m_checking.elapsed() < kCheckMs)
                QTimer::singleShot(0, this, [this] { Keep(); });
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WorkAreaGuard::Keep()
{
    QWidget* w = m_window;
    if (!w->isVisible() || w->isMinimized() || w->isMaximized() || w->isFullScreen() || !w->isWindow())
        return;
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    // A frame top at 100 and a client top at 130 give a title height of 30.
    const int title = client.top() - frame.top();
    // Without a frame no title bar can hide: nothing to keep.
    if (title <= 0)
        return;
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const std::optional<QPoint> to = MoveTo(frame, title, screen->availableGeometry());
    if (!to)
        return;
    qCInfo(lcCommon, "window \"%s\" moved out from under a docked bar", qPrintable(w->windowTitle()));
    w->move(*to);
}

} // namespace halv
