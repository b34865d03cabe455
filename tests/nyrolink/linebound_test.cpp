// Every line nyrolink sends on its data ports fits the bound its clients
// keep, whatever a client asks: over real TCP, every answer arrives, split
// where one line would not hold it.
#include "support/feedclient.h"
#include "support/testfeed.h"

#include "feedwire/suiteconstants.h"
#include "support/testenv.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

bool StartsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// The symbols of an "r99,A\x05B..." list.
void Listed(const std::string& line, std::set<std::string>& into)
{
    size_t start = 4;
    while (start <= line.size()) {
        const size_t end = std::min(line.find('\x05', start), line.size());
        into.insert(line.substr(start, end - start));
        start = end + 1;
    }
}

class NyrolinkLineBound : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        ASSERT_TRUE(c.connectTo(feed.level1));
    }
    halvtest::TestFeed feed; // a manual clock
    FeedClient c;
};

} // namespace

TEST_F(NyrolinkLineBound, ThreeThousandUnknownSymbolsWatchedInOneBurst)
{
    std::string burst = "S,SET CLIENT NAME,HalvNyro Ticker\nS,KEY,H\n";
    std::set<std::string> asked;
    for (int i = 0; i < 3000; ++i) {
        const std::string symbol = "NOSUCHSYMBOL" + std::to_string(10000 + i);
        asked.insert(symbol);
        burst += 'w' + symbol + '\n';
    }
    c.send(burst);
    std::set<std::string> notFound, listed;
    size_t seen = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            c.pump();
            for (; seen < c.lines.size(); ++seen) {
                const std::string& line = c.lines[seen];
                if (StartsWith(line, "n,"))
                    notFound.insert(line.substr(2));
                else if (StartsWith(line, "r99,"))
                    Listed(line, listed);
            }
            return notFound.size() == asked.size() && listed.size() == asked.size();
        },
        halvtest::kWaitLimitMs))
        << notFound.size() << " not-found lines, " << listed.size() << " symbols listed";
    EXPECT_EQ(notFound, asked);
    EXPECT_EQ(listed, asked);
    size_t longest = 0;
    for (const std::string& line : c.lines)
        longest = std::max(longest, line.size());
    EXPECT_LE(longest, size_t(halv::kMaxFeedLineBytes));
}

// A field selection as long as a line may be, of names the feed does not
// know: the answer naming the fields is longer than the question, and still
// fits.
TEST_F(NyrolinkLineBound, TheLongestFieldSelectionIsAnsweredWithinTheBound)
{
    std::string select = "S,SELECT UPDATE FIELDS";
    for (int i = 0; select.size() < size_t(halv::kMaxFeedLineBytes); ++i)
        select += ",Unknown" + std::to_string(i) + std::string(400, 'x');
    select.resize(size_t(halv::kMaxFeedLineBytes));
    c.send("S,KEY,H\n" + select + "\nwIBM\n");
    const int names = c.waitForPrefix("S,CURRENT UPDATE FIELDNAMES,Symbol,Unknown0");
    ASSERT_GE(names, 0);
    const std::string& line = c.lines[size_t(names)];
    EXPECT_LE(line.size(), size_t(halv::kMaxFeedLineBytes));
    const int quote = c.waitForPrefix("P,IBM,");
    ASSERT_GE(quote, 0);
    EXPECT_LE(c.lines[size_t(quote)].size(), size_t(halv::kMaxFeedLineBytes));
}
