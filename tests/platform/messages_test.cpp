// Window handles, send and post, thread messages, timers and registered
// message names.
#include "platform/messagenametable.h"
#include "platform/messagethread.h"
#include "platform/windowhandle.h"
#include "platform/windowmessages.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace halv;

namespace {

// One delivery, with the thread it ran on, so that tests can check where a procedure was called
// and not just that it was.
struct Received {
    MsgId msg;
    WParam wParam;
    LParam lParam;
    QThread* thread;
};

// A window that records what reaches it.
class RecordingWindow : public WindowHandle {
public:
    // Returns a copy made under the lock, so a test can walk the list while the window's thread
    // goes on adding to it.
    std::vector<Received> got() const
    {
        std::lock_guard lock(m_mutex);
        return m_got;
    }
    size_t count() const { return got().size(); }
    size_t count(MsgId msg) const
    {
        size_t n = 0;
        for (const auto& r : got())
            n += r.msg == msg;
        return n;
    }
    // WM_TIMER carries the timer's id in wParam, which tells apart several timers of one window.
    size_t ticks(TimerId id) const
    {
        size_t n = 0;
        for (const auto& r : got())
            n += r.msg == WM_TIMER && r.wParam == id;
        return n;
    }
    // Gives the answer to a message; without it the answer is 0. The mutex does not guard it, so
    // set it before messages can arrive from another thread.
    std::function<LResult(MsgId, WParam, LParam)> reply;

protected:
    LResult windowProc(MsgId msg, WParam w, LParam l) override
    {
        {
            // The lock covers just the recording. The reply runs after it is released, because a
            // reply may send again or read the counts, and std::mutex cannot be locked twice by
            // one thread.
            std::lock_guard lock(m_mutex);
            m_got.push_back({msg, w, l, QThread::currentThread()});
        }
        return reply ? reply(msg, w, l) : 0;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Received> m_got;
};

// A worker that runs a window of its own, made on the thread.
class WindowThread : public MessageThread {
public:
    std::unique_ptr<RecordingWindow> window;
    // Atomic because the test thread polls it to learn that the worker has made its window.
    std::atomic<Hwnd> hwnd{kNoWindow};
    // Copied into the window when the worker starts it, so set it before start().
    std::function<LResult(MsgId, WParam, LParam)> reply;
    // Holds one permit. A test that takes it keeps the worker from reaching its message loop.
    QSemaphore hold{1}; // taken in initInstance while a test holds it

protected:
    // The window is made here, on the worker, so that its messages run there. The reply is put in
    // place before the handle is published, so a sender that sees the handle also finds the reply.
    bool initInstance() override
    {
        window = std::make_unique<RecordingWindow>();
        window->reply = reply;
        hwnd = window->hwnd();
        // Passes straight through while the permit is free. When a test holds it, the worker stops
        // here with a live window and a known handle but no loop to answer sends.
        hold.acquire();
        hold.release();
        return true;
    }
    int exitInstance(int code) override
    {
        // The window goes on the same thread that made it, before the thread ends.
        window.reset();
        return code;
    }
};

// A worker that records its thread messages.
class RecordingThread : public MessageThread {
public:
    // A copy under the lock, as in RecordingWindow.
    std::vector<Received> got() const
    {
        std::lock_guard lock(m_mutex);
        return m_got;
    }
    std::atomic<bool> exited{false};
    // Runs on the worker after the message is recorded and the lock released. It gets the thread
    // itself, so a handler can act on it.
    std::function<void(RecordingThread&, MsgId, WParam)> onMessage;

protected:
    bool threadMessage(MsgId msg, WParam w, LParam l) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_got.push_back({msg, w, l, QThread::currentThread()});
        }
        if (onMessage)
            onMessage(*this, msg, w);
        return true;
    }
    int exitInstance(int code) override
    {
        // Shows that the exit hook ran and not merely that the thread stopped.
        exited = true;
        return code;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Received> m_got;
};

// Counts what its pre-translate hook and its procedure see.
class FilteringWindow : public WindowHandle {
public:
    // Plain counters are enough because the tests send, post and wait on one thread.
    int preTranslated = 0;
    int procedures = 0;
    bool swallowPosted = false;

protected:
    LResult windowProc(MsgId, WParam, LParam) override
    {
        ++procedures;
        return 0;
    }
    bool preTranslateMessage(MsgId, WParam, LParam) override
    {
        ++preTranslated;
        // True ends the message here, so the procedure does not see it.
        return swallowPosted;
    }
};

bool waitFinished(QThread& t)
{
    // Waits by running this thread's event loop rather than by QThread::wait, so messages for
    // windows of the test thread are still handled meanwhile.
    return QTest::qWaitFor([&] { return t.isFinished(); }, halvtest::kWaitLimitMs);
}

} // namespace

