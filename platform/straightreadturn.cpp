#include "platform/straightreadturn.h"

#include <utility>

namespace halv {

StraightReadTurn::StraightReadTurn(std::function<void()> goOn) : m_goOn(std::move(goOn))
{
    m_clock.start();
}

void StraightReadTurn::Start()
{
    m_clock.start();
}

bool StraightReadTurn::Spent()
{
    if (m_clock.elapsed() < kTurnMs)
        return false;
    if (!m_queued) {
        m_queued = true;
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_queued = false;
                m_goOn();
            },
            Qt::QueuedConnection);
    }
    return true;
}

} // namespace halv
