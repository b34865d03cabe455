// Market names kept from line to line: they follow the resolver's names
// version, never mix two resolvers, and a parse shows new names as soon as
// the resolver says its names changed.
#include "datalayer/l1fieldtables.h"
#include "datalayer/l1lookupnames.h"
#include "datalayer/l1namecache.h"
#include "datalayer/quotefield.h"
#include "l1testlines.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace halv;

namespace {

// Names that a test changes, saying so or not; counts the questions.
class ChangingNames : public CL1NameResolver {
public:
    std::map<long, std::string> markets{{7, "NYSE"}, {8, "CHX"}};
    mutable int asked = 0;

    std::string_view ListedMarketName(long id) const override
    {
        ++asked;
        const auto it = markets.find(id);
        return it == markets.end() ? std::string_view() : std::string_view(it->second);
    }
    std::string_view SecurityTypeName(long) const override { return {}; }

    void Rename(long id, std::string name)
    {
        markets[id] = std::move(name);
        NamesChanged();
    }
};

std::string RegionsLine(const std::string& regions)
{
    return l1test::UpdateLine('Q', "IBM", {{"Available Regions", regions}, {"Bid Market Center", "7"}});
}

} // namespace

TEST(L1NameCache, AsksOncePerIdWhileTheNamesStay)
{
    ChangingNames names;
    CL1NameCache cache;
    EXPECT_EQ(cache.MarketName(&names, 7), "NYSE");
    EXPECT_EQ(cache.MarketName(&names, 7), "NYSE");
    EXPECT_EQ(cache.MarketName(&names, 9), "");
    EXPECT_EQ(cache.MarketName(&names, 9), "");
    EXPECT_EQ(names.asked, 2);
    EXPECT_EQ(cache.RegionNames(&names, "7-8"), "NYSE-CHX");
    EXPECT_EQ(cache.RegionNames(&names, "7-8"), "NYSE-CHX");
    EXPECT_EQ(names.asked, 3); // only 8 was new

    names.Rename(7, "NEW YORK");
    EXPECT_EQ(cache.MarketName(&names, 7), "NEW YORK");
    EXPECT_EQ(cache.RegionNames(&names, "7-8"), "NEW YORK-CHX");
}

TEST(L1NameCache, GivesWhatTheResolverGives)
{
    ChangingNames names;
    CL1NameCache cache;
    // Ids outside the kept range go to the resolver each time.
    names.markets[300] = "WIDE";
    EXPECT_EQ(cache.MarketName(&names, 300), "WIDE");
    EXPECT_EQ(cache.MarketName(&names, -1), "");
    EXPECT_EQ(cache.MarketName(nullptr, 7), "");
    for (const auto& [ids, joined] : std::map<std::string, std::string>{
             {"7-8", "NYSE-CHX"}, {"-7--8-", "NYSE-CHX"}, {"7-99-8", "NYSE--CHX"}, {"99-7", "NYSE"}, {"", ""}}) {
        SCOPED_TRACE(ids);
        EXPECT_EQ(cache.RegionNames(&names, ids), joined);
        EXPECT_EQ(cache.RegionNames(nullptr, ids), "");
    }
}

TEST(L1NameCache, NeverTakesOneResolversNamesForAnothers)
{
    CL1NameCache cache;
    auto first = std::make_unique<ChangingNames>();
    EXPECT_EQ(cache.MarketName(first.get(), 7), "NYSE");
    const uint64_t version = first->NamesVersion();
    first.reset();
    // Made where the first one was, very likely: its names are its own.
    auto second = std::make_unique<ChangingNames>();
    second->markets[7] = "SECOND";
    EXPECT_NE(second->NamesVersion(), version);
    EXPECT_EQ(cache.MarketName(second.get(), 7), "SECOND");
    const ChangingNames copy(*second);
    EXPECT_NE(copy.NamesVersion(), second->NamesVersion());
}

TEST(L1NameCache, LookupNamesChangeTheirVersionOnRetry)
{
    const CL1LookupNames names;
    const uint64_t before = names.NamesVersion();
    names.Retry();
    EXPECT_NE(names.NamesVersion(), before);
}

TEST(L1NameCache, AParseShowsNewNamesOnceTheResolverSaysSo)
{
    ChangingNames names;
    sQuoteRec q;
    ParseFields(RegionsLine("7-8"), L1UpdateTable(), q, &names);
    EXPECT_EQ(q.regionNames.value, "NYSE-CHX");
    EXPECT_EQ(q.bidMarketCenterName.value, "NYSE");
    names.Rename(8, "CHICAGO");
    names.Rename(7, "NY");
    ParseFields(RegionsLine("7-8"), L1UpdateTable(), q, &names);
    EXPECT_EQ(q.regionNames.value, "NY-CHICAGO");
    EXPECT_EQ(q.bidMarketCenterName.value, "NY");
    EXPECT_EQ(q.regionNames.state, kQuoteFlat);
}
