#include "platform/endsignals.h"

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using halv::EndSignals;

namespace {

constexpr int kWaitMs = 5000;

void (*HandlerOf(int signal))(int)
{
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

// Puts the test process's own handling of the three signals back as it was.
struct KeepHandlers {
    struct sigaction before[3] {};
    static constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
    KeepHandlers()
    {
        for (int i = 0; i < 3; ++i)
            ::sigaction(kSignals[i], nullptr, &before[i]);
    }
    ~KeepHandlers()
    {
        for (int i = 0; i < 3; ++i)
            ::sigaction(kSignals[i], &before[i], nullptr);
    }
};

} // namespace

// A second signal that comes once the end has run and its catcher is gone
// (the application object freed while the process still exits) joins that
// end: it must not find the default action, which kills the process
// mid-exit with the signal's status.
TEST(EndSignals, AfterAnEndBeganASecondSignalFindsThemIgnoredNotTheDefault)
{
    const KeepHandlers keep;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
    auto catcher = std::make_unique<EndSignals>([](int) {});
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return catcher->Received() == SIGTERM; }, kWaitMs));
    catcher.reset();
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EQ(HandlerOf(signal), SIG_IGN) << signal;
    // A program run again in the same process takes them again, and gives
    // back the default it first found.
    {
        EndSignals again([](int) {});
        EXPECT_NE(HandlerOf(SIGTERM), SIG_IGN);
        EXPECT_NE(HandlerOf(SIGTERM), SIG_DFL);
    }
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EQ(HandlerOf(signal), SIG_DFL) << signal;
}

// Without a signal its catcher gives the handling back as it found it.
TEST(EndSignals, WithoutASignalTheHandlersAreGivenBack)
{
    const KeepHandlers keep;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
    std::signal(SIGHUP, SIG_IGN); // as under nohup
    {
        EndSignals catcher([](int) {});
        EXPECT_NE(HandlerOf(SIGTERM), SIG_DFL);
        EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    }
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(HandlerOf(SIGINT), SIG_DFL);
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
}
