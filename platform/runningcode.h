#pragma once

// The code that runs now on this thread, outermost first: the receivers the
// application dispatches events to, the windows a message is sent to on
// the same thread, and the loops of the questions open now. A question
// asked while they run is asked inside the windows of the code above the
// innermost question's loop, whatever its Qt parent; a window goes only
// once its code has returned and its questions have ended.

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

    // Marks a question's loop for the scope's life. The windows it is asked
    // in wait inside it, so their code runs; code that runs inside the loop
    // (a timer, a socket, another window's message) is apart from the code
    // below it, except a menu's: its commands are its windows' code.
    class Question {
    public:
        Question(const std::vector<QPointer<QWidget>>& windows, bool menu);
        ~Question();
        Question(const Question&) = delete;
        Question& operator=(const Question&) = delete;
    };

    // The widget an object belongs to: itself, or its nearest widget parent.
    static QWidget* widgetOf(QObject* object);
    // The window of the widget and the windows that own it, innermost first.
    static std::vector<QWidget*> ownerWindows(QWidget* widget);
    // The windows of the code running inside the innermost open question
    // (all the running code when none is open), with their owners, no repeats.
    static std::vector<QWidget*> windows();
    // The window of the innermost running code inside the innermost open
    // question that has one; a menu's is the window it belongs to.
    static QWidget* innermostWindow();
    // Whether code of the window, or of a window it owns, runs now, or a
    // question asked in it is open.
    static bool runsIn(const QWidget* window);
    // How many scopes are open now.
    static int depth();
    // Calls then once no code of the window runs and none of its questions
    // is open, on a later turn of the event loop and only while the window
    // is there.
    static void whenReturned(QWidget* window, std::function<void()> then);
    // Whether a question's loop is open now.
    static bool inQuestion();
    // As whenReturned, and once no question of any window is open either.
    static void whenQuestionsEnded(QWidget* window, std::function<void()> then);
};

} // namespace halv
