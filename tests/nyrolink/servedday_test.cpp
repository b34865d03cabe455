// A past day the feed served, made again from its note: the slot its note
// takes, a day given back made again as it was, and the days kept as far
// back as the history reaches, whichever layout noted them.
#include "servednotes.h"
#include "support/feedruntest.h"

#include "nyrolink/feedoptions.h"
#include "nyrolink/sendbudget.h"
#include "nyrolink/servedday.h"
#include "nyrolink/serveddays.h"
#include "nyrolink/sessionclock.h"
#include "nyrolink/tickhistory.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

namespace {

using namespace servedtest;

using Trade = std::tuple<int64_t, int64_t, double, int, char>; // tick id, time, price, size, basis

std::vector<Trade> tradesOf(const nyro::TickHistory* h)
{
    std::vector<Trade> out;
    for (size_t i = 0; h && i < h->size(); ++i)
        out.emplace_back((*h)[i].tickId, (*h)[i].timeUs, (*h)[i].last, (*h)[i].size, (*h)[i].basis);
    return out;
}

} // namespace

// Every day as far back as the longest tick span reaches takes a slot of
// its own, which gives its day back and is none of the earlier layout's,
// across year ends and days before 1970.
TEST(ServedDay, EveryDayInTheLongestReachHasASlotOfItsOwn)
{
    for (const int64_t today : {nyro::SessionClock::daysFromCivil(2026, 12, 14),
                                nyro::SessionClock::daysFromCivil(2028, 3, 1), int64_t(30)}) {
        SCOPED_TRACE(today);
        std::set<int> taken;
        for (int64_t day = today - nyro::FeedOptions::kMaxTickDays; day < today; ++day) {
            const int slot = nyro::ServedDay::slotOf(day);
            ASSERT_TRUE(taken.insert(slot).second) << "day " << day << " shares slot " << slot;
            EXPECT_GT(slot, nyro::ServedDays::kOldSlots);
            EXPECT_EQ(nyro::ServedDay::dayOfSlot(slot), day) << slot;
        }
    }
    for (const int notADate : {1, nyro::ServedDays::kOldSlots, 20260231, 20261301, 20261200})
        EXPECT_EQ(nyro::ServedDay::dayOfSlot(notADate), std::nullopt) << notADate;
    EXPECT_EQ(nyro::ServedDay::slotOf(nyro::SessionClock::daysFromCivil(2026, 12, 11)), 20261211);
    EXPECT_NE(nyro::ServedDay::sessionValue(1), nyro::ServedDay::sessionValue(2));
    EXPECT_NE(nyro::ServedDay::sessionValue(1), nyro::ServedDay::streamedValue(1));
}

