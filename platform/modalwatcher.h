#pragma once

// Runs code inside the next modal dialog's own event loop: tests start a
// watcher, then call the code that runs a dialog modally; the watcher hands
// the dialog to the action once it is up. A dialog still open when the time
// limit runs out is rejected, so a test fails instead of hanging.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

namespace halv {

class ModalWatcher : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(QWidget* dialog)>;

    explicit ModalWatcher(Action action, int timeoutMs = 10000, QObject* parent = nullptr);

    // A watcher that deletes itself once it has run or timed out.
    static ModalWatcher* onNextModal(Action action, int timeoutMs = 10000);

    bool fired() const { return m_fired; }
    // The dialog was still open (or never came) when the time limit ran out.
    bool timedOut() const { return m_timedOut; }

private:
    void poll();
    void finish();

    Action m_action;
    QPointer<QWidget> m_before; // the modal widget already up when the watch began
    QPointer<QWidget> m_target; // the dialog handed to the action
    QTimer m_timer;
    int m_remainingTicks = 0;
    bool m_fired = false;
    bool m_timedOut = false;
    bool m_selfDelete = false;
};

} // namespace halv
