// The exchange's date against a fixed machine clock: Eastern from UTC across
// midnight and the daylight switches, and the feed's clock once a time line
// has been heard.
#include "feedwire/exchangetime.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace halv;

namespace {

int64_t g_utcMs = 0;
int64_t FixedClock() { return g_utcMs; }

int64_t Utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toMSecsSinceEpoch();
}

class ExchangeDate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ExchangeTime::SetUtcClock(&FixedClock);
        ExchangeTime::ForgetFeedTime();
    }
    void TearDown() override
    {
        ExchangeTime::SetUtcClock(nullptr);
        ExchangeTime::ForgetFeedTime();
    }
};

} // namespace

TEST_F(ExchangeDate, EasternDateOfTheMachinesUtcClock)
{
    struct Case {
        int64_t utc;
        QDate date;
        QTime time;
    } cases[] = {
        // After 00:00 UTC it is still the evening before in New York.
        {Utc(2026, 12, 16, 0, 30), QDate(2026, 12, 15), QTime(19, 30)},
        {Utc(2026, 12, 16, 4, 59, 59), QDate(2026, 12, 15), QTime(23, 59, 59)},
        {Utc(2026, 12, 16, 5, 0), QDate(2026, 12, 16), QTime(0, 0)},
        // Daylight time: four hours behind.
        {Utc(2026, 7, 1, 3, 59), QDate(2026, 6, 30), QTime(23, 59)},
        {Utc(2026, 7, 1, 4, 0), QDate(2026, 7, 1), QTime(0, 0)},
        // The switches: the second Sunday of March, the first of November.
        {Utc(2026, 3, 8, 6, 59), QDate(2026, 3, 8), QTime(1, 59)},
        {Utc(2026, 3, 8, 7, 0), QDate(2026, 3, 8), QTime(3, 0)},
        {Utc(2026, 11, 1, 5, 59), QDate(2026, 11, 1), QTime(1, 59)},
        {Utc(2026, 11, 1, 6, 0), QDate(2026, 11, 1), QTime(1, 0)},
        // New Year's Eve.
        {Utc(2027, 1, 1, 2, 0), QDate(2026, 12, 31), QTime(21, 0)},
    };
    for (const Case& c : cases) {
        g_utcMs = c.utc;
        SCOPED_TRACE(QDateTime::fromMSecsSinceEpoch(c.utc, Qt::UTC).toString(Qt::ISODate).toStdString());
        EXPECT_EQ(ExchangeTime::Today(), c.date);
        EXPECT_EQ(ExchangeTime::Now(), QDateTime(c.date, c.time));
    }
}

TEST_F(ExchangeDate, TheFeedsClockDecidesOnceHeardAndRunsOn)
{
    // A Saturday morning UTC; the feed runs Friday's session.
    g_utcMs = Utc(2026, 12, 19, 1, 0);
    EXPECT_EQ(ExchangeTime::Today(), QDate(2026, 12, 18));
    ASSERT_TRUE(ExchangeTime::ReportFeedTime("T,20261211 10:00:00"));
    EXPECT_EQ(ExchangeTime::Now(), QDateTime(QDate(2026, 12, 11), QTime(10, 0)));
    g_utcMs += 14 * 3600 * 1000;
    EXPECT_EQ(ExchangeTime::Now(), QDateTime(QDate(2026, 12, 12), QTime(0, 0)));

    // Lines that are no time lines change nothing.
    for (const char* line : {"T,2026121 10:00:00", "T,20261311 10:00:00", "T,20261211 25:00:00", "Q,IBM,1,2",
                             "T,00000000 00:00:00", "T,20261211 10:00"})
        EXPECT_FALSE(ExchangeTime::ReportFeedTime(line)) << line;
    EXPECT_EQ(ExchangeTime::Today(), QDate(2026, 12, 12));

    ExchangeTime::ForgetFeedTime();
    EXPECT_EQ(ExchangeTime::Today(), QDate(2026, 12, 19));
}

TEST_F(ExchangeDate, TheMachinesZoneDoesNotMatter)
{
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    // 20:00 in Tokyo is 11:00 UTC, 06:00 in New York, the same day.
    g_utcMs = Utc(2026, 12, 16, 11, 0);
    EXPECT_EQ(ExchangeTime::Today(), QDate(2026, 12, 16));
    EXPECT_EQ(ExchangeTime::Now().time(), QTime(6, 0));
    // 08:00 in Tokyo on the 17th is still the 16th in New York.
    g_utcMs = Utc(2026, 12, 16, 23, 0);
    EXPECT_EQ(ExchangeTime::Today(), QDate(2026, 12, 16));
    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    tzset();
}
