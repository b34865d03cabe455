// The time-of-day texts of book entries.
#include "controls/depth/engine/depthtimes.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::depth;

// Checks two formatters whose input packs a time of day as decimal digits, HHMMSS and then six
// digits of microseconds: 93'005'250'000 is 09:30:05.250000, and a negative value reads as
// midnight.
TEST(DepthTimes, QuoteTime)
{
    const struct {
        int64_t time;
        const char* text;
    } cases[] = {
        {0, "00:00:00.000000"},
        {-5, "00:00:00.000000"},
        {93'005'250'000, "09:30:05.250000"},
        {235'959'999'999, "23:59:59.999999"},
        {1, "00:00:00.000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatQuoteTime(c.time), QString::fromLatin1(c.text)) << c.time;
}

// Packed times can't be subtracted as they stand: the first pair differs by 4'041'000'000, which
// would read as 00:40:41, not one second. Fractions go before subtracting: 5.25 s less 0.75 s
// gives 5, not 4.
TEST(DepthTimes, ElapsedTime)
{
    const struct {
        int64_t later, earlier;
        const char* text;
    } cases[] = {
        {100'000'000'000, 95'959'000'000, "00:00:01"}, // 10:00:00 after 9:59:59
        {95'959'000'000, 100'000'000'000, "00:00:00"}, // swapped: never negative
        {93'005'250'000, 93'000'750'000, "00:00:05"},  // microseconds dropped
        {160'000'000'000, 0, "16:00:00"},              // a side never quoted
        {93'000'000'000, 93'000'000'000, "00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatElapsedTime(c.later, c.earlier), QString::fromLatin1(c.text)) << c.later << " " << c.earlier;
}
