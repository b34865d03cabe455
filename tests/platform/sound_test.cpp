/*
 * Checks the header test for WAVE files and two sound players, using small files written into the
 * tests' temporary folder. One helper builds the files, so their exact length is known to the
 * tests.
 */
#include "platform/qtsoundplayer.h"
#include "platform/recordingsoundplayer.h"
#include "platform/soundplayer.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace halv;

namespace {

// A mono 16-bit WAVE file of ms of silence at 8000 Hz.
QString writeWave(const QString& name, int ms)
{
    // Two bytes a sample: 750 ms gives 8000 * 2 * 750 / 1000 = 12000 bytes.
    const quint32 data = quint32(8000 * 2 * ms / 1000);
    QByteArray b("RIFF");
    auto u32 = [&b](quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); };
    auto u16 = [&b](quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); };
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's header make 36, plus the samples.
    u32(36 + data);
    b += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
    b += "data";
    u32(data);
    b += QByteArray(int(data), '\0');
    const QString path = QDir(halvtest::tempRoot()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(b);
    // Leaving the function closes the file, so its bytes are on disk before a caller opens the
    // path.
    return path;
}

} // namespace

TEST(Sound, WaveFilesAreKnownByTheirHeaderAndLength)
{
    // No length is negative, so a 750 below can only have come from isWave.
    int ms = -1;
    EXPECT_TRUE(SoundPlayer::isWave(writeWave("a.wav", 750), &ms));
    EXPECT_EQ(ms, 750);
    QFile text(QDir(halvtest::tempRoot()).filePath("b.wav"));
    text.open(QIODevice::WriteOnly);
    // Begins like a WAVE file but names another form type, so looking at "RIFF" alone would not
    // pass.
    text.write("RIFF....AVI LIST");
    text.close();
    EXPECT_FALSE(SoundPlayer::isWave(text.fileName()));
    EXPECT_FALSE(SoundPlayer::isWave(QDir(halvtest::tempRoot()).filePath("missing.wav")));
}

TEST(Sound, OffscreenRecordsOnceAndLoopsUntilStopped)
{
    auto& player = dynamic_cast<RecordingSoundPlayer&>(SoundPlayer::instance());
    // The player is shared by the whole process, so calls left by an earlier test would spoil the
    // counts below.
    player.clear();
    const QString wave = writeWave("c.wav", 100);

    EXPECT_TRUE(player.play(wave, SoundPlay::Wait));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.play(wave, SoundPlay::Loop));
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    // A refused play must leave no record: the list below holds the two accepted calls only.
    EXPECT_FALSE(player.play(wave + ".none", SoundPlay::NoWait));

    ASSERT_EQ(player.calls().size(), 2u);
    EXPECT_EQ(player.calls()[0].how, SoundPlay::Wait);
    EXPECT_EQ(player.calls()[1].how, SoundPlay::Loop);
    EXPECT_EQ(player.stops(), 1);
}

TEST(Sound, QtPlayerSkipsWhatIsNotAWave)
{
    // Created directly: the offscreen platform gets the recording one.
    EXPECT_NE(dynamic_cast<QtSoundPlayer*>(SoundPlayer::create(QStringLiteral("xcb")).get()), nullptr);
    QtSoundPlayer player;
    EXPECT_FALSE(player.play(QDir(halvtest::tempRoot()).filePath("missing.wav"), SoundPlay::Wait));
    EXPECT_FALSE(player.isPlaying());
}
