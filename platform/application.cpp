#include "platform/application.h"

#include "platform/dialogs.h"
#include "platform/platformlog.h"
#include "platform/runningcode.h"

#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace halv {

namespace {

// How long a question outside the path stays open in a test for the test's
// own answer.
constexpr int kStrayLimitMs = 3000;

Application::StrayQuestionHook& strayHook()
{
    static Application::StrayQuestionHook hook;
    return hook;
}

QString describe(const QWidget* widget)
{
    return QStringLiteral("%1 '%2' \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), widget->windowTitle());
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application::~Application() = default;

void Application::setStrayQuestionHook(StrayQuestionHook hook)
{
    strayHook() = std::move(hook);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    if (QThread::currentThread() == thread()) {
        if (!m_shown.empty())
            checkShown();
        if (event->type() == QEvent::Show && receiver->isWidgetType())
            watchShown(static_cast<QWidget*>(receiver));
    }
    const RunningCode::Scope running(receiver);
    return QApplication::notify(receiver, event);
}

// A menu's exec() and a dialog's exec() show it and then run an event loop
// of their own; popup() and open() show it and return. What is shown is
// watched until an event comes from a deeper loop while it still shows (a
// loop of its own), or from the loop that dispatched the show (none).
void Application::watchShown(QWidget* widget)
{
    const auto* dialog = qobject_cast<QDialog*>(widget);
    const bool modalDialog = dialog && dialog->windowModality() != Qt::NonModal;
    if (!modalDialog && !qobject_cast<QMenu*>(widget))
        return;
    if (Dialogs::inModalPath(widget))
        return;
    m_shown.push_back({widget, thread()->loopLevel(), RunningCode::depth(), Dialogs::questionsAskedSoFar()});
    // An event on the next turn tells which loop turns it.
    QTimer::singleShot(0, this, [] {});
}

void Application::checkShown()
{
    const int level = thread()->loopLevel();
    const int depth = RunningCode::depth();
    std::vector<QPointer<QWidget>> strays;
    m_shown.erase(std::remove_if(m_shown.begin(), m_shown.end(),
                                 [&](const Shown& shown) {
                                     if (!shown.widget || !shown.widget->isVisible() || depth < shown.depth
                                         || Dialogs::questionsAskedSoFar() != shown.questionsAsked)
                                         return true;
                                     if (level <= shown.loopLevel)
                                         return false;
                                     if (!Dialogs::inModalPath(shown.widget))
                                         strays.push_back(shown.widget);
                                     return true;
                                 }),
                  m_shown.end());
    for (const QPointer<QWidget>& stray : strays)
        if (stray)
            reportStray(stray);
}

void Application::reportStray(QWidget* widget)
{
    const QString what = describe(widget);
    static QSet<QString> logged;
    if (!logged.contains(what)) {
        logged.insert(what);
        qCWarning(lcDialogs, "%s runs its own event loop outside the modal path: its window may go under it",
                  qUtf8Printable(what));
    }
    if (!strayHook())
        return;
    strayHook()(what);
    // Nothing may wait on it in a test: unless the test answers it first, it
    // ends as cancelled.
    QTimer::singleShot(kStrayLimitMs, widget, [widget] {
        if (!widget->isVisible() || Dialogs::inModalPath(widget))
            return;
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
    });
}

} // namespace halv
