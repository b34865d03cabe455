// The depth documents' watches, counted on a fake pair of stores.
#include "controls/depth/engine/depthstores.h"
#include "controls/depth/window/l1doc.h"
#include "controls/depth/window/l2doc.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace halv;
using namespace halv::depth;

namespace {

class FakeStores : public CDepthStores {
public:
    std::vector<std::string> calls;
    void SetTradeCapacity(int capacity) override { calls.push_back("capacity " + std::to_string(capacity)); }
    bool WatchLevel1(std::string_view s, Hwnd) override
    {
        calls.push_back("w1 " + std::string(s));
        return true;
    }
    void UnwatchLevel1(std::string_view s, Hwnd) override { calls.push_back("u1 " + std::string(s)); }
    void SetClientNames(std::string_view name) override { calls.push_back("name " + std::string(name)); }
    void WatchLevel2(std::string_view s, Hwnd, bool spread) override
    {
        calls.push_back("w2 " + std::string(s) + (spread ? " spread" : ""));
    }
    void UnwatchLevel2(std::string_view s, Hwnd) override { calls.push_back("u2 " + std::string(s)); }
};

using Calls = std::vector<std::string>;

} // namespace

TEST(DepthDocs, Level1WatchesEachSymbolOnce)
{
    FakeStores stores;
    const Hwnd w = Hwnd(7);
    {
        CL1Doc doc(stores);
        doc.SetSymbol("IBM", w);
        doc.SetSymbol("IBM", w); // shown again: no second watch to leak
        doc.SetSymbol("MSFT", w);
        EXPECT_EQ(stores.calls, (Calls{"capacity 10000", "w1 IBM", "name NYRO MARKET DEPTH OCX", "capacity 10000",
                                       "capacity 10000", "w1 MSFT", "u1 IBM"}));
        EXPECT_EQ(doc.GetSymbol(), QStringLiteral("MSFT"));
        stores.calls.clear();
    }
    EXPECT_EQ(stores.calls, (Calls{"u1 MSFT"})); // the last one ends with the document

    // Every document names the links with its first symbol.
    CL1Doc second(stores);
    stores.calls.clear();
    second.SetSymbol("AAPL", w);
    EXPECT_EQ(stores.calls, (Calls{"capacity 10000", "w1 AAPL", "name NYRO MARKET DEPTH OCX"}));
}

TEST(DepthDocs, Level2MovesTheWatch)
{
    FakeStores stores;
    const Hwnd w = Hwnd(9);
    {
        CL2Doc doc(stores);
        doc.SetSymbol("", w, false); // nothing to watch yet
        doc.SetSymbol("IBM", w, false);
        doc.SetSymbol("IBM", w, false);
        doc.SetSymbol("", w, false); // a new symbol's fundamentals are not in yet
        doc.SetSymbol("ESH5-M5", w, true);
        EXPECT_EQ(stores.calls, (Calls{"w2 IBM", "u2 IBM", "w2 ESH5-M5 spread"}));
        stores.calls.clear();
    }
    EXPECT_EQ(stores.calls, (Calls{"u2 ESH5-M5"}));
}
