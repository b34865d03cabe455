// Failed registry writes leave one line in their category, which is quiet
// until a rule switches it on.
#include "platform/registrystore.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

using namespace halv;

namespace {

std::vector<std::string> g_lines;

void record(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    g_lines.push_back(std::string(context.category ? context.category : "") + ": " + text.toStdString());
}

// Records what reaches the message handler while it lives.
struct LogRecorder {
    QtMessageHandler previous;
    explicit LogRecorder(const char* rules) : previous(qInstallMessageHandler(record))
    {
        g_lines.clear();
        QLoggingCategory::setFilterRules(QString::fromLatin1(rules));
    }
    ~LogRecorder()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
    }
};

} // namespace

TEST(RegistryLog, RefusedWritesLogOneLineOnlyWhenSwitchedOn)
{
    ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Ro", "V", "1"), kRegSuccess);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Ro", KeyRead, &key), kRegSuccess);
    const auto refusedWrite = [key] { return RegSetValueEx(key, "V", REG_SZ_T, "2", 2); };
    {
        LogRecorder quiet("");
        EXPECT_EQ(refusedWrite(), kRegAccessDenied);
        EXPECT_TRUE(g_lines.empty());
    }
    {
        LogRecorder on("halv.platform.registry=true");
        EXPECT_EQ(refusedWrite(), kRegAccessDenied);
        EXPECT_EQ(RegDeleteValue(key, "V"), kRegAccessDenied);
        // Deleting what is not there is no failure.
        EXPECT_EQ(RegistryStore::deleteValue(RegRoot::CurrentUser, "Software\\Ro", "Missing"), kRegNotFound);
        ASSERT_EQ(g_lines.size(), 2u);
        EXPECT_EQ(g_lines[0], "halv.platform.registry: writing value \"V\" failed: status 5");
        EXPECT_EQ(g_lines[1], "halv.platform.registry: deleting value \"V\" failed: status 5");
    }
    RegCloseKey(key);
}

// A write the settings file refused is said in the log whatever the rules,
// once per refusal: the same cause again after a write went through (the
// file locked again, much later) is said again, not taken for the last one.
TEST(RegistryLog, TheSameRefusalAfterAWriteWentThroughIsLoggedAgain)
{
    ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Again", "V", "0"), kRegSuccess);
    const auto holdTheLock = [] {
        sqlite3* other = nullptr;
        EXPECT_EQ(sqlite3_open(RegistryStore::filePath().toUtf8().constData(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        return other;
    };
    const auto release = [](sqlite3* other) {
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    };
    LogRecorder quiet("");
    const auto refusals = [] {
        return std::count_if(g_lines.begin(), g_lines.end(),
                             [](const std::string& l) { return l.find("holds the file locked") != std::string::npos; });
    };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        sqlite3* other = holdTheLock();
        // Refused twice in a row: one line.
        EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Again", "V", "1"), kRegStoreFailed);
        EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Again", "V", "2"), kRegStoreFailed);
        EXPECT_EQ(refusals(), round);
        release(other);
        EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Again", "V", "3"), kRegSuccess);
    }
}
