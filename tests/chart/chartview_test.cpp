// The chart window's view state (zoom, scroll, visible range, bar width,
// label step) and its number texts.
#include "controls/chart/view/chartnumbers.h"
#include "controls/chart/view/chartviewstate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace halv;
using namespace halv::chart;

namespace {

using VS = CChartViewState;

// A view at a level over rows of data, scrolled to position.
VS ViewAt(int level, int rows, int position)
{
    VS view(level);
    // Completion scrolls to the newest bars, so the wanted position must be set after it.
    view.OnFirstCompletion(rows);
    view.SetScroll(0, rows, view.GetDisplayedCount(), position);
    return view;
}

struct ZoomCase {
    const char* name;
    bool zoomIn;
    // "rows" sets the scroll range, while "bars" is the count handed to ZoomIn, which skips levels
    // showing more than that.
    int level, rows, bars, position;
    // Kept apart from 0, which is a real position: zooming out near the start does end there.
    std::optional<int> newPosition; // nullopt: nothing changes
    int newLevel;
};

class Zoom : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(Zoom, LevelPageAndPosition)
{
    const ZoomCase& c = GetParam();
    VS view = ViewAt(c.level, c.rows, c.position);
    // Makes sure the setup did not limit the starting position; otherwise the expected new one
    // would be measured from the wrong place.
    ASSERT_EQ(view.GetScroll().position, c.position);
    const std::optional<int> result = c.zoomIn ? view.ZoomIn(c.bars) : view.ZoomOut();
    EXPECT_EQ(result, c.newPosition);
    EXPECT_EQ(view.GetZoomLevel(), c.newLevel);
    // The count and the scroll bar's page must both follow the level; a page left at its old size
    // would give a wrong last position.
    EXPECT_EQ(view.GetDisplayedCount(), VS::kDisplayedPoints[size_t(c.newLevel)]);
    EXPECT_EQ(view.GetScroll().page, VS::kDisplayedPoints[size_t(c.newLevel)]);
}

// Zooming in moves the position by the first step's difference only: from level 3 to 2 that is 120
// - 90 = 30, so 500 becomes 530 even though the view goes on to level 1. Zooming out from 120 to
// 240 points moves back by 120, to 380, and from 50 it stops at 0 instead of -70.
INSTANTIATE_TEST_SUITE_P(
    ViewState, Zoom,
    ::testing::Values(
        // Level 2 shows 90 points, more than 70 bars: level 1.
        ZoomCase{"InSkipsLevelsAboveTheBars", true, 3, 1000, 70, 500, 530, 1},
        ZoomCase{"InAtLevelZeroDoesNothing", true, 0, 1000, 1000, 500, std::nullopt, 0},
        ZoomCase{"InStopsAtLevelZero", true, 2, 1000, 10, 100, 130, 0},
        ZoomCase{"OutMovesBackByTheGrowth", false, 3, 1000, 1000, 500, 380, 4},
        ZoomCase{"OutNearTheStartStopsAtZero", false, 3, 1000, 1000, 50, 0, 4},
        ZoomCase{"OutAtLevelTenDoesNothing", false, 10, 20000, 20000, 100, std::nullopt, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewState, ZoomOutThenInReturnsToThePosition)
{
    VS view = ViewAt(3, 1000, 500);
    // The step between levels 3 and 4 is 120 points both ways: 500 - 120 = 380, and 380 + 120 =
    // 500. With 1000 bars no level is skipped on the way in.
    EXPECT_EQ(view.ZoomOut(), 380);
    EXPECT_EQ(view.ZoomIn(1000), 500);
    EXPECT_EQ(view.GetZoomLevel(), 3);
}

struct ButtonCase {
    const char* name;
    int level, displayed, bars;
    bool zoomIn, zoomOut;
};

class ZoomButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ZoomButtons, Enabled)
{
    const ButtonCase& c = GetParam();
    VS view(c.level);
    // Set apart from the level, so a row can pair a level with a count its table entry does not
    // have, such as level 3 with 50.
    view.SetDisplayedCount(c.displayed);
    EXPECT_EQ(view.IsZoomInEnabled(), c.zoomIn);
    EXPECT_EQ(view.IsZoomOutEnabled(c.bars), c.zoomOut);
}

// Zooming in depends on the level alone. Zooming out needs a level below 10 and more bars than are
// shown: 121 against 120 is enough, 50 against 50 is not.
INSTANTIATE_TEST_SUITE_P(ViewState, ZoomButtons,
                         ::testing::Values(ButtonCase{"LevelZero", 0, 30, 1000, false, true},
                                           ButtonCase{"LevelTen", 10, 15360, 100000, true, false},
                                           ButtonCase{"FewerBarsThanShown", 3, 50, 50, true, false},
                                           ButtonCase{"MoreBarsThanShown", 3, 120, 121, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ScrollCase {
    const char* name;
    // "track" is the thumb's position and matters only in the thumb rows; the others pass 0, or 10
    // to match the current position.
    int code, track, position;
    std::optional<int> result;
};

class HorizontalScroll : public ::testing::TestWithParam<ScrollCase> {};

// 1000 rows, 120 shown: positions 0 .. 881.
TEST_P(HorizontalScroll, NewPosition)
{
    const ScrollCase& c = GetParam();
    VS view = ViewAt(3, 1000, c.position);
    // The last position is rows less page plus one: 1000 - 120 + 1 = 881.
    ASSERT_EQ(view.GetScroll().Limit(), 881);
    EXPECT_EQ(view.OnHorizontalScroll(c.code, c.track), c.result);
    // Without a result the view must stay where it was, so the starting position is expected.
    EXPECT_EQ(view.GetScroll().position, c.result.value_or(c.position));
}

// A page is the 120 points shown: 300 goes to 180, 50 stops at 0, and 800 + 120 = 920 stops at
// 881. A line step against either end still returns the position, unlike a thumb held in place or
// EndScroll, which return nothing. Only ThumbTrack takes over the track value; ThumbPosition stays
// at 10 even with 300.
INSTANTIATE_TEST_SUITE_P(
    ViewState, HorizontalScroll,
    ::testing::Values(ScrollCase{"LineRightAtZero", VS::LineRight, 0, 0, 1},
                      ScrollCase{"LineLeftAtZeroStays", VS::LineLeft, 0, 0, 0},
                      ScrollCase{"LineRightAtLimitStays", VS::LineRight, 0, 881, 881},
                      ScrollCase{"PageLeft", VS::PageLeft, 0, 300, 180},
                      ScrollCase{"PageLeftStopsAtMin", VS::PageLeft, 0, 50, 0},
                      ScrollCase{"PageRightStopsAtLimit", VS::PageRight, 0, 800, 881},
                      ScrollCase{"ThumbTrack", VS::ThumbTrack, 444, 10, 444},
                      ScrollCase{"ThumbTrackToSamePositionDoesNothing", VS::ThumbTrack, 10, 10, std::nullopt},
                      ScrollCase{"ThumbPositionKeepsPosition", VS::ThumbPosition, 300, 10, 10},
                      ScrollCase{"LeftEnd", VS::LeftEnd, 0, 500, 0},
                      ScrollCase{"RightEnd", VS::RightEnd, 0, 5, 881},
                      ScrollCase{"EndScrollDoesNothing", VS::EndScroll, 0, 5, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewState, StartsAtTheSettingsLevelAndShowsTheNewestBarsOnCompletion)
{
    VS view(7);
    EXPECT_EQ(view.GetDisplayedCount(), 1920);
    // Before any data arrives the range is just the points shown, 1920 at level 7, with the
    // position at 0.
    EXPECT_EQ(view.GetScroll().max, 1920);
    EXPECT_EQ(view.GetScroll().position, 0);
    view.OnFirstCompletion(5000);
    EXPECT_EQ(view.GetScroll().max, 5000);
    // With 5000 rows the view jumps to the last position, 5000 - 1920 + 1 = 3081.
    EXPECT_EQ(view.GetScroll().position, view.GetScroll().Limit());

    // A level outside the table falls back to the default, in the constructor and in SetZoomLevel
    // alike, so it never serves as an index into the counts. The default shows 120 points.
    VS bad(42);
    EXPECT_EQ(bad.GetZoomLevel(), VS::kDefaultZoomLevel);
    bad.SetZoomLevel(-1);
    EXPECT_EQ(bad.GetDisplayedCount(), 120);
}

TEST(ViewState, BarWidthAndLabelStep)
{
    // A single bar takes the whole width. Otherwise 81 pixels go off for the axes and the rest is
    // divided by the count less a half: (1281 - 81) / 119.5 = 10.04. The 1 in the third check
    // applies when no space is left, since the last one shows that bars may be thinner than a
    // pixel.
    EXPECT_DOUBLE_EQ(VS::GetBarWidth(1, 500), 500);
    EXPECT_DOUBLE_EQ(VS::GetBarWidth(120, 1281), 1200 / 119.5);
    EXPECT_DOUBLE_EQ(VS::GetBarWidth(120, 60), 1); // narrower than the axes
    EXPECT_DOUBLE_EQ(VS::GetBarWidth(15360, 1600), 1519 / 15359.5);

    // The step is a fifth of the points in whole numbers, but at least 1, and the count is the
    // points divided by the step: 120 / 5 = 24 gives 5 labels, 6 / 5 = 1 gives 6, and 2 / 5 = 0 is
    // raised to 1.
    struct {
        int displayed, step, count;
    } const steps[] = {{120, 24, 5}, {30, 6, 5}, {6, 1, 6}, {2, 1, 2}, {15360, 3072, 5}};
    for (const auto& s : steps) {
        VS view;
        view.SetDisplayedCount(s.displayed);
        int step = 0, count = 0;
        view.GetXAxisTickStep(step, count);
        EXPECT_EQ(step, s.step) << s.displayed;
        EXPECT_EQ(count, s.count) << s.displayed;
    }
    VS view;
    // A candle takes 0.7 of the bar width, rounded: 0.7 * 10.04 = 7.03, so 7 pixels.
    EXPECT_EQ(view.GetCandleWidth(1281), int(0.7 * 1200 / 119.5 + 0.5));
}

struct TextCase {
    const char* name;
    // A plain function pointer on double, so one table can run all the formatters. The integer
    // ones need the small wrappers below; a double holds every 32-bit integer exactly, so nothing
    // is lost on the way.
    QString (*format)(double);
    double value;
    const char* text;
};

QString Commas(double v) { return FormatWithCommas(int(v)); }
QString Commas64(double v) { return FormatWithCommas64(std::int64_t(v)); }
QString Rounded(double v) { return FormatRoundedCount(int(v)); }
QString Rounded64(double v) { return FormatRoundedCount64(std::int64_t(v)); }

class NumberTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberTexts, Text)
{
    EXPECT_EQ(GetParam().format(GetParam().value), QString::fromLatin1(GetParam().text));
}

// Rounding keeps three digits and may carry: 9999 becomes 10,000, and the largest int becomes
// 2,150,000,000, which no longer fits an int. A double too large for 64 bits is held at 9.2e18 and
// NaN gives 0. Negative numbers keep their sign when rounded or scaled but give an empty text with
// plain commas. Scaled texts also have three digits, 12345 being 12.3K, and are empty at 1e15.
INSTANTIATE_TEST_SUITE_P(
    ChartNumbers, NumberTexts,
    ::testing::Values(TextCase{"CommasZero", Commas, 0, "0"}, TextCase{"Commas999", Commas, 999, "999"},
                      TextCase{"Commas1000", Commas, 1000, "1,000"},
                      TextCase{"CommasMillions", Commas, 1234567, "1,234,567"},
                      TextCase{"CommasIntMax", Commas, 2147483647, "2,147,483,647"},
                      TextCase{"CommasNegativeIsEmpty", Commas, -5, ""},
                      TextCase{"Commas64Billions", Commas64, 3000000000.0, "3,000,000,000"},
                      TextCase{"Commas64NegativeIsEmpty", Commas64, -3000000000.0, ""},
                      TextCase{"Rounded999", Rounded, 999, "999"}, TextCase{"Rounded1234", Rounded, 1234, "1,230"},
                      TextCase{"Rounded98765", Rounded, 98765, "98,800"},
                      TextCase{"Rounded9999", Rounded, 9999, "10,000"},
                      TextCase{"RoundedNegative", Rounded, -45678, "-45,700"},
                      TextCase{"Rounded1005", Rounded, 1005, "1,010"},
                      TextCase{"RoundedMinusOne", Rounded, -1, "-1"},
                      TextCase{"RoundedIntMax", Rounded, 2147483647, "2,150,000,000"},
                      // OBV sums volumes past 2^31: no wrap to a negative or smaller count.
                      TextCase{"Rounded64PastInt", Rounded64, 6000006000.0, "6,000,000,000"},
                      TextCase{"Rounded64Negative", Rounded64, -4294967296.0, "-4,290,000,000"},
                      TextCase{"RoundedOfDouble", FormatRoundedCountOf, 6000006000.4, "6,000,000,000"},
                      TextCase{"RoundedOfHuge", FormatRoundedCountOf, 1e30, "9,200,000,000,000,000,000"},
                      TextCase{"RoundedOfNaN", FormatRoundedCountOf, std::nan(""), "0"},
                      TextCase{"ScaledZero", FormatScaledValue, 0, "0"},
                      TextCase{"ScaledFive", FormatScaledValue, 5, "5.00"},
                      TextCase{"ScaledHalf", FormatScaledValue, 0.5, "0.50"},
                      TextCase{"ScaledSmall", FormatScaledValue, 0.05, "0"},
                      TextCase{"ScaledThousands", FormatScaledValue, 12345, "12.3K"},
                      TextCase{"ScaledMillions", FormatScaledValue, 2500000, "2.50M"},
                      TextCase{"ScaledNegative", FormatScaledValue, -2000, "-2.00K"},
                      TextCase{"ScaledTrillions", FormatScaledValue, 4.5e12, "4.50T"},
                      TextCase{"ScaledTooBig", FormatScaledValue, 1e15, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
