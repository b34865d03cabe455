/*
 * Checks the symbol search both as a direct call that turns one request line into a complete
 * answer and as a request sent over TCP to the lookup port. The direct tests share one universe
 * and pass result answers through a parser that checks the framing before they look at symbols,
 * names, markets and types. Refusals are compared as whole strings, because an error line doesn't
 * have the four fields that parser expects.
 */
#include "support/feedclient.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/lookuptables.h"
#include "nyrolink/symbolfinder.h"
#include "nyrolink/universe.h"

#include <gtest/gtest.h>

using namespace nyro;

namespace {

struct Row {
    std::string symbol, name;
    int market = -1, type = -1;
};

// The result lines of one answer; its last line must be the end.
std::vector<Row> rows(const std::string& answer)
{
    std::vector<Row> out;
    std::vector<std::string> lines;
    size_t pos = 0;
    // Each pass steps over one CR LF, so at the end pos stands just behind the last one. Text left
    // without a line end makes pos smaller than the answer's size.
    for (size_t lf; (lf = answer.find("\r\n", pos)) != std::string::npos; pos = lf + 2)
        lines.push_back(answer.substr(pos, lf - pos));
    EXPECT_EQ(pos, answer.size()) << "every line ends with CR LF";
    EXPECT_FALSE(lines.empty());
    if (lines.empty() || lines.back() != "!ENDMSG!,")
        return out;
    lines.pop_back();
    for (const std::string& l : lines) {
        const auto f = splitFields(l);
        EXPECT_EQ(f.size(), 4u) << l;
        // The answer puts the name last and Row puts it second: "MSFT,5,1,MICROSOFT CORP" becomes
        // MSFT, MICROSOFT CORP, 5, 1.
        if (f.size() == 4)
            out.push_back({f[0], f[3], std::stoi(f[1]), std::stoi(f[2])});
    }
    return out;
}

bool hasSymbol(const std::vector<Row>& r, const std::string& symbol)
{
    return std::any_of(r.begin(), r.end(), [&](const Row& x) { return x.symbol == symbol; });
}

const Universe& universe()
{
    // Built on first use and then shared, with a fixed day so that the contents don't depend on
    // when the tests run.
    static const Universe u(SessionClock::daysFromCivil(2024, 1, 5));
    return u;
}

} // namespace

TEST(SymbolFinder, SymbolPrefixOrNameSubstringIgnoringCase)
{
    auto r = rows(SymbolFinder::answer(universe(), "SSS,s,,,msf"));
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.front().symbol, "MSFT");
    EXPECT_EQ(r.front().name, "MICROSOFT CORP");
    EXPECT_EQ(r.front().market, market::NASDAQ);
    EXPECT_EQ(r.front().type, sectype::EQUITY);
    for (const Row& x : r)
        EXPECT_EQ(x.symbol.rfind("MSF", 0), 0u) << x.symbol;
    EXPECT_TRUE(std::is_sorted(r.begin(), r.end(),
                               [](const Row& a, const Row& b) { return a.symbol < b.symbol; }));

    r = rows(SymbolFinder::answer(universe(), "SSS,d,,,business mach"));
    EXPECT_TRUE(hasSymbol(r, "IBM"));
    EXPECT_FALSE(hasSymbol(r, "MSFT"));
    for (const Row& x : r)
        EXPECT_NE(x.name.find("BUSINESS MACH"), std::string::npos) << x.name;

    // An empty text finds nothing rather than everything.
    EXPECT_TRUE(rows(SymbolFinder::answer(universe(), "SSS,d,,,")).empty());
    EXPECT_TRUE(rows(SymbolFinder::answer(universe(), "SSS,s,,,NO SUCH THING")).empty());
}

TEST(SymbolFinder, FiltersByListedMarketOrSecurityType)
{
    // The fields after SSS are the searched field (s symbol, d name), the filter kind (e market, t
    // type), its codes parted by spaces, and the text. Code 7 is NYSE and 5 is NASDAQ, so "5 7"
    // lets both IBM and MSFT through.
    auto r = rows(SymbolFinder::answer(universe(), "SSS,d,e,7,CORP"));
    EXPECT_TRUE(hasSymbol(r, "IBM"));
    EXPECT_FALSE(hasSymbol(r, "MSFT"));
    for (const Row& x : r)
        EXPECT_EQ(x.market, market::NYSE) << x.symbol;

    r = rows(SymbolFinder::answer(universe(), "SSS,d,e,5 7,CORP"));
    EXPECT_TRUE(hasSymbol(r, "IBM"));
    EXPECT_TRUE(hasSymbol(r, "MSFT"));

    r = rows(SymbolFinder::answer(universe(), "SSS,s,t,1,IBM"));
    EXPECT_TRUE(hasSymbol(r, "IBM"));
    for (const Row& x : r)
        EXPECT_EQ(x.type, sectype::EQUITY) << x.symbol;
    const auto all = rows(SymbolFinder::answer(universe(), "SSS,s,,,IBM"));
    EXPECT_GT(all.size(), r.size()) << "the options of IBM are left out by the type filter";

    // A kind without codes, as a client may send it, limits nothing.
    EXPECT_EQ(rows(SymbolFinder::answer(universe(), "SSS,s,e,,IBM")).size(), all.size());
}

TEST(SymbolFinder, AnswersAreCappedAndBadRequestsRefused)
{
    // Equality holds only while at least kMaxResults names contain an A; a much smaller universe
    // would fail here without any change to the cap.
    EXPECT_EQ(rows(SymbolFinder::answer(universe(), "SSS,d,,,A")).size(), SymbolFinder::kMaxResults);
    EXPECT_EQ(SymbolFinder::answer(universe(), "SSS,x,,,IBM"), "E,Unknown search field,\r\n!ENDMSG!,\r\n");
    EXPECT_EQ(SymbolFinder::answer(universe(), "SSS,s,e,4;5,IBM"),
              "E,Invalid filter codes,\r\n!ENDMSG!,\r\n");
    EXPECT_EQ(SymbolFinder::answer(universe(), "SSS,s"), "E,Incomplete search request,\r\n!ENDMSG!,\r\n");
}

TEST(SymbolFinder, LookupPortAnswersTheSearch)
{
    halvtest::TestFeed feed;
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();

    FeedClient client;
    ASSERT_TRUE(client.connectTo(feed.lookup));
    client.send("SSS,s,e,5,MSF\r\n");
    // The client parts lines at LF and keeps the CR, so both comparisons include it.
    ASSERT_GE(client.waitForLine("!ENDMSG!,\r"), 0);
    EXPECT_TRUE(client.has([](const std::string& l) { return l == "MSFT,5,1,MICROSOFT CORP\r"; }));
}
