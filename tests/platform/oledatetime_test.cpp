/*
 * Checks a date-time value kept as a count of days from 30 December 1899, with the time of day as
 * the fraction. The same value is built from parts, text, a day number, a QDateTime or the clock,
 * then read back through getters, formatting and arithmetic. Failure is carried in the object's
 * own status, so the tests look at that status as well as at return values. The formatting test
 * changes the process-wide locales and has to put them back before later tests run.
 */
#include "platform/oledatetime.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <ctime>

using halv::OleDateTime;
using halv::OleDateTimeSpan;

TEST(OleDateTime, DayNumbersMatchTheKnownEpoch)
{
    // A default object is valid and stands at day zero, unlike Invalid().
    EXPECT_EQ(OleDateTime().GetDayNumber(), 0.0);
    EXPECT_TRUE(OleDateTime().IsValid());
    EXPECT_EQ(OleDateTime(1899, 12, 30, 0, 0, 0).GetDayNumber(), 0.0);
    // 70 years of 365 days make 25550, the leap days from 1904 to 1968 add 17, and the two days
    // from 30 December to 1 January 1900 add 2: 25569.
    EXPECT_EQ(OleDateTime(1970, 1, 1, 0, 0, 0).GetDayNumber(), 25569.0);
    EXPECT_EQ(OleDateTime(2000, 1, 1, 12, 0, 0).GetDayNumber(), 36526.5);
    // Before the epoch the fraction still counts forwards.
    EXPECT_EQ(OleDateTime(1899, 12, 29, 6, 0, 0).GetDayNumber(), -1.25);
    // The sign belongs to the day alone: -1.25 is day -1 plus a quarter day, 29 December 06:00.
    // Taking the floor instead would give day -2 and 18:00.
    const OleDateTime back(-1.25);
    EXPECT_EQ(back.GetDay(), 29);
    EXPECT_EQ(back.GetHour(), 6);
}

TEST(OleDateTime, PartsRoundTrip)
{
    // dayOfWeek runs from 1 for Sunday to 7 for Saturday, and dayOfYear starts at 1.
    struct Case {
        int y, mo, d, h, mi, s, dayOfWeek, dayOfYear;
    };
    // The rows take in both ends of the year range, 100 and 9999, and a date before the epoch. 1
    // March is day 60 in 1900, which is no leap year, just as 29 February is in 2024. A time such
    // as 23:59:59 has no exact binary day fraction, so the getters must not lose a second to
    // rounding.
    const Case cases[] = {
        {2024, 1, 5, 13, 2, 3, 6, 5},     {2024, 2, 29, 23, 59, 59, 5, 60},
        {2000, 12, 31, 0, 0, 0, 1, 366},  {1900, 3, 1, 12, 30, 0, 5, 60},
        {1850, 6, 15, 18, 45, 10, 7, 166}, {100, 1, 1, 0, 0, 0, 6, 1},
        {9999, 12, 31, 23, 59, 59, 6, 365},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d);
        const OleDateTime dt(c.y, c.mo, c.d, c.h, c.mi, c.s);
        ASSERT_TRUE(dt.IsValid());
        EXPECT_EQ(dt.GetYear(), c.y);
        EXPECT_EQ(dt.GetMonth(), c.mo);
        EXPECT_EQ(dt.GetDay(), c.d);
        EXPECT_EQ(dt.GetHour(), c.h);
        EXPECT_EQ(dt.GetMinute(), c.mi);
        EXPECT_EQ(dt.GetSecond(), c.s);
        EXPECT_EQ(dt.GetDayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(dt.GetDayOfYear(), c.dayOfYear);
    }
}

TEST(OleDateTime, OutOfRangePartsAreInvalid)
{
    const int bad[][6] = {{2023, 2, 29, 0, 0, 0}, {2024, 13, 1, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},
                          {2024, 4, 31, 0, 0, 0}, {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0},
                          {2024, 1, 1, 0, 0, 60}, {99, 1, 1, 0, 0, 0},    {10000, 1, 1, 0, 0, 0}};
    for (const auto& b : bad) {
        // Starts out valid, so the checks below prove that the failed call itself marked it
        // invalid.
        OleDateTime dt;
        EXPECT_EQ(dt.SetDateTime(b[0], b[1], b[2], b[3], b[4], b[5]), 1) << b[0] << "-" << b[1] << "-" << b[2];
        EXPECT_EQ(dt.GetStatus(), OleDateTime::invalid);
        EXPECT_EQ(dt.GetYear(), -1);
        EXPECT_EQ(dt.Format("%m/%d/%Y"), "");
    }
    // Being invalid is not final: a good SetDate, which returns 0, makes the object valid again.
    OleDateTime dt = OleDateTime::Invalid();
    EXPECT_EQ(dt.SetDate(2024, 2, 29), 0);
    EXPECT_TRUE(dt.IsValid());
}

