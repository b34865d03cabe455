// The process's stores belong to the thread that made them: a call of
// Instance() from another thread is caught (a debug build stops, a release
// build logs one line).
#include "datalayer/l1datastore.h"
#include "datalayer/l2datastore.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace halv;

namespace {

#ifdef NDEBUG
std::mutex g_logMutex;
QStringList g_log;

void Capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    std::lock_guard lock(g_logMutex);
    g_log << text;
}

QStringList CapturedWhile(const std::function<void()>& f)
{
    {
        std::lock_guard lock(g_logMutex);
        g_log.clear();
    }
    const QtMessageHandler before = qInstallMessageHandler(Capture);
    f();
    qInstallMessageHandler(before);
    std::lock_guard lock(g_logMutex);
    return g_log;
}
#endif

} // namespace

TEST(StoreInstance, IsOneStorePerProcessOnItsThread)
{
    CL1DataStore& l1 = CL1DataStore::Instance();
    EXPECT_EQ(&CL1DataStore::Instance(), &l1);
    EXPECT_EQ(&CL2DataStore::Instance(), &CL2DataStore::Instance());
    // Both hand out the same kind of token, unique to this process's thread.
    EXPECT_EQ(CL2DataStore::Instance().StatusToken(), l1.StatusToken());
    EXPECT_NE(l1.StatusToken(), 0);
}

#ifdef NDEBUG
TEST(StoreInstance, ASecondThreadIsLogged)
{
    CL1DataStore& mine = CL1DataStore::Instance();
    CL2DataStore::Instance();
    EXPECT_TRUE(CapturedWhile([] { CL1DataStore::Instance(); }).isEmpty());

    CL1DataStore* seen = nullptr;
    const QStringList log = CapturedWhile([&] {
        std::thread other([&] {
            seen = &CL1DataStore::Instance();
            CL2DataStore::Instance();
        });
        other.join();
    });
    ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].startsWith("CL1DataStore::Instance() called on thread")) << log[0].toStdString();
    EXPECT_TRUE(log[1].startsWith("CL2DataStore::Instance() called on thread")) << log[1].toStdString();
    EXPECT_EQ(seen, &mine); // still the one store, never a second
}
#else
TEST(StoreInstanceDeathTest, ASecondThreadStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CL1DataStore::Instance();
    EXPECT_DEATH(
        {
            CL1DataStore::Instance();
            std::thread other([] { CL1DataStore::Instance(); });
            other.join();
        },
        "CL1DataStore::Instance\\(\\) called on thread");
}
#endif