TEST(WindowMessages, HandlesAreUniqueLiveWindowsOfThisProcess)
{
    // Outlives both windows, so the dead handle can be tested and compared with a newer one.
    Hwnd first;
    {
        WindowHandle a;
        WindowHandle b;
        first = a.hwnd();
        EXPECT_NE(a.hwnd(), kNoWindow);
        EXPECT_NE(a.hwnd(), b.hwnd());
        EXPECT_NE(a.hwnd(), HWND_BROADCAST);
        EXPECT_TRUE(isWindow(a.hwnd()));
        EXPECT_EQ(processOfWindow(a.hwnd()), static_cast<std::uint32_t>(QCoreApplication::applicationPid()));
    }
    EXPECT_FALSE(isWindow(first));
    WindowHandle c;
    EXPECT_NE(c.hwnd(), first); // never reused
    EXPECT_FALSE(isWindow(kNoWindow));
}

TEST(WindowMessages, SameThreadSendIsADirectCall)
{
    WindowHandle window([](MsgId msg, WParam w, LParam l) { return LResult(msg + w + l); });
    // The sum shows that all three arguments arrive: WM_USER + 1 + 10 + 100 is WM_USER + 111.
    EXPECT_EQ(sendMessage(window.hwnd(), WM_USER + 1, 10, 100), LResult(WM_USER + 111));

    // A procedure may send to its own window again.
    WindowHandle self;
    self.setProcedure([&](MsgId msg, WParam w, LParam) -> LResult {
        // A factorial by nested sends: 5 asks for 4, and so on down to 0, which answers 1, giving
        // 5 * 4 * 3 * 2 * 1 = 120. The procedure is entered again while its outer calls are still
        // open.
        return w == 0 ? 1 : w * sendMessage(self.hwnd(), msg, w - 1, 0);
    });
    EXPECT_EQ(sendMessage(self.hwnd(), WM_APP, 5), 120);

    // 64-bit values pass unchanged.
    const WParam bigW = ~WParam(0);
    // All bits set and the most negative value would both be changed by a cut to 32 bits.
    const LParam bigL = std::numeric_limits<LParam>::min();
    WindowHandle echo([&](MsgId, WParam w, LParam l) { return LResult(w == bigW && l == bigL); });
    EXPECT_EQ(sendMessage(echo.hwnd(), WM_APP, bigW, bigL), 1);
}

TEST(WindowMessages, SendToAGoneWindowReturnsZero)
{
    Hwnd gone;
    {
        // The window would answer 7, so a 0 below can only mean that no procedure was called.
        WindowHandle w([](MsgId, WParam, LParam) { return LResult(7); });
        gone = w.hwnd();
    }
    EXPECT_EQ(sendMessage(gone, WM_USER), 0);
    EXPECT_FALSE(postMessage(gone, WM_USER));
    // Starts at 5 to show that a failed send still writes 0 to the result.
    LResult r = 5;
    EXPECT_FALSE(sendMessageTimeout(gone, WM_USER, 0, 0, 100, &r));
    EXPECT_EQ(r, 0);
}

