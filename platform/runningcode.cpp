#include "platform/runningcode.h"

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace halv {

namespace {

// Per thread: widgets live on the GUI thread, and a worker's receivers are
// never a window's code.
thread_local std::vector<QPointer<QObject>> t_running;

struct Waiter {
    QPointer<QWidget> window;
    std::function<void()> then;
};

thread_local std::vector<Waiter> t_waiters;

void releaseWaiters()
{
    for (auto it = t_waiters.begin(); it != t_waiters.end();) {
        if (it->window && RunningCode::runsIn(it->window)) {
            ++it;
            continue;
        }
        if (it->window)
            QTimer::singleShot(0, it->window.data(), std::move(it->then));
        it = t_waiters.erase(it);
    }
}

} // namespace

RunningCode::Scope::Scope(QObject* object)
{
    t_running.emplace_back(object);
}

RunningCode::Scope::~Scope()
{
    t_running.pop_back();
    if (!t_waiters.empty())
        releaseWaiters();
}

QWidget* RunningCode::widgetOf(QObject* object)
{
    for (QObject* o = object; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget*>(o);
    return nullptr;
}

std::vector<QWidget*> RunningCode::ownerWindows(QWidget* widget)
{
    std::vector<QWidget*> windows;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        w = w->window();
        windows.push_back(w);
    }
    return windows;
}

std::vector<QWidget*> RunningCode::windows()
{
    std::vector<QWidget*> out;
    for (const QPointer<QObject>& object : t_running)
        for (QWidget* w : ownerWindows(widgetOf(object)))
            if (std::find(out.begin(), out.end(), w) == out.end())
                out.push_back(w);
    return out;
}

QWidget* RunningCode::innermostWindow()
{
    // A menu's command runs while the menu closes: its owner's window asks.
    for (auto it = t_running.rbegin(); it != t_running.rend(); ++it)
        for (QWidget* w : ownerWindows(widgetOf(*it)))
            if (w->windowType() != Qt::Popup)
                return w;
    return nullptr;
}

bool RunningCode::runsIn(const QWidget* window)
{
    if (!window)
        return false;
    for (const QPointer<QObject>& object : t_running)
        for (QWidget* w : ownerWindows(widgetOf(object)))
            if (w == window)
                return true;
    return false;
}

int RunningCode::depth()
{
    return int(t_running.size());
}

void RunningCode::whenReturned(QWidget* window, std::function<void()> then)
{
    if (!window)
        return;
    t_waiters.push_back({window, std::move(then)});
    releaseWaiters();
}

} // namespace halv
