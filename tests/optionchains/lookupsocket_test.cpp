// The chain window's lookup link against nyrolink over real TCP.
#include "controls/optionchains/window/lookupsocket.h"

#include "support/floodpeer.h"
#include "support/testfeed.h"
#include "support/testenv.h"

#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

using halv::optionchains::CLookupSocket;

namespace {

// The callbacks hold a pointer to this struct, so it has to outlive the socket it is attached to;
// that is why it is declared before the socket.
struct Owner {
    QObject object;
    QStringList lines;
    int failures = 0;
    void attach(CLookupSocket& s)
    {
        s.SetOwner(&object, [this](const QString& l) { lines << l; }, [this](int) { ++failures; });
    }
};

// A lookup link connected to a running feed.
class ChainLookupSocket : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        // The callbacks go in before Open so that no early line or failure is missed. Open only
        // starts the connection; the wait after it lets the test begin on a live link.
        owner.attach(socket);
        ASSERT_TRUE(socket.Open(feed.lookup));
        ASSERT_TRUE(QTest::qWaitFor([&] { return socket.IsConnected(); }, halvtest::kWaitLimitMs));
    }
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock"}};
    Owner owner;
    CLookupSocket socket;
};

} // namespace

TEST_F(ChainLookupSocket, HandsEachReplyLineToTheOwner)
{
    // One request is answered by two lines, the symbols and an end mark. The ":" stands between
    // calls and puts, as in ChainReply.
    ASSERT_TRUE(socket.SendLine("CEO,IBM,pc,,1,F,0,0.000000,0.000000,\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.lines.size() == 2; }, halvtest::kWaitLimitMs)) << owner.lines.join(u'|').toStdString();
    EXPECT_TRUE(owner.lines[0].startsWith(u"IBM")) << owner.lines[0].toStdString();
    EXPECT_TRUE(owner.lines[0].contains(u",:,"));
    EXPECT_EQ(owner.lines[1], "!ENDMSG!");
    EXPECT_EQ(owner.failures, 0);
}

TEST_F(ChainLookupSocket, ReportsALostLinkAndARefusedConnect)
{
    feed.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.failures == 1; }, halvtest::kWaitLimitMs));

    // The port number is still known after the stop, so this second link is refused there. Its
    // failures go to an owner of its own, apart from the first link's count.
    Owner refused;
    CLookupSocket again;
    refused.attach(again);
    again.Open(feed.lookup); // nothing listens there now
    EXPECT_TRUE(QTest::qWaitFor([&] { return refused.failures >= 1; }, halvtest::kWaitLimitMs));
    EXPECT_FALSE(again.SendLine("CEO,IBM,pc,,1,F,0,0,0,\r\n"));
}

namespace {

// A chain reply of count symbols, calls then puts, as one line.
std::string ChainReply(int count)
{
    // ChainReply(4) gives "IBM2400000C,IBM2400001C,:,IBM2400002P,IBM2400003P,": the separator
    // comes before the first put, so there is one comma more than there are symbols.
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i == count / 2)
            line += ":,";
        line += "IBM" + std::to_string(2400000 + i) + (i < count / 2 ? "C" : "P") + ",";
    }
    return line + "\n";
}

struct LongReply {
    QObject object;
    QStringList lines;
    int failures = 0;
    int tooLong = 0;
    void attach(CLookupSocket& s)
    {
        s.SetOwner(&object, [this](const QString& l) { lines << l; }, [this](int) { ++failures; });
        s.SetTooLongHandler([this] { ++tooLong; });
    }
};

} // namespace

TEST(ChainLookupSocketLongReplies, AChainOfSixThousandSymbolsArrivesWhole)
{
    const std::string reply = ChainReply(6000);
    // Each symbol takes 12 bytes with its comma, so the reply has 6000 * 12 + 3 = 72003 bytes. A
    // shorter one would not show that a line over 64 KiB arrives in one piece.
    ASSERT_GT(reply.size(), 65536u);
    halvtest::FloodPeer peer({.greeting = reply + "!ENDMSG!\n"});
    LongReply owner;
    CLookupSocket socket;
    owner.attach(socket);
    ASSERT_TRUE(socket.Open(peer.port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.lines.size() == 2; }, halvtest::kWaitLimitMs)) << owner.lines.size();
    EXPECT_EQ(owner.lines[0].count(u','), 6001);
    EXPECT_EQ(owner.lines[1], "!ENDMSG!");
    EXPECT_EQ(owner.tooLong, 0);
}

TEST(ChainLookupSocketLongReplies, ALinePastTheBoundIsSaidAndDropsTheLink)
{
    // Past the bound by a little, then a whole line after it: a fault of the
    // feed, so nothing after it is taken.
    const std::string huge(size_t(CLookupSocket::kMaxReplyLine) + 1000, 'A');
    halvtest::FloodPeer peer({.greeting = huge + "\n!ENDMSG!\n"});
    LongReply owner;
    CLookupSocket socket;
    owner.attach(socket);
    ASSERT_TRUE(socket.Open(peer.port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.failures == 1; }, halvtest::kWaitLimitMs));
    // The owner hears of it in two ways: once that the line was too long and once that the link is
    // gone.
    EXPECT_EQ(owner.tooLong, 1);
    EXPECT_TRUE(owner.lines.isEmpty());
    EXPECT_FALSE(socket.IsConnected());
}

TEST(ChainLookupSocketLongReplies, AHundredMegabyteLineWithNoEndThenACloseKeepsMemoryBounded)
{
    const std::string megabyte(1 << 20, 'B');
    halvtest::FloodPeer peer({.closeMidLine = true, .count = 100, .line = [&](long) { return megabyte; }});
    LongReply owner;
    CLookupSocket socket;
    owner.attach(socket);
    ASSERT_TRUE(socket.Open(peer.port()));
    // Passing the bound and the peer's close could each be reported, yet only one failure may
    // arrive. The wait is longer than elsewhere because the peer has up to 100 MiB to send.
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner.failures == 1; }, 60000));
    EXPECT_EQ(owner.tooLong, 1);
    EXPECT_TRUE(owner.lines.isEmpty());
}