TEST(WindowMessages, CrossThreadSendBlocksAndReturnsTheResult)
{
    RecordingWindow window;
    std::atomic<bool> inProc{false};
    window.reply = [&](MsgId, WParam w, LParam) -> LResult {
        inProc = true;
        return LResult(w * 2);
    };
    // -1 stands for "no answer yet"; the procedure answers 42 here, so the two cannot be confused.
    std::atomic<LResult> result{-1};
    std::atomic<bool> procRanBeforeReturn{false};
    std::thread sender([&] {
        result = sendMessage(window.hwnd(), WM_USER + 3, 21, 0);
        // Read right after the send returns: true means the procedure had already begun by then,
        // so the send did wait.
        procRanBeforeReturn = inProc.load();
    });
    // The event loop must run before the join. The send is answered on this thread, so joining
    // first would leave both threads waiting for each other.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.load() != -1; }, halvtest::kWaitLimitMs));
    sender.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_TRUE(procRanBeforeReturn);
    ASSERT_EQ(window.count(), 1u);
    EXPECT_EQ(window.got()[0].thread, QThread::currentThread()); // ran on the window's thread
}

TEST(WindowMessages, SendToAWorkerWindowRunsOnTheWorker)
{
    WindowThread worker;
    worker.reply = [](MsgId msg, WParam, LParam) { return LResult(msg); };
    worker.start();
    // The handle is published before the worker's loop runs, so the send below may have to wait
    // for that loop to start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.hwnd.load() != kNoWindow; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(sendMessage(worker.hwnd, WM_APP + 9), LResult(WM_APP + 9));
    ASSERT_EQ(worker.window->count(), 1u);
    // MessageThread is itself the QThread, so its address is what currentThread() gives on the
    // worker.
    EXPECT_EQ(worker.window->got()[0].thread, &worker);
    EXPECT_TRUE(postThreadMessage(worker.threadId(), WM_QUIT));
    ASSERT_TRUE(waitFinished(worker));
}

TEST(WindowMessages, SendsBackAndForthBetweenThreadsDoNotDeadlock)
{
    // The worker's window, while handling a send from this thread, sends to a
    // window of this thread, which is blocked in that first send.
    RecordingWindow mine;
    mine.reply = [](MsgId, WParam w, LParam) { return LResult(w + 1); };
    WindowThread worker;
    // Read here and captured by value, so the worker does not touch the window object of this
    // thread.
    const Hwnd mineHwnd = mine.hwnd();
    worker.reply = [mineHwnd](MsgId, WParam w, LParam) { return sendMessage(mineHwnd, WM_USER, w) * 10; };
    worker.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.hwnd.load() != kNoWindow; }, halvtest::kWaitLimitMs));

    // The value passes through both threads: 4 goes to the worker, which sends it here, gets 5 and
    // answers 50. This thread must handle the incoming send while it waits for its own, or neither
    // would finish.
    EXPECT_EQ(sendMessage(worker.hwnd, WM_USER, 4), 50);
    ASSERT_EQ(mine.count(), 1u);
    EXPECT_EQ(mine.got()[0].thread, QThread::currentThread());
    worker.postThreadMessage(WM_QUIT);
    ASSERT_TRUE(waitFinished(worker));
}

TEST(WindowMessages, SendTimeoutGivesUpOnABusyThread)
{
    WindowThread worker;
    worker.hold.acquire(); // the worker blocks in initInstance, before its loop
    worker.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker.hwnd.load() != kNoWindow; }, halvtest::kWaitLimitMs));
    LResult r = 9;
    // The worker is still held, so the 50 ms run out. The result is then 0 and not the 9 it held
    // before.
    EXPECT_FALSE(sendMessageTimeout(worker.hwnd, WM_USER, 0, 0, 50, &r));
    EXPECT_EQ(r, 0);
    worker.hold.release();
    // The abandoned call is never made; a later one is.
    EXPECT_TRUE(sendMessageTimeout(worker.hwnd, WM_USER + 1, 0, 0, 5000, &r));
    // A count of one, holding the second message, shows that the timed-out send was withdrawn from
    // the queue and not just given up by the sender.
    ASSERT_EQ(worker.window->count(), 1u);
    EXPECT_EQ(worker.window->got()[0].msg, WM_USER + 1);
    worker.postThreadMessage(WM_QUIT);
    ASSERT_TRUE(waitFinished(worker));
}

