#include "platform/runningcode.h"

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace halv {

namespace {

// One running scope: an object's code, or a question's loop with the
// windows it is asked in.
struct Running {
    QPointer<QObject> object;
    std::vector<QPointer<QWidget>> asked;
    bool loop = false;
    bool menu = false;
};

// Per thread: widgets live on the GUI thread, and a worker's receivers are
// never a window's code.
thread_local std::vector<Running> t_running;

struct Waiter {
    QPointer<QWidget> window;
    std::function<void()> then;
    bool everyQuestion = false; // also until no question is open
};

thread_local std::vector<Waiter> t_waiters;

void releaseWaiters()
{
    for (auto it = t_waiters.begin(); it != t_waiters.end();) {
        if (it->window
            && (RunningCode::runsIn(it->window) || (it->everyQuestion && RunningCode::inQuestion()))) {
            ++it;
            continue;
        }
        if (it->window)
            QTimer::singleShot(0, it->window.data(), std::move(it->then));
        it = t_waiters.erase(it);
    }
}

void pop()
{
    t_running.pop_back();
    if (!t_waiters.empty())
        releaseWaiters();
}

// The scopes of the code inside the innermost open question's loop, the
// loop's own entry first when it is a menu's.
std::vector<Running>::const_iterator innermostLoopInward()
{
    for (auto it = t_running.end(); it != t_running.begin();) {
        --it;
        if (it->loop)
            return it->menu ? it : it + 1;
    }
    return t_running.begin();
}

// The windows a scope is the code of.
std::vector<QWidget*> windowsOf(const Running& running)
{
    if (!running.loop)
        return RunningCode::ownerWindows(RunningCode::widgetOf(running.object));
    std::vector<QWidget*> windows;
    for (const QPointer<QWidget>& w : running.asked)
        if (w)
            windows.push_back(w);
    return windows;
}

} // namespace

RunningCode::Scope::Scope(QObject* object)
{
    t_running.push_back({object, {}, false, false});
}

RunningCode::Scope::~Scope()
{
    pop();
}

RunningCode::Question::Question(const std::vector<QPointer<QWidget>>& windows, bool menu)
{
    t_running.push_back({nullptr, windows, true, menu});
}

RunningCode::Question::~Question()
{
    pop();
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
    for (auto it = innermostLoopInward(); it != t_running.cend(); ++it)
        for (QWidget* w : windowsOf(*it))
            if (std::find(out.begin(), out.end(), w) == out.end())
                out.push_back(w);
    return out;
}

QWidget* RunningCode::innermostWindow()
{
    // A menu's command runs while the menu closes: its owner's window asks.
    const auto inward = innermostLoopInward();
    for (auto it = t_running.cend(); it != inward;) {
        --it;
        for (QWidget* w : windowsOf(*it))
            if (w->windowType() != Qt::Popup)
                return w;
    }
    return nullptr;
}

bool RunningCode::runsIn(const QWidget* window)
{
    if (!window)
        return false;
    for (const Running& running : t_running)
        for (QWidget* w : windowsOf(running))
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
    t_waiters.push_back({window, std::move(then), false});
    releaseWaiters();
}

bool RunningCode::inQuestion()
{
    return std::any_of(t_running.begin(), t_running.end(), [](const Running& r) { return r.loop; });
}

void RunningCode::whenQuestionsEnded(QWidget* window, std::function<void()> then)
{
    if (!window)
        return;
    t_waiters.push_back({window, std::move(then), true});
    releaseWaiters();
}

} // namespace halv
