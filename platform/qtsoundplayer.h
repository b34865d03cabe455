/*
 * A SoundPlayer that keeps one effect object for all its sounds.
 */
#pragma once

// Sounds through Qt Multimedia.

#include "platform/soundplayer.h"

class QSoundEffect;

namespace halv {

class QtSoundPlayer : public SoundPlayer {
    Q_OBJECT
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;

    bool play(const QString& file, SoundPlay how) override;
    void stop() override;
    bool isPlaying() const override;

private:
    // Child of this object, which deletes it.
    QSoundEffect* m_effect;
};

} // namespace halv