// A day given back (its trades no longer counted) and asked again is made
// as it was: the same trades under the same tick ids.
TEST(ServedDay, ADayGivenBackIsMadeAgainAsItWas)
{
    const nyro::ServedDay::Note note = noteOf(nyro::SessionClock::daysFromCivil(2026, 12, 10));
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

namespace {

nyro::ServedDays::Making making()
{
    return {1, 0, 200, size_t(128) << 20, std::make_shared<nyro::SendBudget>(size_t(160) << 20)};
}

// IBM's trades of a day made of the note noteOf gives.
std::vector<Trade> madeTrades(int64_t day)
{
    const nyro::ServedDays::Making m = making();
    nyro::ServedDay made(noteOf(day), m.minSymbols, m.rate, m.historyBytes, m.budget);
    return tradesOf(made.trades("IBM"));
}

class ServedDays : public halvtest::FeedRunTest {};

} // namespace

// Days kept by an earlier version (a weekday's number modulo 40, and the
// one pair with no number) and by a run with a longer tick span (under
// their dates) are all found as far back as the span read reaches, each in
// its date's slot; those before it go. A start with the shorter span after
// the longer one loses none of its days either.
TEST_F(ServedDays, ReadsEveryDayInReachWhicheverLayoutKeptIt)
{
    const int64_t today = nyro::SessionClock::daysFromCivil(2026, 12, 14);
    const std::vector<int64_t> back = weekdaysBefore(today, 100);
    const int64_t minuteReach = back[39];   // 40 trading days
    const int64_t tickReach = today - 119;  // --tick-days 120
    ASSERT_LT(tickReach, back[59]);
    ASSERT_GT(tickReach, back[99]);
    const int64_t otherMarket = back[50];
    const auto seed = [&] {
        forgetRuns();
        for (int i = 1; i < nyro::ServedDays::kOldSlots; ++i)
            noteIn(oldSlotOf(back[i]), noteOf(back[i]));
        noteIn(0, noteOf(back[0]));
        writeValue(nyro::ServedDay::sessionValue(oldSlotOf(back[0])), QStringLiteral("no run"));
        for (int i = 40; i < 60; ++i)
            noteIn(nyro::ServedDay::slotOf(back[i]), noteOf(back[i], back[i] == otherMarket ? 2 : 1));
        noteIn(nyro::ServedDay::slotOf(back[99]), noteOf(back[99]));
    };
    std::vector<int64_t> noted(back.begin(), back.begin() + 60);
    noted.push_back(back[99]);
    const auto expectKept = [&](const nyro::ServedDays& days, int64_t first) {
        std::vector<int64_t> inReach;
        for (auto it = noted.rbegin(); it != noted.rend(); ++it)
            if (*it >= first)
                inReach.push_back(*it);
        EXPECT_EQ(days.days(), inReach);
        for (const int64_t day : noted)
            EXPECT_EQ(dayIn(nyro::ServedDay::slotOf(day)), day >= first ? day : -1) << day;
        // Of the earlier layout only what could not be read stays.
        for (int slot = 1; slot <= nyro::ServedDays::kOldSlots; ++slot)
            EXPECT_EQ(readValue(nyro::ServedDay::sessionValue(slot)).isEmpty(), slot != oldSlotOf(back[0])) << slot;
        EXPECT_TRUE(readValue(halv::kDemoPastSessionValue).isEmpty());
        EXPECT_TRUE(readValue(halv::kDemoPastStreamedValue).isEmpty());
    };
    for (const int64_t first : {tickReach, minuteReach}) {
        SCOPED_TRACE(first == tickReach ? "the longer span" : "as far as minute bars reach");
        seed();
        nyro::ServedDays days(making(), true);
        days.read(first, today);
        expectKept(days, first);
        EXPECT_EQ(days.trades(back[0] + 1, "IBM"), nullptr) << "a day not served";
        if (first == tickReach) {
            EXPECT_EQ(days.trades(otherMarket, "IBM"), nullptr);
            EXPECT_FALSE(std::ranges::count(days.days(), otherMarket));
            nyro::ServedDays shorter(making(), true);
            shorter.read(minuteReach, today);
            expectKept(shorter, minuteReach);
        }
    }
    // What is read is each day's note: its trades as a day made of it has them.
    nyro::ServedDays days(making(), true);
    days.read(minuteReach, today);
    for (const int64_t day : {back[0], back[39]})
        EXPECT_EQ(tradesOf(days.trades(day, "IBM")), madeTrades(day)) << day;
    // A day that leaves the reach goes with its note; one before it is not kept.
    days.forgetBefore(back[38]);
    EXPECT_EQ(days.days().front(), back[38]);
    EXPECT_EQ(dayIn(nyro::ServedDay::slotOf(back[39])), -1);
    EXPECT_EQ(days.trades(back[39], "IBM"), nullptr);
    days.keep(noteOf(back[39]));
    EXPECT_EQ(days.days().front(), back[38]);
    EXPECT_EQ(dayIn(nyro::ServedDay::slotOf(back[39])), -1);
}

// A run that notes nothing holds its days' notes up to the bound of what
// they list together: at it all stay, past it the oldest go, but never the
// day just served. Nothing is written.
TEST_F(ServedDays, HeldNotesStayWithinTheirBound)
{
    const int64_t today = nyro::SessionClock::daysFromCivil(2026, 12, 14);
    const std::vector<int64_t> back = weekdaysBefore(today, 5);
    // A note listing n entries: the run, its pace and n - 2 instruments.
    const auto listing = [](int64_t day, size_t n) {
        nyro::ServedDay::Note note = noteOf(day);
        note.starts.assign(n - 2, note.starts.front());
        return note;
    };
    nyro::ServedDays days(making(), false);
    days.read(back.back(), today);
    constexpr size_t kHalf = nyro::ServedDays::kHeldEntries / 2;
    days.keep(listing(back[4], kHalf));
    days.keep(listing(back[3], nyro::ServedDays::kHeldEntries - kHalf));
    EXPECT_EQ(days.days(), (std::vector<int64_t>{back[4], back[3]})) << "at the bound";
    days.keep(listing(back[2], 3));
    EXPECT_EQ(days.days(), (std::vector<int64_t>{back[3], back[2]})) << "past it";
    days.keep(listing(back[1], nyro::ServedDays::kHeldEntries + 1));
    EXPECT_EQ(days.days(), (std::vector<int64_t>{back[1]})) << "one past it alone";
    days.keep(noteOf(back[0]));
    EXPECT_EQ(days.days(), (std::vector<int64_t>{back[0]}));
    const std::vector<Trade> trades = madeTrades(back[0]);
    EXPECT_FALSE(trades.empty());
    EXPECT_EQ(tradesOf(days.trades(back[0], "IBM")), trades);
    for (const QString& name : halv::RegistryStore::valueNames(halv::RegRoot::CurrentUser, halv::kFeedStartupKey))
        EXPECT_FALSE(name.startsWith(halv::kDemoPastSessionValue, Qt::CaseInsensitive) ||
                     name.startsWith(halv::kDemoPastStreamedValue, Qt::CaseInsensitive))
            << name.toStdString();
}
