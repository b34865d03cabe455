// A past day the feed served, made again from its note: the taken its note
// takes, and a day given back made again as it was.
#include "nyrolink/sendbudget.h"
#include "nyrolink/servedday.h"
#include "nyrolink/sessionclock.h"
#include "nyrolink/tickhistory.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace {

constexpr int64_t kSecondUs = 1000000;

bool weekday(int64_t day)
{
    const int w = nyro::SessionClock::weekday(day);
    return w != 0 && w != 6;
}

using Trade = std::tuple<int64_t, int64_t, double, int, char>; // tick id, time, price, size, basis

std::vector<Trade> tradesOf(const nyro::TickHistory* h)
{
    std::vector<Trade> out;
    for (size_t i = 0; h && i < h->size(); ++i)
        out.emplace_back((*h)[i].tickId, (*h)[i].timeUs, (*h)[i].last, (*h)[i].size, (*h)[i].basis);
    return out;
}

} // namespace

// Weekdays in a row take every slot once before one comes round again, across
// weekends, a year's end and days before 1970: two days kept never share one.
TEST(ServedDay, WeekdaysInARowTakeEverySlotInTurn)
{
    for (const int64_t first : {nyro::SessionClock::daysFromCivil(2026, 12, 10),
                                nyro::SessionClock::daysFromCivil(2026, 12, 28), int64_t(-30)}) {
        SCOPED_TRACE(first);
        std::vector<int> taken;
        for (int64_t day = first; int(taken.size()) < 2 * nyro::ServedDay::kDaysKept; ++day)
            if (weekday(day))
                taken.push_back(nyro::ServedDay::slotOf(day));
        const std::set<int> once(taken.begin(), taken.begin() + nyro::ServedDay::kDaysKept);
        EXPECT_EQ(int(once.size()), nyro::ServedDay::kDaysKept);
        EXPECT_EQ(*once.begin(), 1);
        EXPECT_EQ(*once.rbegin(), nyro::ServedDay::kDaysKept);
        for (size_t i = nyro::ServedDay::kDaysKept; i < taken.size(); ++i)
            EXPECT_EQ(taken[i], taken[i - nyro::ServedDay::kDaysKept]) << "weekday " << i;
    }
    EXPECT_NE(nyro::ServedDay::sessionValue(1), nyro::ServedDay::sessionValue(2));
    EXPECT_NE(nyro::ServedDay::sessionValue(1), nyro::ServedDay::streamedValue(1));
}

// A day given back (its trades no longer counted) and asked again is made
// as it was: the same trades under the same tick ids.
TEST(ServedDay, ADayGivenBackIsMadeAgainAsItWas)
{
    nyro::ServedDay::Note note;
    note.run.valid = true;
    note.run.real = true;
    note.run.sessionDay = nyro::SessionClock::daysFromCivil(2026, 12, 10);
    note.run.fromUs = (15 * 3600 + 50 * 60) * kSecondUs;
    note.run.seed = 1;
    note.run.seedKnown = true;
    note.run.paces = {{note.run.fromUs, 200}};
    note.starts = {{"IBM", note.run.fromUs + 5 * kSecondUs}};
    const auto budget = std::make_shared<nyro::SendBudget>(size_t(160) << 20);
    nyro::ServedDay day(note, 0, 200, size_t(128) << 20, budget);

    const std::vector<Trade> first = tradesOf(day.trades("IBM"));
    ASSERT_GT(first.size(), 100u);
    EXPECT_GT(budget->kept(), 0u);
    day.release();
    EXPECT_EQ(budget->kept(), 0u);
    EXPECT_EQ(tradesOf(day.trades("IBM")), first);
    EXPECT_EQ(day.trades("NO SUCH"), nullptr);
}
