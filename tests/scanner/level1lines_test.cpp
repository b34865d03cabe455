// How the scanner's feed link cuts and reads its lines, without a peer.
#include "scanner/doc/level1socket.h"
#include "scanner/doc/marketscandoc.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace halv::scan;

namespace {

// Keeps every line the base class hands on.
class LineRecorder : public CHalvSocket {
public:
    LineRecorder() : CHalvSocket(nullptr) {}
    int ProcessLine(std::string_view line) override
    {
        // The view does not own its characters, so the line is copied to outlive the call.
        lines.emplace_back(line);
        return 1;
    }
    // Hands bytes straight to the receive handler, which lets a test choose where the chunks
    // break.
    void feed(const std::string& bytes) { OnReceiveBytes(bytes.data(), bytes.size()); }
    std::vector<std::string> lines;
};

TEST(ScanLineCutting, LinesEndAtLfWithTheirCrKept)
{
    LineRecorder r;
    r.feed("S,KEY");
    EXPECT_TRUE(r.lines.empty());
    // "P,MS" has no LF yet and waits for the next chunk to become "P,MSFT,2". The extra LF there
    // ends an empty line, which is not handed on.
    r.feed(",NYRO\r\nQ,IBM,1\nP,MS");
    r.feed("FT,2\n\n");
    EXPECT_EQ(r.lines, (std::vector<std::string>{"S,KEY,NYRO\r", "Q,IBM,1", "P,MSFT,2"}));
}

TEST(ScanLineCutting, APeerThatNeverEndsItsLineIsBounded)
{
    LineRecorder r;
    // 3 << 20 is 3,145,728 bytes without an LF. The overlong line is dropped up to its LF, tail
    // included, and cutting resumes with the line after it.
    const std::string endless(3 << 20, 'A');
    r.feed(endless);
    r.feed("\nS,KEYOK\n");
    EXPECT_EQ(r.lines, std::vector<std::string>{"S,KEYOK"});
}

class Level1Lines : public testing::Test {
protected:
    CMarketScanDoc doc;
    CLevel1Socket socket{&doc};
    void feed(const std::string& bytes) { socket.OnReceiveBytes(bytes.data(), bytes.size()); }
};

TEST_F(Level1Lines, AccountLineGivesTheFirstAndFourthFields)
{
    feed("S,CUST,a,b,c,d,e\n");
    EXPECT_EQ(socket.GetServiceType(), QStringLiteral("a"));
    EXPECT_EQ(socket.GetAccountField(), QStringLiteral("d"));
}

TEST_F(Level1Lines, ServerListLosesItsPrefixAndKeepsTwelveEntries)
{
    // Only ten entries are sent, with the second address at index 9; the list is filled up to
    // twelve with empty ones. The scan login address and port come from entry 9, split at the
    // blank.
    feed("S,IP,127.0.0.1 60020,,x,,,,,,,127.0.0.1 60029\n");
    ASSERT_EQ(doc.ServerList().size(), 12);
    EXPECT_EQ(doc.ServerList().first(), QStringLiteral("127.0.0.1 60020"));
    EXPECT_EQ(doc.ServerList().at(9), QStringLiteral("127.0.0.1 60029"));
    EXPECT_TRUE(doc.ServerList().at(11).isEmpty());
    EXPECT_TRUE(doc.GetScanLoginAddress());
    EXPECT_EQ(doc.ScanLoginAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(doc.ScanLoginPort(), 60029);
}

// The system lines are tested in order, each by its whole literal: "KEYOK"
// is no key prompt, and a prompt without its comma is nothing.
TEST_F(Level1Lines, SystemLinesInTheirOrder)
{
    // The spy must exist before the lines are fed, or it could miss the signal.
    QSignalSpy ready(&doc, &CMarketScanDoc::level1ConnectStatus);
    feed("S,KEY\nS,KEYO\nS,CUSTOMER,z,z,z,z\n");
    EXPECT_TRUE(socket.GetServiceType().isEmpty());
    feed("S,KEYOK\n");
    EXPECT_EQ(ready.count(), 0); // posted: after the receive
    EXPECT_TRUE(ready.wait(5000));
    // Lines that match nothing still count: three from the first feed plus S,KEYOK.
    EXPECT_EQ(socket.LineCount(), 4);
}

TEST_F(Level1Lines, NoOwnerPassesNothingOn)
{
    // Without an owner even the account line is neither stored nor counted.
    CLevel1Socket orphan(nullptr);
    const std::string bytes = "S,CUST,a,b,c,d\nS,KEYOK\n";
    orphan.OnReceiveBytes(bytes.data(), bytes.size());
    EXPECT_TRUE(orphan.GetServiceType().isEmpty());
    EXPECT_EQ(orphan.LineCount(), 0);
}

TEST_F(Level1Lines, UnsafeOrEmptySymbolsAreNotWatched)
{
    EXPECT_FALSE(socket.Watch(QString()));
    // Lines end at LF, so this symbol would turn one request into two, the second being "S,KEY,X".
    EXPECT_FALSE(socket.Watch(QStringLiteral("IBM\nS,KEY,X")));
    EXPECT_FALSE(socket.Unwatch(QStringLiteral("IBM")));  // not connected
}

TEST_F(Level1Lines, ScanResultsKeepOnlySafeSymbols)
{
    // The control byte drops its whole entry rather than being cut out of it, while the CR that
    // ends the line is stripped and GE is kept.
    EXPECT_TRUE(doc.OnScanResult("IBM,MSFT,BAD\x01SYM,GE\r"));
    EXPECT_EQ(doc.CurrentList(), QStringList({"IBM", "MSFT", "GE"}));
    EXPECT_FALSE(doc.OnScanResult(""));
    EXPECT_EQ(doc.ScanMessageCount(), 1);  // an empty line is no message
}

} // namespace
