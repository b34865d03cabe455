// The one check of what a path names before it is read or written.
#include "platform/regularfile.h"

#include "support/notregularfiles.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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
        EXPECT_FALSE(halvtest::NodeAt(path).startsWith(QStringLiteral("file")));
    }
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
}