TEST(WindowMessages, PendingSendIsAnsweredWhenTheWindowGoes)
{
    RecordingWindow window;
    const Hwnd h = window.hwnd();
    std::atomic<bool> sending{false};
    std::atomic<LResult> result{-1};
    window.reply = [](MsgId, WParam, LParam) { return LResult(1); };
    std::thread sender([&] {
        // Set just before the send, so destroyWindow may run before the send is queued or after
        // it. Either way the sender must get 0 and the procedure must not run.
        sending = true;
        result = sendMessage(h, WM_USER);
    });
    while (!sending) // no events are handled here, so the send cannot run
        std::this_thread::yield();
    window.destroyWindow();
    // If the sender were forgotten when the window went, the result would stay at -1 and this wait
    // would run out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.load() != -1; }, halvtest::kWaitLimitMs));
    sender.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(window.count(), 0u);
}

TEST(WindowMessages, PostIsQueuedAndKeepsOrder)
{
    RecordingWindow window;
    constexpr int kCount = 200;
    // Each post carries its index in wParam and the negated index in lParam, so a lost, swapped or
    // sign-stripped message shows up below.
    for (int i = 0; i < kCount; ++i)
        ASSERT_TRUE(postMessage(window.hwnd(), WM_USER + 5, WParam(i), LParam(-i)));
    EXPECT_EQ(window.count(), 0u); // nothing runs inside postMessage
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.count() == kCount; }, halvtest::kWaitLimitMs));
    const auto got = window.got();
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(got[i].wParam, WParam(i));
        EXPECT_EQ(got[i].lParam, LParam(-i));
    }
}

TEST(WindowMessages, PostsFromManyThreadsAllArriveInEachSendersOrder)
{
    RecordingWindow window;
    constexpr int kThreads = 4, kEach = 250;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                postMessage(window.hwnd(), WM_USER, WParam(t), LParam(i));
        });
    // Joining first works here, unlike with a send, because a post returns without waiting for the
    // window's thread.
    for (auto& s : senders)
        s.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.count() == kThreads * kEach; }, halvtest::kWaitLimitMs));
    // One slot per sender, starting at -1 so that the first expected lParam is 0. A gap, a repeat
    // or a swap within one sender breaks the step of one; the mix between senders is left open.
    std::vector<LParam> last(kThreads, -1);
    for (const auto& r : window.got()) {
        EXPECT_EQ(r.lParam, last[r.wParam] + 1);
        last[r.wParam] = r.lParam;
    }
}

TEST(WindowMessages, PostToADestroyedWindowIsDropped)
{
    // One window goes by destroyWindow, one by destruction; both had posts
    // queued. A marker window posted last shows the queue was run past them.
    RecordingWindow marker;
    RecordingWindow destroyed;
    auto deleted = std::make_unique<RecordingWindow>();
    // Kept because the object is gone by the time the handle is tried again.
    const Hwnd deletedHwnd = deleted->hwnd();
    ASSERT_TRUE(postMessage(destroyed.hwnd(), WM_USER));
    ASSERT_TRUE(postMessage(deletedHwnd, WM_USER));
    ASSERT_TRUE(postMessage(marker.hwnd(), WM_USER));

    const Hwnd destroyedHwnd = destroyed.hwnd();
    destroyed.destroyWindow();
    deleted.reset();
    EXPECT_FALSE(isWindow(destroyedHwnd));
    EXPECT_EQ(destroyed.hwnd(), kNoWindow);
    EXPECT_FALSE(postMessage(destroyedHwnd, WM_USER));
    EXPECT_FALSE(postMessage(deletedHwnd, WM_USER));

    ASSERT_TRUE(QTest::qWaitFor([&] { return marker.count() == 1; }, halvtest::kWaitLimitMs));
    // Only this window can still be asked; the deleted one has no object left to count with.
    EXPECT_EQ(destroyed.count(), 0u);
}

