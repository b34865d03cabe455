/*
 * Polls for a modal widget other than the one up at construction, hands it to the action once,
 * then waits for it to close. One budget of ticks covers both waits; when it is spent the widget
 * is closed and the watch counts as timed out.
 */
#include "modalwatcher.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace halv {

namespace {
constexpr int kPollMs = 10;
}

// 1000 ms makes 100 ticks; a limit below 10 ms still gets one.
ModalWatcher::ModalWatcher(Action action, int timeoutMs, QObject* parent)
    : QObject(parent), m_action(std::move(action)), m_before(QApplication::activeModalWidget()),
      m_remainingTicks(std::max(1, timeoutMs / kPollMs))
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::poll);
    m_timer.start();
}

ModalWatcher* ModalWatcher::onNextModal(Action action, int timeoutMs)
{
    auto* watcher = new ModalWatcher(std::move(action), timeoutMs);
    watcher->m_selfDelete = true;
    return watcher;
}

void ModalWatcher::poll()
{
    if (!m_fired) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != m_before && modal->isVisible()) {
            // Set first, so fired() is already true inside the action.
            m_fired = true;
            m_target = modal;
            if (m_action)
                m_action(modal);
        }
    }
    // The pointer turns null if the action led to the dialog's deletion.
    if (m_fired && (!m_target || !m_target->isVisible())) {
        finish(); // answered and closed
        return;
    }
    if (--m_remainingTicks > 0)
        return;
    m_timedOut = true;
    // Left open past the limit: reject it so the test fails instead of hanging.
    if (auto* dialog = qobject_cast<QDialog*>(m_target.data()))
        dialog->reject();
    else if (m_target)
        m_target->close();
    finish();
}

void ModalWatcher::finish()
{
    m_timer.stop();
    // poll is still on the stack, so the object cannot be deleted on the spot.
    if (m_selfDelete)
        deleteLater();
}

} // namespace halv
