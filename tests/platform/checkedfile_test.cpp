// The one way documents are written: whole or refused with the cause, the
// old file byte for byte, on a full disk at every size and in both modes.
#include "platform/checkedfile.h"

#include "support/smalldisk.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace halv;
using Mode = CheckedFile::Mode;

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray Rows(qint64 size)
{
    QByteArray rows;
    while (rows.size() < size)
        rows += "MSFT,30.25,30.50,1200\r\n";
    rows.truncate(size);
    return rows;
}

// Writes bytes through file in one write, or in rows of 97 bytes as an
// export writes them; true when every write was taken.
bool Put(CheckedFile& file, const QByteArray& bytes, bool inRows)
{
    if (!inRows)
        return file.write(bytes) == bytes.size();
    bool taken = true;
    for (qsizetype at = 0; at < bytes.size(); at += 97)
        taken = file.write(bytes.mid(at, 97)) >= 0 && taken;
    return taken;
}

} // namespace

// Refused with the system's cause, the old file byte for byte and nothing
// left beside it; then, with room again, the same write is made whole.
TEST(CheckedFileFullDisk, EverySizeAndModeIsRefusedWithTheCauseAndTheOldFileStays)
{
    const QByteArray old = halvtest::OldFileOfWholeBlocks();
    for (const auto& c : halvtest::kFullDiskCases) {
        SCOPED_TRACE(c.name);
        const QString mountPoint = QDir(halvtest::tempRoot()).filePath(QStringLiteral("smalldisk-checked"));
        const QByteArray rows = Rows(c.size);
        const int status = halvtest::OnSmallDisk(mountPoint, halvtest::kFullDiskSize, [&] {
            const QString path = mountPoint + QStringLiteral("/export.csv");
            int step = 1;
            for (Mode mode : {Mode::Replace, Mode::Append}) {
                for (bool inRows : {false, true}) {
                    QFile::remove(mountPoint + QStringLiteral("/filler"));
                    if (!halvtest::WriteWholeFile(path, old) || !halvtest::FillDiskLeaving(mountPoint, c.room))
                        return step;
                    {
                        CheckedFile file(path, mode);
                        if (file.Open() && Put(file, rows, inRows) && file.Commit())
                            return step + 1;
                        if (!file.ErrorString().contains(QStringLiteral("No space left on device")))
                            return step + 2;
                    }
                    if (Read(path) != old)
                        return step + 3;
                    if (QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size()
                        != 2)
                        return step + 4;
                    // The same write with room is whole.
                    QFile::remove(mountPoint + QStringLiteral("/filler"));
                    CheckedFile file(path, mode);
                    if (!file.Open() || !Put(file, rows, inRows) || !file.Commit())
                        return step + 5;
                    if (Read(path) != (mode == Mode::Replace ? rows : old + rows))
                        return step + 6;
                    step += 7;
                }
            }
            return 0;
        });
        if (status == halvtest::kNoSmallDisk)
            GTEST_SKIP() << "no private mount here";
        EXPECT_EQ(status, 0) << "step that failed: " << status;
    }
}

// No write bit at all is the read-only mark: refused in both modes, by the
// superuser too, the file and its mode as they were.
TEST(CheckedFileTarget, AReadOnlyFileIsRefusedInBothModes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Locked.csv"));
    const QByteArray old = "Symbol,Last\r\n";
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (Mode mode : {Mode::Replace, Mode::Append}) {
        SCOPED_TRACE(mode == Mode::Replace ? "Replace" : "Append");
        QFile::remove(path);
        ASSERT_TRUE(halvtest::WriteWholeFile(path, old));
        ASSERT_TRUE(QFile::setPermissions(path, readOnly));
        QString why;
        bool refused = false;
        EXPECT_FALSE(CheckedFile::WriteWhole(path, mode, "IBM,120.5\r\n", &why, &refused));
        EXPECT_TRUE(refused);
        EXPECT_EQ(why, path + QStringLiteral(" is read-only"));
        EXPECT_EQ(Read(path), old);
        EXPECT_EQ(QFile::permissions(path) & 0x7077, readOnly);
        QFile::setPermissions(path, readOnly | QFileDevice::WriteOwner);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Locked.csv"});
}

// A write dropped before its commit (a caller's failure, or the writer
// going away) leaves no trace: the old file as it was, a file an append
// made removed again, no copy beside it.
TEST(CheckedFile, AWriteNotCommittedLeavesNoTrace)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("kept.csv"));
    const QString made = dir.filePath(QStringLiteral("made.csv"));
    const QByteArray old = "Symbol,Last\r\n";
    for (Mode mode : {Mode::Replace, Mode::Append}) {
        for (bool cancel : {false, true}) {
            SCOPED_TRACE(std::string(mode == Mode::Replace ? "Replace" : "Append") + (cancel ? " cancelled" : ""));
            ASSERT_TRUE(halvtest::WriteWholeFile(kept, old));
            for (const QString& path : {kept, made}) {
                CheckedFile file(path, mode);
                ASSERT_TRUE(file.Open()) << file.ErrorString().toStdString();
                ASSERT_TRUE(Put(file, Rows(200 * 1024), true));
                if (cancel)
                    file.Cancel();
            }
            EXPECT_EQ(Read(kept), old);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.csv"});
        }
    }
}
