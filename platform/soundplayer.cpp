/*
 * Picks the process's sound player by platform name and keeps it as a lazily created shared
 * object; separately, it checks a file for a WAVE header and works out its play time from the
 * chunks near its start.
 */
#include "platform/soundplayer.h"

#include "platform/platformlog.h"
#include "platform/qtsoundplayer.h"
#include "platform/recordingsoundplayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QtEndian>

namespace halv {

SoundPlayer& SoundPlayer::instance()
{
    static QPointer<SoundPlayer> player;
    // The pointer clears itself when the application object deletes its child, so a later call
    // creates a new player instead of using a dead one.
    if (!player) {
        player = create(QGuiApplication::platformName()).release();
        player->setParent(QCoreApplication::instance());
    }
    return *player;
}

std::unique_ptr<SoundPlayer> SoundPlayer::create(const QString& platformName)
{
    if (platformName.isEmpty() || platformName == QLatin1String("offscreen")
        || platformName == QLatin1String("minimal"))
        return std::make_unique<RecordingSoundPlayer>();
    return std::make_unique<QtSoundPlayer>();
}

bool SoundPlayer::isWave(const QString& file, int* playMs)
{
    if (playMs)
        *playMs = 0;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4096);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    // Walk the chunks for the byte rate and the data size.
    quint32 byteRate = 0;
    qsizetype at = 12;
    while (playMs && at + 8 <= head.size()) {
        const QByteArray id = head.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(head.constData() + at + 4);
        if (id == "fmt " && at + 20 <= head.size())
            byteRate = qFromLittleEndian<quint32>(head.constData() + at + 16);
        if (id == "data") {
            // The byte rate must come from an earlier chunk, else the time stays 0; 176400 bytes
            // at 88200 a second give 2000 ms.
            if (byteRate)
                *playMs = int(quint64(size) * 1000 / byteRate);
            break;
        }
        // Chunks are padded to an even length, and the size field leaves the pad byte out.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return true;
}

} // namespace halv
