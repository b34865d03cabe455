// Failed registry writes leave one line in their category, which is quiet
// until a rule switches it on.
#include "platform/registrystore.h"

#include <QElapsedTimer>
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

// Once the user has given up on a file another program holds locked (Cancel
// at the bar's Exit), the writes that follow fail at once instead of waiting
// a second each, and one line says so for all of them. A write that goes
// through ends that: a lock met later is waited for again.
TEST(RegistryLog, WritesAfterGivingUpOnALockFailAtOnceWithOneLine)
{
    const QString key = QStringLiteral("Software\\GivenUp");
    ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, key, "V", "0"), kRegSuccess);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(RegistryStore::filePath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogRecorder on("halv.platform.registry=true");
    // The refusal the user was asked about.
    ASSERT_EQ(RegistryStore::writeValuesConfirmed(RegRoot::CurrentUser, key, {RegValue::fromString("Exit", "1")}),
              kRegStoreFailed);
    g_lines.clear();
    RegistryStore::stopWaitingForLock();

    constexpr int kWrites = 30;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, key, QStringLiteral("W%1").arg(i), "x"),
                  kRegStoreFailed);
        EXPECT_TRUE(RegistryStore::lastError().contains(QLatin1String("locked")));
    }
    HKEY handle = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, key, KeyAllAccess, &handle), kRegSuccess);
    EXPECT_EQ(RegSetValueEx(handle, "Raw", REG_SZ_T, "1", 2), kRegStoreFailed);
    EXPECT_EQ(RegDeleteValue(handle, "V"), kRegStoreFailed);
    // Waiting a second each, these would take half a minute.
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_EQ(g_lines.size(), 1u) << (g_lines.empty() ? std::string() : g_lines.back());
    EXPECT_NE(g_lines[0].find("waiting for it was given up"), std::string::npos) << g_lines[0];

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    EXPECT_EQ(RegSetValueEx(handle, "Raw", REG_SZ_T, "1", 2), kRegSuccess);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    clock.restart();
    EXPECT_EQ(RegSetValueEx(handle, "Raw", REG_SZ_T, "2", 2), kRegStoreFailed);
    EXPECT_GE(clock.elapsed(), 500); // waited for again, about a second
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    RegCloseKey(handle);
}
