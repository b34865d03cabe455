// The one check of what a path names before it is read or written.
#include "platform/regularfile.h"

#include "support/notregularfiles.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>

using namespace halv;

TEST(RegularFile, OnlyAMissingNameOrARegularFileMayBeWritten)
{
    const QString folder = halvtest::tempRoot() + QStringLiteral("/regularfile");
    QDir().mkpath(folder);
    const QString regular = folder + QStringLiteral("/plain.txt");
    ASSERT_TRUE(QFile(regular).open(QIODevice::WriteOnly));
    const QString linked = folder + QStringLiteral("/linked.txt");
    QFile::link(regular, linked);
    const QString dangling = folder + QStringLiteral("/dangling.txt");
    QFile::link(folder + QStringLiteral("/not-yet.txt"), dangling);
    for (const QString& path : {regular, linked, dangling, folder + QStringLiteral("/new.txt")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(NotAWriteTarget(path).isEmpty());
        EXPECT_TRUE(NotARegularFile(path).isEmpty());
    }
    const std::map<QString, QString> named{{QStringLiteral("pipe"), QStringLiteral("a named pipe (FIFO)")},
                                           {QStringLiteral("device"), QStringLiteral("a character device")},
                                           {QStringLiteral("null device"), QStringLiteral("a character device")},
                                           {QStringLiteral("folder"), QStringLiteral("a folder")},
                                           {QStringLiteral("link loop"), QStringLiteral("a loop of links")},
                                           {QStringLiteral("socket"), QStringLiteral("a socket")}};
    for (const auto& [kind, path] : halvtest::NotRegularFiles(folder, QStringLiteral(".txt"))) {
        SCOPED_TRACE(kind.toStdString());
        EXPECT_EQ(NonRegularKind(path), named.at(kind));
        EXPECT_EQ(NotAWriteTarget(path),
                  QStringLiteral("%1 is %2, not a file; it was left as it was").arg(path, named.at(kind)));
        EXPECT_EQ(NotARegularFile(path), QStringLiteral("Is %1, not a file").arg(named.at(kind)));
        QFile file;
        QString why;
        EXPECT_FALSE(OpenRegularFileToAppend(path, file, &why));
        EXPECT_EQ(why, NotARegularFile(path));
        QFile read(path);
        EXPECT_FALSE(OpenRegularFile(read, &why));
        EXPECT_EQ(why, NotARegularFile(path));
        EXPECT_FALSE(halvtest::NodeAt(path).startsWith(QStringLiteral("file")));
    }
}

// The descriptor's own check, which stands alone when the node is put in the
// path's place after the check by name: refused as the check by name words
// it, without waiting (a pipe with a reader included) and without a byte
// written or the node changed.
TEST(RegularFile, TheDescriptorOpenedIsCheckedItself)
{
    const QString folder = halvtest::tempRoot() + QStringLiteral("/regularfile-descriptor");
    for (const auto& [kind, path] : halvtest::NotRegularFiles(folder, QStringLiteral(".txt"))) {
        SCOPED_TRACE(kind.toStdString());
        const QString node = halvtest::NodeAt(path);
        const halvtest::PipeReader reader(path);
        for (const int flags : {O_RDONLY, O_WRONLY | O_APPEND | O_CREAT}) {
            QString why;
            EXPECT_EQ(OpenRegularDescriptor(path, flags, &why), -1) << flags;
            EXPECT_EQ(why, NotARegularFile(path)) << flags;
        }
        if (kind == QLatin1String("pipe")) {
            ASSERT_TRUE(reader.isOpen());
            EXPECT_TRUE(reader.written().isEmpty());
        }
        EXPECT_EQ(halvtest::NodeAt(path), node);
    }
    const QString regular = folder + QStringLiteral("/plain.txt");
    ASSERT_TRUE(QFile(regular).open(QIODevice::WriteOnly));
    struct stat st {};
    const int fd = OpenRegularDescriptor(regular, O_RDONLY, nullptr, &st);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
    EXPECT_EQ(OpenRegularDescriptor(folder + QStringLiteral("/missing.txt"), O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
}

// A save's target replaced by a pipe, a device, a socket, a folder or a loop
// of links while the copy is written: the commit leaves the node and drops
// the copy. A regular target is replaced.
TEST(RegularFile, ASaveLeavesANodePutInItsPlaceWhileItWasWritten)
{
    const QString folder = halvtest::tempRoot() + QStringLiteral("/regularfile-swap");
    const auto entries = [&] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    const QString aside = folder + QStringLiteral("/aside");
    for (const auto& [kind, path] : halvtest::NotRegularFiles(folder, QStringLiteral(".txt"))) {
        SCOPED_TRACE(kind.toStdString());
        const QString node = halvtest::NodeAt(path);
        const QStringList before = entries();
        // Missing when the save opens, there again when it commits.
        ASSERT_EQ(::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()), 0);
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("saved\n");
        ASSERT_EQ(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()), 0);
        QString why;
        EXPECT_FALSE(CommitSave(file, &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(why, NotAWriteTarget(path));
        EXPECT_EQ(halvtest::NodeAt(path), node);
        EXPECT_EQ(entries(), before) << "the copy is dropped";
    }
    const QString regular = folder + QStringLiteral("/plain.txt");
    ASSERT_TRUE(QFile(regular).open(QIODevice::WriteOnly));
    QSaveFile file(regular);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("saved\n");
    QString why;
    ASSERT_TRUE(CommitSave(file, &why)) << why.toStdString();
    QFile saved(regular);
    ASSERT_TRUE(OpenRegularFile(saved));
    EXPECT_EQ(saved.readAll(), QByteArray("saved\n"));
}

// The append opener: a regular file is opened at its end, a missing one made.
TEST(RegularFile, AnAppendAddsToARegularFileOrMakesIt)
{
    const QString path = halvtest::tempRoot() + QStringLiteral("/regularfile-append.txt");
    QFile::remove(path);
    for (const char* text : {"one\n", "two\n"}) {
        QFile file;
        QString why;
        ASSERT_TRUE(OpenRegularFileToAppend(path, file, &why)) << why.toStdString();
        EXPECT_EQ(file.write(text), 4);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("one\ntwo\n"));
    file.close();
    // A read-only file is left alone, as every save leaves it, even by the
    // superuser whose open would succeed.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QFile refused;
    QString why;
    EXPECT_FALSE(OpenRegularFileToAppend(path, refused, &why));
    EXPECT_EQ(why, path + QStringLiteral(" is read-only"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("one\ntwo\n"));
}
