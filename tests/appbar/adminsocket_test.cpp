// The admin link's state machine: status lines in, posted messages out, to
// the bar's window and to the monitor thread alike.
#include "feedrecorder.h"

#include "appbar/nyfadminsocket.h"
#include "support/testenv.h"

#include <gtest/gtest.h>
#include <string>

using namespace halv;

namespace {
constexpr MsgId kSentinel = WM_APP + 0x77;
const char* const kClose = "<close>";
// The commas around the status word matter: the row that feeds a bare "Connected" expects no
// message.
const char* const kUp = "S,STATUS,20240105 09:30:00,Connected,0,0,Halv_Nyro 2.11.5.0,";
const char* const kDown = "S,STATUS,20240105 09:30:01,Not Connected,0,0,Halv_Nyro 2.11.5.0,";

struct Row {
    const char* name;
    // The flag belongs to the process and a first connect clears it, so it is set anew for each
    // row; false stands for a link made after an earlier one had connected.
    bool firstStatusPending;
    std::vector<const char*> lines;
    std::vector<FeedRecorder::Message> expected;
};
} // namespace

TEST(AdminSocket, StatusLinesBecomeMessages)
{
    // The second value is the message's WPARAM: 0 for a loss told by a status line, 1 for a link
    // that was closed.
    const FeedRecorder::Message up{WM_FEED_CONNECTED, 0}, down{WM_FEED_DISCONNECTED, 0},
        lost{WM_FEED_DISCONNECTED, 1};
    const Row rows[] = {
        {"first line connected", true, {kUp}, {up}},
        {"first line not connected, then connected", true, {kDown, kUp}, {down, up}},
        {"repeated connected gives one message", true, {kUp, kUp, kUp}, {up}},
        {"while disconnected only connected matters", true, {kUp, kDown, kDown, kUp}, {up, down, up}},
        {"before the first connect every not-connected is reported", true, {kDown, kDown}, {down, down}},
        {"a later link ignores not-connected until connected", false, {kDown, kUp, kDown}, {up, down}},
        {"other lines are ignored", true, {"S,STATS,x", "E,!SYNTAX_ERROR!,", "Connected"}, {}},
        {"a close reports the lost link", true, {kUp, kClose}, {up, lost}},
        {"a close before any status", false, {kClose}, {lost}},
    };

    std::vector<FeedRecorder::Message> toThread;
    // The link posts to this thread's id as well as to the window, so the handler collects a
    // second copy, and both must match the same expected list.
    attachThreadQueue([&](MsgId msg, WParam w, LParam) {
        toThread.emplace_back(msg, w);
        return true;
    });
    for (const Row& row : rows) {
        FeedRecorder bar;
        toThread.clear();
        CNYFAdminSocket::SetFirstStatusPending(row.firstStatusPending);
        {
            // The inner scope destroys the link before the check, so a message from its destructor
            // would show up as one too many: after kUp and kClose just one loss is expected.
            CNYFAdminSocket link(bar.hwnd(), currentThreadId());
            for (const char* line : row.lines) {
                if (std::string(line) == kClose)
                    link.Close();
                else
                    link.OnMessage(line);
            }
        }
        // Everything posted before the sentinel has arrived when it has.
        postMessage(bar.hwnd(), kSentinel);
        // Window and thread messages are collected separately, so each side needs its own end
        // mark, and both marks are taken off before the lists are compared.
        postThreadMessage(currentThreadId(), kSentinel);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return bar.count(kSentinel) == 1 && !toThread.empty() && toThread.back().first == kSentinel;
        }, halvtest::kWaitLimitMs)) << row.name;
        bar.messages.pop_back();
        toThread.pop_back();
        EXPECT_EQ(bar.messages, row.expected) << row.name;
        EXPECT_EQ(toThread, row.expected) << row.name;
    }
    // The handler refers to the local list, so it must be replaced before the list goes away.
    attachThreadQueue({});
}

TEST(AdminSocket, FirstConnectClearsTheProcessFlag)
{
    FeedRecorder bar;
    CNYFAdminSocket::SetFirstStatusPending(true);
    CNYFAdminSocket first(bar.hwnd(), currentThreadId());
    first.OnMessage(kDown);
    // A not-connected line leaves the flag set, so another one would be reported too; the first
    // connected line clears it.
    EXPECT_TRUE(CNYFAdminSocket::FirstStatusPending());
    first.OnMessage(kUp);
    EXPECT_FALSE(CNYFAdminSocket::FirstStatusPending());
    EXPECT_TRUE(first.IsFeedConnected());
    // A new link of the same process starts disconnected but no longer
    // reports ",Not Connected," before its first ",Connected,".
    CNYFAdminSocket second(bar.hwnd(), currentThreadId());
    EXPECT_FALSE(second.IsFeedConnected());
    second.OnMessage(kDown);
    postMessage(bar.hwnd(), kSentinel);
    ASSERT_TRUE(bar.waitFor(kSentinel));
    EXPECT_EQ(bar.count(WM_FEED_CONNECTED), 1);
    EXPECT_EQ(bar.count(WM_FEED_DISCONNECTED, 0), 1); // only the first link's
}