TEST(WindowMessages, AWindowMayDestroyItselfWhileHandlingAMessage)
{
    // Held by a unique_ptr that the procedure can reach, so the window can be destroyed from
    // inside its own call.
    auto window = std::make_unique<WindowHandle>();
    int calls = 0;
    window->setProcedure([&](MsgId, WParam, LParam) {
        ++calls;
        // The window object ends here while its procedure is still running, so whatever made the
        // call must not use the object once the procedure returns.
        window.reset();
        return LResult(0);
    });
    const Hwnd h = window->hwnd();
    ASSERT_TRUE(postMessage(h, WM_CLOSE));
    // Still queued when the first message destroys the window; it must be dropped, which keeps the
    // count at 1.
    ASSERT_TRUE(postMessage(h, WM_CLOSE));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window; }, halvtest::kWaitLimitMs));
    // Runs what is still queued, then the deferred deletions, which are asked for by type, so a
    // late second call would show in the count.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(isWindow(h));
}

TEST(WindowMessages, BroadcastReachesWindowsThatTakeBroadcasts)
{
    const MsgId closeAll = registerWindowMessage(QStringLiteral("TEST CLOSE ALL"));
    RecordingWindow top1, top2, child;
    // A window takes broadcasts unless told otherwise: the other two are left as made and do get
    // the message.
    child.setReceivesBroadcasts(false);
    EXPECT_TRUE(postMessage(HWND_BROADCAST, closeAll, 0, 77));
    ASSERT_TRUE(QTest::qWaitFor([&] { return top1.count() == 1 && top2.count() == 1; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(top1.got()[0].lParam, 77);
    EXPECT_EQ(child.count(), 0u);

    // Beyond this process a broadcast goes to the bus.
    std::vector<MsgId> forwarded;
    ForeignWindowHooks hooks;
    hooks.broadcast = [&](MsgId m, WParam, LParam) { forwarded.push_back(m); };
    // The call returns the hooks that were set before, and they are put back below, because the
    // hooks are shared by the whole process and this one captures a local vector.
    ForeignWindowHooks before = setForeignWindowHooks(hooks);
    postMessage(HWND_BROADCAST, closeAll);
    setForeignWindowHooks(std::move(before));
    EXPECT_EQ(forwarded, std::vector<MsgId>{closeAll});
}

TEST(WindowMessages, HandlesOfOtherProcessesGoThroughTheHooks)
{
    // A different process id is enough; no such process has to exist.
    const std::uint64_t otherPid = std::uint64_t(QCoreApplication::applicationPid()) + 1;
    // The upper 32 bits of a handle hold the process id, which is how a foreign window is told
    // from a local one without a lookup.
    const auto foreign = static_cast<Hwnd>((otherPid << 32) | 0x10001);
    // With no hook to ask, a foreign window counts as gone: not a window, no post, and 0 from a
    // send.
    EXPECT_FALSE(isWindow(foreign));
    EXPECT_FALSE(postMessage(foreign, WM_CLOSE));
    EXPECT_EQ(sendMessage(foreign, WM_CLOSE), 0);

    std::vector<Hwnd> posted;
    ForeignWindowHooks hooks;
    hooks.post = [&](Hwnd h, MsgId, WParam, LParam) { posted.push_back(h); return true; };
    // The optional carries the answer of the other side: 41 goes out and 42 comes back as the
    // result of sendMessage.
    hooks.send = [](Hwnd, MsgId, WParam w, LParam) { return std::optional<LResult>(LResult(w + 1)); };
    hooks.isWindow = [&](Hwnd h) { return h == foreign; };
    ForeignWindowHooks before = setForeignWindowHooks(hooks);
    EXPECT_TRUE(isWindow(foreign));
    EXPECT_TRUE(postMessage(foreign, WM_CLOSE));
    EXPECT_EQ(sendMessage(foreign, WM_USER, 41), 42);
    // Local handles never reach the hooks.
    WindowHandle local([](MsgId, WParam, LParam) { return LResult(3); });
    EXPECT_EQ(sendMessage(local.hwnd(), WM_USER), 3);
    setForeignWindowHooks(std::move(before));
    // Just the one post to the foreign window; the sends went through their own hook.
    EXPECT_EQ(posted, std::vector<Hwnd>{foreign});
}

TEST(ThreadMessages, WorkerTakesThreadMessagesInOrderAndQuitsOnWmQuit)
{
    RecordingThread worker;
    // Posted before the thread runs: kept for its loop.
    ASSERT_TRUE(worker.postThreadMessage(WM_USER + 1, 1));
    // The id exists only once the thread has started, so before that a message can be posted
    // through the object but not by id.
    EXPECT_EQ(worker.threadId(), 0u);
    worker.start();
    // Checked right after start() with no wait between, so the id must be known by the time
    // start() returns.
    ASSERT_NE(worker.threadId(), 0u);
    EXPECT_NE(worker.threadId(), currentThreadId());
    ASSERT_TRUE(postThreadMessage(worker.threadId(), WM_USER + 2, 2, -2));
    ASSERT_TRUE(worker.postThreadMessage(WM_USER + 3, 3));
    // Queued last, so the three messages before it are handled first and the loop then ends.
    ASSERT_TRUE(postThreadMessage(worker.threadId(), WM_QUIT));
    ASSERT_TRUE(waitFinished(worker));

    const auto got = worker.got();
    // Three and not four: WM_QUIT ends the loop without reaching threadMessage.
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < got.size(); ++i) {
        // The messages were numbered in posting order, so index 0 must hold WM_USER + 1 with
        // wParam 1, and so on. This covers the one posted before the start.
        EXPECT_EQ(got[i].msg, WM_USER + 1 + i);
        EXPECT_EQ(got[i].wParam, i + 1);
        EXPECT_EQ(got[i].thread, &worker);
    }
    EXPECT_EQ(got[1].lParam, -2);
    EXPECT_TRUE(worker.exited);
    // An ended thread takes nothing.
    EXPECT_FALSE(worker.postThreadMessage(WM_USER));
    EXPECT_FALSE(postThreadMessage(worker.threadId(), WM_USER));
}

TEST(ThreadMessages, AThreadCanPostToItselfAndQuitItself)
{
    RecordingThread worker;
    worker.onMessage = [](RecordingThread&, MsgId msg, WParam w) {
        // Posts its own successor for 0, 1 and 2; at 3 the second branch quits the loop. That
        // makes four messages in all.
        if (msg == WM_USER && w < 3)
            postThreadMessage(currentThreadId(), WM_USER, w + 1);
        else if (msg == WM_USER)
            postQuitMessage(0);
    };
    worker.start();
    worker.postThreadMessage(WM_USER, 0);
    ASSERT_TRUE(waitFinished(worker));
    EXPECT_EQ(worker.got().size(), 4u);
}

TEST(ThreadMessages, MainThreadHasAQueueAndAnId)
{
    const ThreadId main = currentThreadId();
    EXPECT_NE(main, 0u);
    EXPECT_EQ(currentThreadId(), main);
    std::vector<std::pair<MsgId, QThread*>> got;
    // The handler runs on this thread, which is why a plain vector is enough to record what it
    // gets.
    attachThreadQueue([&](MsgId msg, WParam, LParam) {
        got.emplace_back(msg, QThread::currentThread());
        return true;
    });
    std::atomic<ThreadId> other{0};
    std::thread poster([&] {
        // Asking for its id gives the plain std::thread one of its own, different from the main
        // thread's.
        other = currentThreadId();
        postThreadMessage(main, WM_APP + 1);
    });
    poster.join();
    EXPECT_NE(other.load(), main);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 1; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(got[0].first, WM_APP + 1);
    EXPECT_EQ(got[0].second, QThread::currentThread());
    // Replaces the handler, which refers to a local vector, before that vector goes out of scope.
    attachThreadQueue();
    // A thread without a queue takes no thread messages.
    EXPECT_FALSE(postThreadMessage(0, WM_USER));
}

TEST(ThreadMessages, AutoDeletedThreadGoesAwayAfterWmQuit)
{
    auto* worker = new RecordingThread;
    worker->setAutoDelete(true);
    // Set up before the thread starts, so the signal cannot come before the spy listens.
    QSignalSpy destroyed(worker, &QObject::destroyed);
    worker->start();
    // From here on the thread may end and delete itself at any time, so the pointer is not used
    // again.
    worker->postThreadMessage(WM_QUIT);
    worker = nullptr; // forgotten, not waited for
    EXPECT_TRUE(destroyed.wait(5000));
}

TEST(ThreadMessages, ThreadTimerTicksUntilKilled)
{
    // The timer is set, counted and killed on the worker, in its own message handler; the test
    // thread just starts it and reads the totals.
    RecordingThread worker;
    std::atomic<TimerId> timer{0};
    std::atomic<int> ticks{0};
    worker.onMessage = [&](RecordingThread&, MsgId msg, WParam w) {
        if (msg == WM_USER)
            timer = setThreadTimer(5);
        else if (msg == WM_TIMER && w == timer && ++ticks == 3) {
            // The third tick kills the timer, and a second kill of the same id must fail because
            // it is already gone.
            EXPECT_TRUE(killThreadTimer(w));
            EXPECT_FALSE(killThreadTimer(w));
            postQuitMessage(0);
        }
    };
    worker.start();
    worker.postThreadMessage(WM_USER);
    ASSERT_TRUE(waitFinished(worker));
    EXPECT_NE(timer.load(), 0u);
    // Exactly three: no tick is counted between the kill and the end of the loop.
    EXPECT_EQ(ticks.load(), 3);
}

TEST(WindowTimers, TimerFiresWmTimerWithItsIdUntilKilled)
{
    RecordingWindow window;
    // The id is chosen by the caller and returned on success, so 0 is left to mean failure.
    EXPECT_EQ(setTimer(window.hwnd(), 7, 5), 7u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.count(WM_TIMER) >= 3; }, halvtest::kWaitLimitMs));
    // The timer is the only source of messages here, so each one recorded must carry its id.
    for (const auto& r : window.got()) {
        EXPECT_EQ(r.wParam, 7u);
        EXPECT_EQ(r.lParam, 0);
    }
    EXPECT_TRUE(killTimer(window.hwnd(), 7));
    EXPECT_FALSE(killTimer(window.hwnd(), 7));
    const size_t afterKill = window.count();

    // A second window's timer ticking several times shows the first one stopped.
    RecordingWindow clock;
    clock.setTimer(1, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.count() >= 5; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(window.count(), afterKill);
}

TEST(WindowTimers, SettingAnIdAgainReplacesItsTimer)
{
    RecordingWindow window;
    ASSERT_EQ(setTimer(window.hwnd(), 3, 5), 3u);
    // An hour, so it cannot tick within the test.
    ASSERT_EQ(setTimer(window.hwnd(), 3, 3600 * 1000), 3u); // replaced by a slow one
    ASSERT_EQ(setTimer(window.hwnd(), 4, 5), 4u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ticks(4) >= 5; }, halvtest::kWaitLimitMs));
    // No events were handled between the two calls, so a tick here could only come from the first,
    // fast timer having been left running.
    EXPECT_EQ(window.ticks(3), 0u);
}

