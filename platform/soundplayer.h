#pragma once

// WAVE sounds: once, with or without waiting for the end, or looped until
// stopped. One sound at a time per process; a new one replaces the one
// playing. A file that cannot be played is skipped (logged, false).

#include <QObject>
#include <QString>
#include <memory>

namespace halv {

enum class SoundPlay {
    Wait,   // once; returns when it has ended
    NoWait, // once; returns at once
    Loop,   // again and again until stop()
};

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    // The recording player on the offscreen and minimal platforms, Qt's
    // otherwise; owned by the application object.
    static SoundPlayer& instance();
    static std::unique_ptr<SoundPlayer> create(const QString& platformName);

    // file: a path, or a resource path beginning with ":/".
    virtual bool play(const QString& file, SoundPlay how) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

    // Whether the file holds a RIFF WAVE header; its play time in ms
    // (0 when unknown) through playMs.
    static bool isWave(const QString& file, int* playMs = nullptr);
};

} // namespace halv
