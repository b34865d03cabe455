// What our clients ask of nyrolink, taken whole and answered within the
// bounds they keep, against the program over real TCP: field selections too
// wide for one line, and a clock that moves for a depth window alone at full
// speed.
#include "support/feedclient.h"
#include "support/testfeed.h"

#include "feedwire/suiteconstants.h"
#include "support/testenv.h"

#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

bool StartsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

class ClientAsks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(feed.start()) << feed.why().toStdString(); }
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "0"}};
};

} // namespace

// A selection whose every field at its widest would pass the line bound is
// cut, and the client hears it in a line it passes over; a selection that
// fits is taken whole without one.
TEST_F(ClientAsks, AFieldSelectionIsCutToTheLineBound)
{
    FeedClient c;
    ASSERT_TRUE(c.connectTo(feed.level1));
    const std::string option = "IBM240119C120"; // 13 characters
    std::string select = "S,SELECT UPDATE FIELDS,Symbol";
    for (int i = 0; i < 300; ++i)
        select += ",Last Time";
    c.send("S,KEY,H\n" + select + "\nw" + option + "\n");
    const int names = c.waitForPrefix("S,CURRENT UPDATE FIELDNAMES,Symbol,Last Time,");
    ASSERT_GE(names, 0);
    const size_t kept = splitFields(c.lines[size_t(names)]).size() - 2;
    EXPECT_LT(kept, 301u);
    EXPECT_EQ(c.waitForPrefix("S,UPDATE FIELDS CUT,"), names + 1);
    EXPECT_EQ(c.lines[size_t(names) + 1], "S,UPDATE FIELDS CUT," + std::to_string(kept) + ",301");
    ASSERT_GE(c.waitForPrefix("P," + option + ","), 0);
    c.send("X,STEP,30\n");
    ASSERT_GE(c.waitForPrefix("X,STEPPED,30,", 20000), 0);
    size_t quotes = 0;
    for (const std::string& line : c.lines) {
        EXPECT_LE(line.size(), size_t(halv::kMaxFeedLineBytes)) << line.substr(0, 40);
        if (StartsWith(line, "P," + option + ",") || StartsWith(line, "Q," + option + ",")) {
            ++quotes;
            EXPECT_EQ(splitFields(line).size(), kept + 2) << line.substr(0, 40);
        }
    }
    EXPECT_GE(quotes, 1u);

    // A selection that fits comes without a cut line.
    const std::string fits = "Symbol,Last,Last Time,No Such Field";
    c.scanned = c.lines.size();
    c.send("S,SELECT UPDATE FIELDS," + fits + "\nwMSFT\n");
    const int whole = c.waitForLine("S,CURRENT UPDATE FIELDNAMES," + fits);
    ASSERT_GE(whole, 0);
    const int quote = c.waitForPrefix("P,MSFT,");
    ASSERT_GE(quote, 0);
    for (int i = whole; i < quote; ++i)
        EXPECT_FALSE(StartsWith(c.lines[size_t(i)], "S,UPDATE FIELDS CUT")) << c.lines[size_t(i)];
}

// At full speed with a depth window the only client, the session's time
// and the book go on.
TEST(ClientAsksFullSpeed, ALevelTwoClientAloneSeesTheClockAndTheBookMove)
{
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process,
                            {"--rate", "0", "--news-interval", "0", "--start", "2024-01-05 10:00:00"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    FeedClient depth;
    ASSERT_TRUE(depth.connectTo(feed.level2));
    depth.send("S,SET CLIENT NAME,HalvNyro Depth\nwIBM\n");
    // At full speed the book lines come in floods: each is looked at once and
    // only what the test needs is kept.
    bool whole = false;
    size_t changes = 0;
    std::set<std::string> times;
    std::string pending;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        pending += depth.socket.readAll().toStdString();
        size_t start = 0;
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string_view line(pending.data() + start, end - start);
            if (line.substr(0, 6) == "Z,IBM,")
                whole = true;
            else if (whole && line.substr(0, 6) == "2,IBM,")
                ++changes;
            else if (line.substr(0, 2) == "T,")
                times.emplace(line);
        }
        pending.erase(0, start);
        return whole && changes > 0 && times.size() >= 2;
    }, halvtest::kWaitLimitMs)) << (whole ? "" : "no book; ") << changes << " book changes; the clock said "
               << (times.empty() ? std::string("nothing") : *times.begin());
}
