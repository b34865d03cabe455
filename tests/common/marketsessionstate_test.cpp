// Whether the feed's market is open, as every live window shows it.
#include "common/marketsessionstate.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <optional>

using namespace halv;
using State = MarketSessionState::State;

namespace {

// One row of the table. An empty `open` means the line yields no time at all, which is a different
// answer from false, a readable time outside the exchange hours.
struct TimeLine {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores
    // and must be unique in the table.
    const char* name;
    const char* line;
    std::optional<bool> open;
};

class MarketFeedTime : public ::testing::TestWithParam<TimeLine> {};

TEST_P(MarketFeedTime, ReadsTheExchangeHoursOfTheLine)
{
    // Both sides are optionals, so an unreadable line that came back as false would fail here
    // rather than pass as closed.
    EXPECT_EQ(MarketSessionState::OpenAtFeedTime(GetParam().line), GetParam().open);
}

// 2024-01-05 is a Friday.
INSTANTIATE_TEST_SUITE_P(
    Lines, MarketFeedTime,
    ::testing::Values(TimeLine{"BeforeTheOpen", "T,20240105 09:29:59", false},
                      TimeLine{"AtTheOpen", "T,20240105 09:30:00", true},
                      TimeLine{"LastSecond", "T,20240105 15:59:59", true},
                      TimeLine{"AtTheClose", "T,20240105 16:00:00", false},
                      TimeLine{"Evening", "T,20240105 20:00:00", false},
                      TimeLine{"Saturday", "T,20240106 11:00:00", false},
                      TimeLine{"Sunday", "T,20240107 11:00:00", false},
                      TimeLine{"Monday", "T,20240108 11:00:00", true},
                      TimeLine{"WithFraction", "T,20240105 10:00:00.250000", true},
                      TimeLine{"NoSuchDay", "T,20240230 11:00:00", std::nullopt},
                      TimeLine{"HourPastTheDay", "T,20240105 24:00:00", std::nullopt},
                      TimeLine{"NotDigits", "T,2024O105 11:00:00", std::nullopt},
                      TimeLine{"Short", "T,20240105 11:00", std::nullopt},
                      TimeLine{"OtherKind", "Q,20240105 11:00:00", std::nullopt},
                      TimeLine{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarketSessionState, KnowsNothingUntilTheFeedSaysAndTellsEachChangeOnce)
{
    MarketSessionState market;
    QSignalSpy spy(&market, &MarketSessionState::changed);
    EXPECT_EQ(market.state(), State::Unknown);
    // Unknown must not count as closed: before the first report, neither answer is known.
    EXPECT_FALSE(market.IsClosed());

    // The same line twice gives one signal, because only the step from Unknown to Open is a
    // change.
    market.ReportFeedTime("T,20240105 15:59:59");
    market.ReportFeedTime("T,20240105 15:59:59");
    EXPECT_EQ(market.state(), State::Open);
    market.ReportFeedTime("T,20240105 16:00:00");
    EXPECT_TRUE(market.IsClosed());
    market.ReportFeedTime("garbage"); // keeps what was known
    EXPECT_TRUE(market.IsClosed());
    market.SetOpen(true);
    market.SetUnknown();
    // Open, Closed, Open, Unknown make four; the repeated line and the garbage add none. It has to
    // be an ASSERT, since the reads below index up to 3.
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(1).at(0).value<State>(), State::Closed);
    EXPECT_EQ(spy.at(3).at(0).value<State>(), State::Unknown);
    EXPECT_FALSE(MarketSessionState::ClosedText().isEmpty());
}

} // namespace
