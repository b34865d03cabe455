// The headlines a run kept, as the next start reads them back: any text a
// client may publish comes back as it was, an entry that is no headline is
// passed over, and the desk serves the kept ones under their ids.
#include "nyrolink/headlinedesk.h"
#include "nyrolink/headlinenote.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nyro::Headline;
using nyro::HeadlineNote;

namespace {

const QString kHead = QStringLiteral("7");

bool same(const Headline& a, const Headline& b)
{
    return a.storyId == b.storyId && a.day == b.day && a.timeUs == b.timeUs && a.symbols == b.symbols &&
           a.text == b.text;
}

Headline headline(int64_t id, int64_t day, int64_t us, std::vector<std::string> symbols, std::string text)
{
    return {id, day, us, std::move(symbols), std::move(text)};
}

void writePart(int n, const QString& text)
{
    halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey,
                                     halv::kDemoNewsPartValue + QString::number(n), text);
}

} // namespace

TEST(HeadlineNote, EveryTextAClientMayPublishComesBackAsItWas)
{
    const std::vector<Headline> noted = {
        headline(1, 20438, 0, {"IBM"}, "IBM announces quarterly dividend"),
        headline(2, 20438, 86399999999, {"IBM--CHX", "BRK.B", "@ESZ26", "C%2C"}, "commas, colons: 100% \"quoted\" & <x>"),
        headline(3, 20439, 34200000000, {"DELL"}, "caf\xc3\xa9 \xe2\x82\xac 5 %3A"),
    };
    HeadlineNote note;
    ASSERT_TRUE(note.rewrite(kHead, {}));
    for (const Headline& h : noted)
        note.add(h);
    ASSERT_TRUE(note.writeDue(0, true));

    std::vector<Headline> read;
    int bad = 0;
    ASSERT_TRUE(HeadlineNote().read(kHead, &read, &bad));
    EXPECT_EQ(bad, 0);
    ASSERT_EQ(read.size(), noted.size());
    for (size_t i = 0; i < noted.size(); ++i)
        EXPECT_TRUE(same(read[i], noted[i])) << i << ": " << read[i].text;
    read.clear();
    EXPECT_FALSE(HeadlineNote().read(QStringLiteral("8"), &read, &bad)) << "another market's note";
    EXPECT_TRUE(read.empty());
}

TEST(HeadlineNote, EntriesThatAreNoHeadlineArePassedOver)
{
    HeadlineNote note;
    ASSERT_TRUE(note.rewrite(kHead, {headline(5, 20438, 1000000, {"IBM"}, "kept")}));
    const QString one = HeadlineNote::entryOf(headline(6, 20438, 2000000, {"IBM"}, "also kept"));
    // Beside good entries: too few or many fields, numbers that are none or
    // out of range, symbols the feed refuses, texts that break a line.
    const char* const hostile[] = {
        "6:20438:2000000:IBM",
        "6:20438:2000000:IBM:text:more",
        "x:20438:2000000:IBM:text",
        "0:20438:2000000:IBM:text",
        "6:-1:2000000:IBM:text",
        "6:20438:86400000000:IBM:text",
        "6:20438:2000000::text",
        "6:20438:2000000:A%20B:text",
        "6:20438:2000000:IBM:",
        "6:20438:2000000:IBM:two%0Alines",
    };
    QString part = kHead + QLatin1Char(',') + one;
    for (const char* entry : hostile)
        part += QLatin1Char(',') + QLatin1String(entry);
    writePart(2, part);

    std::vector<Headline> read;
    int bad = 0;
    ASSERT_TRUE(HeadlineNote().read(kHead, &read, &bad));
    EXPECT_EQ(bad, int(std::size(hostile)));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].text, "kept");
    EXPECT_EQ(read[1].text, "also kept");
}

TEST(HeadlineNote, ARewriteLetsGoOfWhatItNoLongerHolds)
{
    std::vector<Headline> many;
    for (int i = 1; i <= 600; ++i)
        many.push_back(headline(i, 20438, int64_t(i) * 1000000, {"IBM"}, "story " + std::to_string(i)));
    HeadlineNote note;
    ASSERT_TRUE(note.rewrite(kHead, many));
    ASSERT_TRUE(note.rewrite(kHead, {many.back()}));
    std::vector<Headline> read;
    int bad = 0;
    ASSERT_TRUE(HeadlineNote().read(kHead, &read, &bad));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(same(read[0], many.back()));
}

