/*
 * Plays WAVE files through a single QSoundEffect, so a new sound cuts off the one before. play()
 * checks the file, points the effect at it and starts it. For Wait it then runs a local event loop
 * until the effect stops, fails or overruns its time.
 */
#include "platform/qtsoundplayer.h"

#include "platform/platformlog.h"

#include <QEventLoop>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace halv {

namespace {
constexpr int kWaitSlackMs = 2000; // past the sound's own length
}

QtSoundPlayer::QtSoundPlayer() : m_effect(new QSoundEffect(this)) {}

QtSoundPlayer::~QtSoundPlayer() = default;

bool QtSoundPlayer::play(const QString& file, SoundPlay how)
{
    int playMs = 0;
    if (!isWave(file, &playMs)) {
        qCWarning(lcSound) << "not a WAVE file:" << file;
        return false;
    }
    m_effect->stop();
    // The effect takes a URL, so the resource path :/a.wav becomes qrc:/a.wav.
    m_effect->setSource(file.startsWith(QLatin1String(":/")) ? QUrl(QLatin1String("qrc") + file)
                                                             : QUrl::fromLocalFile(file));
    m_effect->setLoopCount(how == SoundPlay::Loop ? int(QSoundEffect::Infinite) : 1);
    m_effect->play();
    if (how != SoundPlay::Wait)
        return true;
    // Waits without taking the user's input; the limit covers a device that
    // never reports the end.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(m_effect, &QSoundEffect::playingChanged, &loop, [this, &loop] {
        if (!m_effect->isPlaying())
            loop.quit();
    });
    // Loading can fail without playingChanged, so errors end the wait too.
    connect(m_effect, &QSoundEffect::statusChanged, &loop, [this, &loop] {
        if (m_effect->status() == QSoundEffect::Error)
            loop.quit();
    });
    // A 1500 ms sound is waited for at most 3500 ms.
    limit.start(playMs + kWaitSlackMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Reaching the limit still returns true unless the status is Error.
    return m_effect->status() != QSoundEffect::Error;
}

void QtSoundPlayer::stop()
{
    m_effect->stop();
}

bool QtSoundPlayer::isPlaying() const
{
    return m_effect->isPlaying();
}

} // namespace halv
