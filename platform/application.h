#pragma once

// The suite's widget application: every program with windows runs one. It
// keeps the code running now (RunningCode), so that a question belongs to
// the window whose code asked it, and it watches for a question that escapes
// the one modal path in platform/dialogs: a modal dialog or a menu that runs
// its own event loop. Such a question is logged once; a test program's hook
// makes it a test failure, and it is then ended as cancelled unless the test
// answers it, so that nothing waits on it.

#include <QApplication>
#include <QPointer>
#include <functional>
#include <vector>

namespace halv {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Called with a description of each question run outside the path.
    using StrayQuestionHook = std::function<void(const QString& what)>;
    static void setStrayQuestionHook(StrayQuestionHook hook);

private:
    struct Shown {
        QPointer<QWidget> widget;
        int loopLevel = 0;
        int depth = 0;
        quint64 questionsAsked = 0;
    };
    void watchShown(QWidget* widget);
    void checkShown();
    void reportStray(QWidget* widget);

    std::vector<Shown> m_shown;
};

} // namespace halv
