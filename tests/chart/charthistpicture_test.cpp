// Where charthist --png writes its picture: never into a node, never over a
// read-only file, and on a full disk never a part of a picture.
#include "support/notregularfiles.h"
#include "support/smalldisk.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// charthist's arguments for a picture of size into file.
QStringList PictureArguments(const QString& file, const char* size, const halvtest::TestFeed* feed)
{
    QStringList args{"IBM", "--data", "minute", "--points", "300", "--png", file, "--size", QString::fromLatin1(size)};
    // No feed: a port nothing listens on; a refused target never gets that far.
    args << "--lookup-port" << QString::number(feed ? feed->lookup : 1) << "--level1-port"
         << QString::number(feed ? feed->level1 : 1);
    return args;
}

} // namespace

// A pipe nobody reads, devices (one made here, 1,3, and links to others), a
// socket, a folder, a loop of links and a read-only file: refused at once,
// before any history is asked for, with what it is; the node left.
TEST(ChartHistPicture, ANodeOrAReadOnlyFileIsRefusedAtOnceAndLeft)
{
    const QString folder = QDir(halvtest::tempRoot()).filePath(QStringLiteral("charthist-targets"));
    auto targets = halvtest::NotRegularFiles(folder, QStringLiteral(".png"));
    const QString device = folder + QStringLiteral("/ownnull.png");
    if (QFile::exists(device) || ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets.emplace_back(QStringLiteral("device node of its own"), device);
    const QString readOnly = folder + QStringLiteral("/locked.png");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(halvtest::WriteWholeFile(readOnly, "an old picture"));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    targets.emplace_back(QStringLiteral("read-only file"), readOnly);
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const auto& [kind, path] : targets) {
        SCOPED_TRACE(kind.toStdString());
        const QString node = halvtest::NodeAt(path);
        QProcess tool;
        QElapsedTimer clock;
        clock.start();
        tool.start(halvtest::binPath("charthist"), PictureArguments(path, "200x100", nullptr));
        if (!tool.waitForFinished(halvtest::kWaitLimitMs)) {
            tool.kill();
            tool.waitForFinished();
            ADD_FAILURE() << "charthist waited on the target";
            continue;
        }
        EXPECT_EQ(tool.exitCode(), 1);
        const QByteArray error = tool.readAllStandardError();
        EXPECT_TRUE(error.startsWith("charthist: cannot save the picture: " + path.toLocal8Bit() + " is "))
            << error.constData();
        EXPECT_EQ(error.count('\n'), 1) << error.constData();
        EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
        EXPECT_EQ(halvtest::NodeAt(path), node);
    }
    EXPECT_EQ(Read(readOnly), QByteArray("an old picture"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), entries);
}

// Pictures below and above one buffer on a disk full from the start or
// filling while the picture is written: status 1, the cause said, the old
// picture byte for byte and nothing beside it. The same picture on a disk
// with room is whole.
TEST(ChartHistPicture, AFullDiskLeavesTheOldPicture)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    const QString mountPoint = QDir(halvtest::tempRoot()).filePath(QStringLiteral("smalldisk-picture"));
    const QString errors = QDir(halvtest::tempRoot()).filePath(QStringLiteral("charthist-errors.txt"));
    const QByteArray old = "an old picture";
    for (const char* size : {"20x20", "1200x700", "4000x2400"}) {
        SCOPED_TRACE(size);
        // With room, to learn how big the picture is.
        const QString roomy = QDir(halvtest::tempRoot()).filePath(QStringLiteral("picture-%1.png").arg(size));
        QProcess tool;
        tool.start(halvtest::binPath("charthist"), PictureArguments(roomy, size, &feed));
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
        const qint64 bytes = QFileInfo(roomy).size();
        SCOPED_TRACE(std::to_string(bytes) + " bytes");
        ASSERT_FALSE(QImage(roomy).isNull());

        const QString path = mountPoint + QStringLiteral("/chart.png");
        const QByteArray program = QFile::encodeName(halvtest::binPath("charthist"));
        std::vector<QByteArray> words{program};
        for (const QString& arg : PictureArguments(path, size, &feed))
            words.push_back(arg.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const QByteArray errorFile = QFile::encodeName(errors);
        // Full from the start, and filling in the picture's second half.
        std::vector<qint64> rooms{0};
        if (bytes / 2 >= 4096)
            rooms.push_back(bytes / 2 / 4096 * 4096);
        for (const qint64 room : rooms) {
            SCOPED_TRACE(room);
            QFile::remove(errors);
            const int status = halvtest::OnSmallDisk(mountPoint, halvtest::kFullDiskSize, [&] {
                QFile::remove(mountPoint + QStringLiteral("/filler"));
                if (!halvtest::WriteWholeFile(path, old) || !halvtest::FillDiskLeaving(mountPoint, room))
                    return 1;
                // The tool runs on this file system: made here, in this namespace.
                const pid_t child = fork();
                if (child == 0) {
                    const int fd = ::open(errorFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                    ::dup2(fd, 2);
                    ::execv(argv[0], argv.data());
                    _exit(127);
                }
                int exit = 0;
                if (child < 0 || waitpid(child, &exit, 0) != child || !WIFEXITED(exit))
                    return 2;
                if (WEXITSTATUS(exit) != 1)
                    return 3;
                if (Read(path) != old)
                    return 4;
                return QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size() == 2
                           ? 0
                           : 5;
            });
            if (status == halvtest::kNoSmallDisk)
                GTEST_SKIP() << "no private mount here";
            EXPECT_EQ(status, 0) << "step that failed: " << status;
            const QByteArray error = Read(errors);
            // One line of its own (Qt may say something of its environment first).
            EXPECT_TRUE(error.contains("charthist: cannot save " + path.toLocal8Bit() + ": No space left on device\n"))
                << error.constData();
            EXPECT_FALSE(error.contains("saved")) << error.constData();
        }
    }
}
