/*
 * Records accepted play requests; only a looping sound counts as playing.
 */
#include "platform/recordingsoundplayer.h"

#include "platform/platformlog.h"

namespace halv {

bool RecordingSoundPlayer::play(const QString& file, SoundPlay how)
{
    // A refused file leaves a running loop and the record unchanged.
    if (!isWave(file)) {
        qCWarning(lcSound) << "not a WAVE file:" << file;
        return false;
    }
    m_calls.push_back({file, how});
    // Any other mode ends a loop.
    m_looping = how == SoundPlay::Loop;
    return true;
}

void RecordingSoundPlayer::stop()
{
    ++m_stops;
    m_looping = false;
}

void RecordingSoundPlayer::clear()
{
    m_calls.clear();
    m_stops = 0;
    m_looping = false;
}

} // namespace halv