// A restart's desk: the session's date and the one before are kept under
// their ids, one story an id; the next headline comes after them.
TEST(HeadlineNote, TheDeskKeepsTheStoriesOfTheDayAndTheDayBefore)
{
    const nyro::SessionClock clock(2026, 12, 17, 5 * 60 * 1000000LL);
    const int64_t today = clock.daysSinceEpoch();
    const nyro::Universe universe(today);
    nyro::HeadlineDesk desk(1, universe, clock);
    const int64_t late = (today * 86400 + 600) * nyro::HeadlineDesk::kIdsPerSecond + 1;
    desk.keep({
        headline(late, today, 600000000, {"DELL"}, "stamped ahead: a clock set back"),
        headline(3, today - 2, 1000000, {"DELL"}, "two days ago"),
        headline(5, today - 1, 1000000, {"DELL"}, "the day before"),
        headline(7, today, 1000000, {"DELL"}, "today"),
        headline(7, today, 2000000, {"IBM"}, "the same id again"),
    });
    ASSERT_EQ(desk.headlines().size(), 3u);
    EXPECT_EQ(desk.story(3), nullptr);
    ASSERT_NE(desk.story(5), nullptr);
    EXPECT_EQ(desk.story(5)->text, "the day before");
    ASSERT_NE(desk.story(7), nullptr);
    EXPECT_EQ(desk.story(7)->text, "today");
    EXPECT_EQ(desk.storyCount("DELL"), 2);
    EXPECT_EQ(desk.storyCount("IBM"), 0);
    const Headline& next = desk.publish(desk.next({"IBM"}, "new"));
    EXPECT_GT(next.storyId, late);
}

// However far one step moves the clock, every mark of the interval it passed
// is due, stamped at its mark, ids in the order of the stamps; a jump past
// more marks than a step publishes brings the latest of them.
TEST(HeadlineNote, TheDeskMakesOneOnEveryMarkTheClockPassed)
{
    struct Case {
        int interval, after, upTo;
        int count, firstMark, lastMark;
    };
    constexpr int kMost = nyro::HeadlineDesk::kMostAtOnce;
    const Case cases[] = {
        {60, 36000, 36000, 0, 0, 0},           // no step
        {60, 36000, 36059, 0, 0, 0},           // within an interval
        {60, 36000, 36060, 1, 36060, 36060},   // onto a mark
        {60, 35999, 39600, 61, 36000, 39600},  // a fast clock's step: both ends in
        {600, 36001, 57600, 36, 36600, 57600}, // six hours in one step
        {1, 0, 86399, kMost, 86400 - kMost, 86399},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " s, (" + std::to_string(c.after) + ", " + std::to_string(c.upTo) + "]");
        nyro::SessionClock clock(2026, 12, 16, int64_t(c.upTo) * 1000000);
        const nyro::Universe universe(clock.daysSinceEpoch());
        nyro::HeadlineDesk desk(1, universe, clock);
        desk.setInterval(c.interval);
        std::vector<Headline> made = desk.makeDue({}, c.after, c.upTo);
        ASSERT_EQ(int(made.size()), c.count);
        if (made.empty())
            continue;
        EXPECT_EQ(made.front().timeUs, int64_t(c.firstMark) * 1000000);
        EXPECT_EQ(made.back().timeUs, int64_t(c.lastMark) * 1000000);
        int64_t lastId = 0;
        for (Headline& h : made) {
            EXPECT_EQ(h.timeUs / 1000000 % c.interval, 0);
            const int64_t id = desk.publish(std::move(h)).storyId;
            EXPECT_GT(id, lastId);
            lastId = id;
        }
    }
    // The first headline of a start comes when scheduled, off the marks.
    nyro::SessionClock clock(2026, 12, 16, 36000LL * 1000000);
    const nyro::Universe universe(clock.daysSinceEpoch());
    nyro::HeadlineDesk desk(1, universe, clock);
    desk.setInterval(60);
    desk.scheduleFirst(2);
    clock.setTimeOfDayUs(36061LL * 1000000);
    const std::vector<Headline> made = desk.makeDue({}, 36000, 36061);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].timeUs, 36002LL * 1000000);
    EXPECT_EQ(made[1].timeUs, 36060LL * 1000000);
}
