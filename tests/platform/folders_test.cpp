/*
 * Exercises the folder helpers on real directories under the test's temporary root and compares
 * each returned value with what Qt's own file queries find on disk. One test changes the process's
 * current directory, which the rest of the program shares, and puts it back at its end.
 */
#include "platform/folders.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using halv::Folders;

TEST(Folders, DocumentsFolderFollowsEnvironment)
{
    EXPECT_EQ(Folders::documentsFolder(), qEnvironmentVariable("HALV_DOCUMENTS"));
    EXPECT_FALSE(QFileInfo::exists(Folders::documentsFolder())); // not created by asking
}

TEST(Folders, CreateFolderMakesEveryMissingLevel)
{
    const QString root = halvtest::tempRoot();
    // The doubled and trailing slashes are part of the case: empty parts must not count as levels,
    // so the folder made is root/a/b/c.
    const QString deep = root + "/a/b//c/";
    EXPECT_TRUE(Folders::createFolder(deep));
    EXPECT_TRUE(QFileInfo(root + "/a/b/c").isDir());
    EXPECT_TRUE(Folders::createFolder(root + "/a/b/c")); // already there
}

TEST(Folders, CreateFolderStopsAtFirstFailure)
{
    const QString root = halvtest::tempRoot();
    // A plain file cannot be a parent, so the level "sub" fails and "more" must not be tried.
    QFile blocker(root + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(Folders::createFolder(root + "/file/sub/more"));
    EXPECT_FALSE(QFileInfo::exists(root + "/file/sub"));
    // The last level failing is a failure too.
    EXPECT_FALSE(Folders::createFolder(root + "/file"));
}

TEST(Folders, RootOfRelativePathIsNeverCreated)
{
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(halvtest::tempRoot()));
    // With no slash, the whole path is its own root: the call reports true yet makes nothing.
    EXPECT_TRUE(Folders::createFolder("single"));
    EXPECT_FALSE(QFileInfo::exists("single"));
    EXPECT_FALSE(Folders::createFolder("top/below")); // "top" missing and not made
    EXPECT_FALSE(QFileInfo::exists("top"));
    ASSERT_TRUE(QDir().mkdir("top"));
    EXPECT_TRUE(Folders::createFolder("top/below"));
    EXPECT_TRUE(QFileInfo("top/below").isDir());
    QDir::setCurrent(cwd);
}

TEST(Folders, ExtensionsIgnoreCase)
{
    struct Case {
        const char* name;
        const char* ext;
        bool match;
    } cases[] = {
        {"List.wat", ".wat", true},   {"LIST.WAT", ".wat", true},   {"x.Prt", ".prt", true},
        {"list.wat.bak", ".wat", false}, {"listwat", ".wat", false}, {".wat", ".wat", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Folders::hasExtension(c.name, c.ext), c.match) << c.name;

    const QString dir = halvtest::tempRoot() + "/lists";
    // A directory whose name matches must be left out of the list of files.
    ASSERT_TRUE(QDir().mkpath(dir + "/sub.wat"));
    for (const char* n : {"b.WAT", "a.wat", "c.prt", "d.wat~"}) {
        QFile f(dir + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(Folders::filesWithExtension(dir, ".wat"), (QStringList{"a.wat", "b.WAT"}));
}