TEST(OleDateTime, FormatsUseFixedEnglishNames)
{
    // A user locale with other month names and clock must not leak in.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // Qt's default locale is separate from the C library's, so both are switched.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    const OleDateTime pm(2024, 1, 5, 13, 2, 3);
    const OleDateTime am(2023, 9, 7, 0, 5, 9);
    struct Case {
        const OleDateTime& dt;
        const char* format;
        const char* text;
    };
    // Hour 13 becomes 01 PM and hour 0 becomes 12 AM. %w counts from Sunday as 0, so Friday is 5
    // here but 6 from GetDayOfWeek(). The # flag drops leading zeros, and an unknown code or a
    // lone % stays in the text as it is.
    const Case cases[] = {
        {pm, "%m/%d/%Y %H:%M:%S", "01/05/2024 13:02:03"},
        {pm, "%m/%d/%y", "01/05/24"},
        {pm, "%m/%d", "01/05"},
        {pm, "%Y-%m-%d", "2024-01-05"},
        {pm, "%Y%m%d %H%M%S", "20240105 130203"},
        {pm, "%A, %B %d, %Y %I:%M:%S %p", "Friday, January 05, 2024 01:02:03 PM"},
        {am, "%A, %B %d, %Y %I:%M:%S %p", "Thursday, September 07, 2023 12:05:09 AM"},
        {pm, "Fired on %B %d at %H:%M.", "Fired on January 05 at 13:02."},
        {pm, "%a %b %j %w", "Fri Jan 005 5"},
        {pm, "%#m/%#d/%Y", "1/5/2024"},
        {am, "%c", "09/07/23 00:05:09"},
        {pm, "100%% %q", "100% %q"},
        {pm, "%", "%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.dt.Format(c.format), c.text) << c.format;
    EXPECT_EQ(pm.FormatQ("%B"), QStringLiteral("January"));

    // The loop uses EXPECT rather than ASSERT, so a failing row still reaches this restore.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
}

TEST(OleDateTime, ParsesTheFixedForms)
{
    struct Case {
        const char* text;
        int y, mo, d, h, mi, s;
    };
    // Slashed dates read month first unless they open with a four-digit year. Two-digit years land
    // in either century: 24 is 2024, 99 is 1999. A time alone gets the epoch's date, so its day
    // number is just the fraction.
    const Case cases[] = {
        {"01/05/2024", 2024, 1, 5, 0, 0, 0},
        {"1/5/2024 13:02:03", 2024, 1, 5, 13, 2, 3},
        {"01/05/24", 2024, 1, 5, 0, 0, 0},
        {"12/31/99", 1999, 12, 31, 0, 0, 0},
        {"09/07/2023 12:05 AM", 2023, 9, 7, 0, 5, 0},
        {"09/07/2023 12:05:09 pm", 2023, 9, 7, 12, 5, 9},
        {"2024-01-05", 2024, 1, 5, 0, 0, 0},
        {"2024-01-05 13:02:03", 2024, 1, 5, 13, 2, 3},
        {"2024-01-05T13:02:03", 2024, 1, 5, 13, 2, 3},
        {"2024/01/05", 2024, 1, 5, 0, 0, 0},
        {"20240105", 2024, 1, 5, 0, 0, 0},
        {"13:02:03", 1899, 12, 30, 13, 2, 3},
        {" 9:30 ", 1899, 12, 30, 9, 30, 0},
        {"Friday, January 05, 2024 01:02:03 PM", 2024, 1, 5, 13, 2, 3},
        {"Thu, Sep 7, 2023", 2023, 9, 7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        OleDateTime dt = OleDateTime::Invalid();
        ASSERT_TRUE(dt.ParseDateTime(c.text)) << c.text;
        EXPECT_EQ(dt, OleDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s)) << c.text;
        EXPECT_TRUE(dt.IsValid());
    }
}

TEST(OleDateTime, RejectsMalformedText)
{
    // A month and day without a year is refused, although Format can write one. So are an hour
    // without minutes and an hour of 13 with PM.
    const char* bad[] = {"",           "hello",         "02/30/2024", "13/01/2024", "1/2",
                         "2024-01-05x", "25:00",        "10:61",      "13:00 PM",   "1/2/2024 9",
                         "123/1/2024", "Friday, Jan",   "2024-1",     "1/2/2024 10:00 XM"};
    for (const char* text : bad) {
        OleDateTime dt;
        EXPECT_FALSE(dt.ParseDateTime(text)) << text;
        EXPECT_EQ(dt.GetStatus(), OleDateTime::invalid) << text;
    }
}

TEST(OleDateTime, FormatThenParseGivesTheSameTime)
{
    const OleDateTime dt(2031, 11, 30, 21, 9, 58);
    // Each format carries the full year and the seconds; one that dropped either could not give
    // back an equal value.
    for (const char* format : {"%m/%d/%Y %H:%M:%S", "%A, %B %d, %Y %I:%M:%S %p", "%Y-%m-%d %H:%M:%S"}) {
        OleDateTime back;
        ASSERT_TRUE(back.ParseDateTime(dt.Format(format))) << format;
        EXPECT_EQ(back, dt) << format;
    }
}

TEST(OleDateTime, ComparisonAndSpans)
{
    const OleDateTime a(2024, 3, 9, 22, 0, 0);
    const OleDateTime b(2024, 3, 11, 1, 30, 15);
    EXPECT_LT(a, b);
    EXPECT_GT(b, a);
    EXPECT_NE(a, b);
    EXPECT_LE(a, a);

    const OleDateTimeSpan span = b - a;
    // GetDays() to GetSeconds() are the parts of one span, 1 day 3:30:15, while GetTotalSeconds()
    // is all of it, 99015.
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 3);
    EXPECT_EQ(span.GetMinutes(), 30);
    EXPECT_EQ(span.GetSeconds(), 15);
    EXPECT_NEAR(span.GetTotalSeconds(), 27 * 3600 + 30 * 60 + 15, 1e-4);
    EXPECT_EQ(a + span, b);
    EXPECT_EQ(b - span, a);
    EXPECT_LT((a - b).GetTotalDays(), 0);

    OleDateTime c = a;
    c += OleDateTimeSpan(0, 2, 0, 0);
    EXPECT_EQ(c, OleDateTime(2024, 3, 10, 0, 0, 0));
    c -= OleDateTimeSpan(1.0);
    EXPECT_EQ(c, OleDateTime(2024, 3, 9, 0, 0, 0));

    // Order and arithmetic hold across the epoch, where day numbers turn negative.
    const OleDateTime before(1899, 12, 29, 18, 0, 0);
    // The stored numbers are -1.75 and 0.25, whose plain difference is 48 hours, not 12.
    // Comparison and arithmetic therefore need a linear time scale: on the 29th, 18:00 is stored
    // as a smaller number than 06:00.
    const OleDateTime after(1899, 12, 30, 6, 0, 0);
    EXPECT_LT(before, after);
    EXPECT_NEAR((after - before).GetTotalHours(), 12.0, 1e-9);
    EXPECT_EQ(before + OleDateTimeSpan(0, 12, 0, 0), after);
    EXPECT_EQ(after - OleDateTimeSpan(0, 36, 0, 0), OleDateTime(1899, 12, 28, 18, 0, 0));

    // Arithmetic on an invalid time stays invalid, and a sum past the year 9999 becomes so.
    EXPECT_FALSE((OleDateTime::Invalid() + OleDateTimeSpan(1.0)).IsValid());
    EXPECT_FALSE((OleDateTime(9999, 12, 31, 0, 0, 0) + OleDateTimeSpan(2.0)).IsValid());
}

TEST(OleDateTime, CurrentTimeIsLocalTimeToTheSecond)
{
    // The clock is read on both sides of the call, so a second that turns meanwhile cannot fail
    // the test.
    const time_t before = std::time(nullptr);
    const OleDateTime now = OleDateTime::GetCurrentTime();
    const time_t after = std::time(nullptr);
    ASSERT_TRUE(now.IsValid());
    // Whole seconds only.
    EXPECT_NEAR(now.GetDayNumber() * 86400.0, std::round(now.GetDayNumber() * 86400.0), 1e-3);

    tm lo{}, hi{};
    localtime_r(&before, &lo);
    localtime_r(&after, &hi);
    const OleDateTime low(lo.tm_year + 1900, lo.tm_mon + 1, lo.tm_mday, lo.tm_hour, lo.tm_min, lo.tm_sec);
    const OleDateTime high(hi.tm_year + 1900, hi.tm_mon + 1, hi.tm_mday, hi.tm_hour, hi.tm_min, hi.tm_sec);
    // The coarse clock may trail the fine one by a tick.
    EXPECT_GE(now, low - OleDateTimeSpan(0, 0, 0, 1));
    EXPECT_LE(now, high);
}

TEST(OleDateTime, ConvertsToAndFromQDateTime)
{
    // The 650 ms are cut off, not rounded up to second 8.
    const QDateTime q(QDate(2024, 7, 4), QTime(9, 8, 7, 650));
    const OleDateTime dt = OleDateTime::FromQDateTime(q);
    EXPECT_EQ(dt, OleDateTime(2024, 7, 4, 9, 8, 7));
    EXPECT_EQ(dt.ToQDateTime(), QDateTime(QDate(2024, 7, 4), QTime(9, 8, 7)));
    EXPECT_FALSE(OleDateTime::FromQDateTime(QDateTime()).IsValid());
    EXPECT_FALSE(OleDateTime::Invalid().ToQDateTime().isValid());
}
