#pragma once

// The player on the offscreen platform: plays nothing and records what it
// was asked, so tests can see a sound play once or loop until stopped.

#include "platform/soundplayer.h"

#include <vector>

namespace halv {

struct SoundCall {
    QString file;
    SoundPlay how;
};

class RecordingSoundPlayer : public SoundPlayer {
    Q_OBJECT
public:
    bool play(const QString& file, SoundPlay how) override;
    void stop() override;
    bool isPlaying() const override { return m_looping; }

    const std::vector<SoundCall>& calls() const { return m_calls; }
    int stops() const { return m_stops; }
    void clear();

private:
    std::vector<SoundCall> m_calls;
    bool m_looping = false;
    int m_stops = 0;
};

} // namespace halv
