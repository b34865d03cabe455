#pragma once

// Days served as a run notes them in the registry, and where an earlier
// version kept them, for the tests of the days a start reads.
#include "nyrolink/exchangeclock.h"
#include "nyrolink/pastcloses.h"
#include "nyrolink/servedday.h"
#include "nyrolink/serveddays.h"
#include "nyrolink/streamednote.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace servedtest {

inline constexpr int64_t kSecondUs = 1000000;
inline constexpr int64_t kFromUs = (15 * 3600 + 50 * 60) * kSecondUs;

// A day served from 15:50, IBM streamed from five seconds later.
inline nyro::ServedDay::Note noteOf(int64_t day, uint64_t seed = 1)
{
    nyro::ServedDay::Note note;
    note.run.valid = true;
    note.run.real = true;
    note.run.sessionDay = day;
    note.run.reachedUs = nyro::ExchangeClock::kEndOfDayUs;
    note.run.fromUs = kFromUs;
    note.run.seed = seed;
    note.run.seedKnown = true;
    note.run.paces = {{kFromUs, 200}};
    note.starts = {{"IBM", kFromUs + 5 * kSecondUs}};
    return note;
}

inline QString readValue(const QString& name)
{
    return halv::RegistryStore::readString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, name);
}

inline void writeValue(const QString& name, const QString& text)
{
    ASSERT_EQ(halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, name, text),
              halv::kRegSuccess);
}

// The note in the values a run writes, under the slot given (0: the one
// with no number).
inline void noteIn(int slot, const nyro::ServedDay::Note& note)
{
    writeValue(slot ? nyro::ServedDay::streamedValue(slot) : halv::kDemoPastStreamedValue,
               nyro::StreamedNote::text(nyro::StreamedNote::headOf(note.run.sessionDay, note.run.seed), note.starts));
    writeValue(slot ? nyro::ServedDay::sessionValue(slot) : halv::kDemoPastSessionValue, note.run.text());
}

// The day a slot's run is of; -1 for none.
inline int64_t dayIn(int slot)
{
    nyro::ExchangeClock::DemoRun run;
    return nyro::ExchangeClock::DemoRun::parse(readValue(nyro::ServedDay::sessionValue(slot)), &run) ? run.sessionDay
                                                                                                       : -1;
}

// The slot an earlier version kept a weekday in.
inline int oldSlotOf(int64_t day)
{
    return int(nyro::PastCloses::weekdayNumber(day) % nyro::ServedDays::kOldSlots) + 1;
}

// The weekdays before today, the latest first.
inline std::vector<int64_t> weekdaysBefore(int64_t today, int count)
{
    std::vector<int64_t> out;
    for (int64_t day = today; int(out.size()) < count;)
        out.push_back(day = nyro::PastCloses::previousWeekday(day));
    return out;
}

} // namespace servedtest