TEST(WindowTimers, OnlyTheWindowsThreadSetsItsTimers)
{
    RecordingWindow window;
    // 0 is refused as an id, since it is also what a failed call returns.
    EXPECT_EQ(setTimer(window.hwnd(), 0, 5), 0u);
    EXPECT_EQ(setTimer(kNoWindow, 1, 5), 0u);
    // Starts at 99 so that the 0 expected below must come from the call.
    std::atomic<TimerId> fromOther{99};
    std::thread other([&] { fromOther = setTimer(window.hwnd(), 1, 5); });
    other.join();
    EXPECT_EQ(fromOther.load(), 0u);
    // Timers end with the window.
    Hwnd gone;
    {
        RecordingWindow w;
        gone = w.hwnd();
        ASSERT_EQ(setTimer(gone, 1, 1), 1u);
    }
    // The window stopped its timer when it went, so there is none left to kill.
    EXPECT_FALSE(killTimer(gone, 1));
}

TEST(RegisteredMessages, SameNameSameIdIgnoringCase)
{
    const MsgId paint = registerWindowMessage(QStringLiteral("NYRODOCS PAINT MSG"));
    // Registered ids keep to a range of their own, which keeps them apart from fixed numbers such
    // as WM_USER.
    EXPECT_GE(paint, kFirstRegisteredMessage);
    EXPECT_LE(paint, kLastRegisteredMessage);
    EXPECT_EQ(registerWindowMessage(QStringLiteral("nyrodocs paint msg")), paint);
    EXPECT_EQ(registerWindowMessage(QStringLiteral("NyroDocs Paint Msg")), paint);
    EXPECT_NE(registerWindowMessage(QStringLiteral("NYRODOCS CONNECT STATUS MSG")), paint);
    EXPECT_EQ(registeredMessageName(paint), QStringLiteral("NYRODOCS PAINT MSG"));
    // An empty name gets no id; 0 reports that.
    EXPECT_EQ(registerWindowMessage(QString()), 0u);
    EXPECT_TRUE(registeredMessageName(WM_USER).isEmpty());
    // The same from any thread.
    std::atomic<MsgId> fromOther{0};
    std::thread other([&] { fromOther = registerWindowMessage(QStringLiteral("Nyrodocs paint MSG")); });
    other.join();
    EXPECT_EQ(fromOther.load(), paint);
}

