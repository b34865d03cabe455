// The shared link's watch bookkeeping and line routing against a socket that
// records each send instead of sending it.
#include "controls/snapquote/nyflevel1socket.h"
#include "controls/snapquote/snapquotefieldtable.h"
#include "controls/snapquote/snapquotewatcher.h"

#include <gtest/gtest.h>

using namespace halv::snapquote;

namespace {

// Checks which commands the link sends and which windows hear each line. The overrides record
// sends and count connects, while the tests call OnConnect and OnMessage themselves in place of
// the network. A test connects first, then gives windows their symbols, and often clears the
// recorded sends between steps so that a comparison covers one step alone.
class RecordingLink : public CNYFLevel1Socket {
public:
    // One entry for each SendCommand call, so commands joined in one send show as one string and
    // separate sends as several.
    std::vector<std::string> sends;
    int connects = 0;

protected:
    void SendCommand(const std::string& text) override { sends.push_back(text); }
    void StartConnect() override { ++connects; }
};

struct FakeWindow : CSnapQuoteWatcher {
    std::vector<QString> lines, invalid, remaps;
    void OnFeedLine(const QString& line) override { lines.push_back(line); }
    void MarkInvalid(const QString& symbol) override { invalid.push_back(symbol); }
    void RemapFieldPositions(const QString& names) override { remaps.push_back(names); }
};

// Built from the same field table as the link's own command, so a change of fields does not break
// the expected text.
const std::string kSelect = "S,SELECT UPDATE FIELDS," + std::string(SnapQuoteUpdateFields()) + "\n";

class WatchMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.ConnectLevel1();
        link.OnConnect(0);
        // With no symbol watched yet, connecting sends the greeting alone.
        ASSERT_EQ(link.sends, std::vector<std::string>{CNYFLevel1Socket::kHello});
        link.sends.clear();
    }
    RecordingLink link;
    FakeWindow a, b;
};

// The second window on IBM sends its own wIBM, but without the selection. When b then moves to
// MSFT no rIBM goes out, because a still watches IBM. Only a, whose symbol brought the selection,
// is told to remap.
TEST_F(WatchMap, SelectionOnlyWithTheFirstSymbolOfTheProcess)
{
    link.ChangeWatchedSymbol(&a, "IBM");
    link.ChangeWatchedSymbol(&b, "IBM");
    link.ChangeWatchedSymbol(&b, "MSFT");
    const std::vector<std::string> expected = {kSelect + "wIBM\n", "wIBM\n", "wMSFT\n"};
    EXPECT_EQ(link.sends, expected);
    EXPECT_EQ(a.remaps.size(), 1u);
    EXPECT_TRUE(b.remaps.empty());
}

TEST_F(WatchMap, LastWatcherUnwatchesAloneBeforeTheNewWatch)
{
    link.ChangeWatchedSymbol(&a, "IBM");
    link.sends.clear();
    link.ChangeWatchedSymbol(&a, "MSFT");
    EXPECT_EQ(link.sends, (std::vector<std::string>{"rIBM\n", "wMSFT\n"}));
    link.sends.clear();
    // Every window emptied: the next symbol selects again.
    link.ChangeWatchedSymbol(&a, "");
    // Emptying the only window sent rMSFT and left no symbol watched, so DELL counts as a first
    // symbol and the field selection goes out again, in the same send as its watch.
    link.ChangeWatchedSymbol(&a, "DELL");
    EXPECT_EQ(link.sends, (std::vector<std::string>{"rMSFT\n", kSelect + "wDELL\n"}));
}

TEST_F(WatchMap, SharedSymbolUnwatchedOnceWithItsLastWindow)
{
    link.ChangeWatchedSymbol(&a, "IBM");
    link.ChangeWatchedSymbol(&b, "IBM");
    link.sends.clear();
    // b still holds IBM, so nothing is sent until it leaves too.
    link.RemoveWindow(&a);
    EXPECT_TRUE(link.sends.empty());
    link.RemoveWindow(&b);
    EXPECT_EQ(link.sends, std::vector<std::string>{"rIBM\n"});
    EXPECT_TRUE(link.SnapQuoteSymbolMap().empty());
}

TEST_F(WatchMap, UnsafeSymbolsNeverReachACommand)
{
    // A line break would end the command early, turning the first symbol into wIBM and rMSFT, and
    // a comma separates fields. Such symbols are refused before they enter the map.
    for (const char* bad : {"IBM\nrMSFT", "A,B", "X\r"})
        link.ChangeWatchedSymbol(&a, bad);
    EXPECT_TRUE(link.sends.empty());
    EXPECT_TRUE(link.SnapQuoteSymbolMap().empty());
}

TEST_F(WatchMap, LinesReachOnlyTheirSymbolsWindows)
{
    link.ChangeWatchedSymbol(&a, "IBM");
    link.ChangeWatchedSymbol(&b, "MSFT");
    // Q and F lines go to the windows of their symbol, and n marks the symbol invalid there. DELL
    // has no window, and the T line, the one with a leading \x90 byte and the empty one reach
    // nobody. The field names line goes to both windows, whatever their symbols.
    const char* lines[] = {"Q,IBM,1,2", "F,MSFT,x", "n,IBM", "Q,DELL,1", "T,IBM,1", "\x90Q,IBM,1", "", "Q,IBM",
                           "S,CURRENT UPDATE FIELDNAMES,Symbol,Bid", "S,KEYOK"};
    for (const char* line : lines)
        link.OnMessage(line);
    // A line without a comma after its symbol still reaches the symbol's
    // windows, whose formatting ignores it.
    EXPECT_EQ(a.lines, (std::vector<QString>{"Q,IBM,1,2", "Q,IBM"}));
    EXPECT_EQ(b.lines, (std::vector<QString>{"F,MSFT,x"}));
    EXPECT_EQ(a.invalid, std::vector<QString>{"IBM"});
    EXPECT_EQ(link.CurrentFieldNames(), "Symbol,Bid");
    // The selection had already remapped a once, so the last entry is compared and not the whole
    // list.
    EXPECT_EQ(a.remaps.back(), "Symbol,Bid");
    EXPECT_EQ(b.remaps.back(), "Symbol,Bid");
}

TEST(WatchMapBeforeConnect, SymbolsSetEarlyAreWatchedOnConnect)
{
    RecordingLink link;
    FakeWindow a, b;
    link.ConnectLevel1();
    // A second call while the first connect is still pending must not start another.
    link.ConnectLevel1();
    EXPECT_EQ(link.connects, 1);
    link.ChangeWatchedSymbol(&a, "IBM");
    link.ChangeWatchedSymbol(&b, "MSFT");
    EXPECT_TRUE(link.sends.empty());
    link.OnConnect(0);
    // The greeting goes alone, then one send carries a single selection followed by both watches.
    const std::vector<std::string> expected = {CNYFLevel1Socket::kHello, kSelect + "wIBM\nwMSFT\n"};
    EXPECT_EQ(link.sends, expected);
    EXPECT_EQ(a.remaps.size(), 1u);
    EXPECT_EQ(b.remaps.size(), 1u);
}

TEST(WatchMapBeforeConnect, FailedConnectTriesAgainWithTheNextWindow)
{
    RecordingLink link;
    link.ConnectLevel1();
    // A nonzero code means the connect failed; it also ends the pending state, so the next
    // ConnectLevel1 starts a second attempt.
    link.OnConnect(10061);
    EXPECT_FALSE(link.IsLinkConnected());
    link.ConnectLevel1();
    EXPECT_EQ(link.connects, 2);
}

} // namespace
