#include "modalwatcher.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace halv {

namespace {
constexpr int kPollMs = 10;
}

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
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != m_before && modal->isVisible()) {
        m_timer.stop();
        m_fired = true;
        if (m_action)
            m_action(modal);
    } else if (--m_remainingTicks <= 0) {
        m_timer.stop();
        m_timedOut = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog != m_before)
            dialog->reject();
    } else {
        return;
    }
    if (m_selfDelete)
        deleteLater();
}

} // namespace halv