TEST(RegisteredMessages, IdsFollowFromNamesAndCollisionsGetFreeIds)
{
    // Two tables, as two processes, registering in different orders agree.
    MessageNameTable a, b;
    const QStringList names = {QStringLiteral("HALVNYRO CLOSED SO CLOSE ALL QUOTEBOARDS"),
                               QStringLiteral("HALVMDS_SCROLL_NEWS_MESSAGE"),
                               QStringLiteral("LEVEL1 CONNECT STATUS MSG")};
    for (const auto& n : names)
        a.registerName(n);
    // The second table takes the names in reverse, so ids handed out by order of arrival would
    // differ between the two.
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        b.registerName(*it);
    for (const auto& n : names) {
        EXPECT_EQ(a.registerName(n), b.registerName(n));
        // Without a clash the id depends on the name alone, which is what lets separate processes
        // agree without talking to each other.
        EXPECT_EQ(a.registerName(n), MessageNameTable::preferredId(n));
    }

    // Many names: all distinct, all in range, each found again.
    MessageNameTable many;
    std::set<MsgId> seen;
    for (int i = 0; i < 5000; ++i) {
        const MsgId id = many.registerName(QStringLiteral("message %1").arg(i));
        ASSERT_GE(id, kFirstRegisteredMessage);
        ASSERT_LE(id, kLastRegisteredMessage);
        seen.insert(id);
    }
    // A set drops repeats, so a size of 5000 means that no two names share an id.
    EXPECT_EQ(seen.size(), 5000u);
    EXPECT_EQ(many.registerName(QStringLiteral("MESSAGE 4321")),
              many.registerName(QStringLiteral("message 4321")));
    EXPECT_EQ(many.name(many.registerName(QStringLiteral("message 17"))), QStringLiteral("message 17"));
}

TEST(PreTranslateMessage, SeesPostedMessagesOnly)
{
    FilteringWindow window;
    // A send calls the procedure directly and passes by the pre-translate hook.
    sendMessage(window.hwnd(), WM_USER, 0, 0);
    EXPECT_EQ(window.preTranslated, 0);
    EXPECT_EQ(window.procedures, 1);

    postMessage(window.hwnd(), WM_USER, 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.procedures == 2; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(window.preTranslated, 1);

    window.swallowPosted = true;
    postMessage(window.hwnd(), WM_USER, 0, 0);
    // Waits on the hook's count, because the procedure's count is the one that must stay as it is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.preTranslated == 2; }, halvtest::kWaitLimitMs));
    // One more round of events, so that a message passed on by mistake would have its chance to
    // reach the procedure.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.procedures, 2);
}
