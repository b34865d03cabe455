#pragma once

// The code that runs now on this thread, outermost first: the receivers the
// application dispatches events to, and the windows a message is sent to on
// the same thread. A question asked while they run is asked inside their
// windows' code, whatever its Qt parent; a window goes only once its code
// has returned.

#include <QPointer>
#include <functional>
#include <vector>

class QObject;
class QWidget;

namespace halv {

class RunningCode {
public:
    // Marks the object's code as running for the scope's life.
    class Scope {
    public:
        explicit Scope(QObject* object);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // The widget an object belongs to: itself, or its nearest widget parent.
    static QWidget* widgetOf(QObject* object);
    // The window of the widget and the windows that own it, innermost first.
    static std::vector<QWidget*> ownerWindows(QWidget* widget);
    // The windows of the running code with their owners, no repeats.
    static std::vector<QWidget*> windows();
    // The window of the innermost running code that has one; a menu's is
    // the window it belongs to.
    static QWidget* innermostWindow();
    // Whether code of the window, or of a window it owns, runs now.
    static bool runsIn(const QWidget* window);
    // How many scopes are open now.
    static int depth();
    // Calls then once no code of the window runs, on a later turn of the
    // event loop and only while the window is there.
    static void whenReturned(QWidget* window, std::function<void()> then);
};

} // namespace halv
