#include "platform/straightreadturn.h"

#include <utility>

namespace halv {

StraightReadTurn::StraightReadTurn(std::function<void()> goOn)
    : m_goOn(std::move(goOn)), m_inside(std::make_shared<Inside>(Inside{this}))
{
    m_clock.start();
}

StraightReadTurn::~StraightReadTurn()
{
    m_inside->turn = nullptr;
}

StraightReadTurn::Wake StraightReadTurn::Enter()
{
    if (m_inside->reading) {
        m_inside->refused = true;
        return Wake(m_inside, false);
    }
    m_inside->reading = true;
    m_clock.start();
    return Wake(m_inside, true);
}

StraightReadTurn::Wake::~Wake()
{
    if (!m_entered || !m_inside)
        return;
    m_inside->reading = false;
    if (!std::exchange(m_inside->refused, false) || !m_inside->turn)
        return;
    // The refused wake may have been the only one for input the outer read
    // did not reach (a new link's, or Qt's byte taken meanwhile).
    m_inside->turn->GoOnLater();
}

void StraightReadTurn::Start()
{
    m_clock.start();
}

bool StraightReadTurn::Spent()
{
    if (m_clock.elapsed() < kTurnMs)
        return false;
    GoOnLater();
    return true;
}

void StraightReadTurn::GoOnLater()
{
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            m_queued = false;
            m_goOn();
        },
        Qt::QueuedConnection);
}

} // namespace halv
