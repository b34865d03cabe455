// What the chart window decides on its panes' mouse and keys, and where a
// printed chart goes on the page, without a window.
#include "controls/chart/panes/histchartdrawmanager.h"
#include "controls/chart/window/chartpaneevents.h"
#include "controls/chart/window/chartprintlayout.h"
#include "outside/chart2d/chart2ddefs.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::chart;
using Items = CChartPaneEvents::PaneItems;
using DM = CHistChartDrawManager;

namespace {

// The result pairs a bar number counted from 1 with its distance in pixels. At (21, 70) the height
// lies within bar 2, so only the one pixel sideways counts.
TEST(ChartPaneEvents, TheNearestBarIsMeasuredToItsHighLowLine)
{
    // Bars at x 10, 20, 30 from y 50 (high) to 100 (low).
    const std::vector<std::pair<QPoint, QPoint>> bars = {
        {{10, 50}, {10, 100}}, {{20, 50}, {20, 100}}, {{30, 50}, {30, 100}}};
    EXPECT_EQ(CChartPaneEvents::NearestSegment({21, 70}, bars), std::make_pair(2, 1));
    EXPECT_EQ(CChartPaneEvents::NearestSegment({30, 40}, bars), std::make_pair(3, 10)) << "above: to the high";
    EXPECT_EQ(CChartPaneEvents::NearestSegment({15, 60}, bars), std::make_pair(1, 5)) << "a tie keeps the first";
    // Without bars the number is 0, which is free because counting starts at 1, and the distance
    // is kNoDistance.
    EXPECT_EQ(CChartPaneEvents::NearestSegment({15, 60}, {}), std::make_pair(0, CChartPaneEvents::kNoDistance));
    // High and low may coincide, which leaves a segment of no length. It is then measured as a
    // point: 3 across and 4 down give 5.
    EXPECT_EQ(CChartPaneEvents::SegmentDistance({3, 4}, {0, 0}, {0, 0}), 5);
}

struct AnchorCase {
    const char* name;
    QPoint pixel;
    int clickX;
    int anchor;
};
class TipAnchor : public testing::TestWithParam<AnchorCase> {};
// The pixel is taken relative to the plot, so the rectangle's offset of 60 and 17 plays no part in
// the halves. A height of exactly 100 still counts as the upper half.
TEST_P(TipAnchor, ByQuadrant)
{
    // Plot 400 x 200: halves at 200 and 100.
    EXPECT_EQ(CChartPaneEvents::TipAnchor(GetParam().pixel, GetParam().clickX, QRect(60, 17, 400, 200)),
              GetParam().anchor);
}
INSTANTIATE_TEST_SUITE_P(Rows, TipAnchor,
                         testing::Values(AnchorCase{"lowerLeft", {50, 150}, 50, chart2d::kAnchorNorthEast},
                                         AnchorCase{"lowerRight", {300, 150}, 300, chart2d::kAnchorNorthWest},
                                         AnchorCase{"upperLeft", {50, 100}, 50, chart2d::kAnchorSouthEast},
                                         AnchorCase{"upperRight", {300, 40}, 200, chart2d::kAnchorSouthWest}),
                         [](const auto& info) { return std::string(info.param.name); });

// The maximized field is a pane number, with 999 when no pane is maximized. Studies matters only
// to the price pane.
struct MenuCase {
    const char* name;
    int pane;
    bool minimized;
    int maximized;
    int studies;
    Items items;
};
class PaneMenu : public testing::TestWithParam<MenuCase> {};
TEST_P(PaneMenu, Enabling)
{
    const MenuCase& c = GetParam();
    // Pane 0 is the price pane and has its own function, because it also needs the number of
    // studies: without any, all three items are off, as the pane has no neighbour to share the
    // window with.
    const Items items = c.pane == 0 ? CChartPaneEvents::PricePaneItems(c.studies, c.minimized, c.maximized)
                                    : CChartPaneEvents::StudyPaneItems(c.pane, c.minimized, c.maximized);
    EXPECT_EQ(items.maximize, c.items.maximize);
    EXPECT_EQ(items.restore, c.items.restore);
    EXPECT_EQ(items.minimize, c.items.minimize);
}
// A pane that stands aside for another maximized one gets the same items as a minimized pane. The
// last lambda turns the row name into the test name, which GoogleTest allows only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, PaneMenu,
    testing::Values(MenuCase{"studyPlain", 1, false, 999, 2, {true, false, true}},
                    MenuCase{"studyMinimized", 1, true, 999, 2, {true, true, false}},
                    MenuCase{"studyMaximized", 1, false, 1, 2, {false, true, true}},
                    MenuCase{"studyOtherMaximized", 2, false, 1, 2, {true, true, false}},
                    MenuCase{"priceNoStudies", 0, false, 999, 0, {false, false, false}},
                    MenuCase{"pricePlain", 0, false, 999, 1, {true, false, true}},
                    MenuCase{"priceMaximized", 0, false, 0, 1, {false, true, true}},
                    MenuCase{"priceMinimized", 0, true, 999, 1, {true, true, false}},
                    MenuCase{"priceOtherMaximized", 0, false, 1, 1, {true, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// A hole is a bar without prices; the test then passes an empty optional.
struct QuestionCase {
    const char* name;
    int dataType;
    bool hole;
    const char* text;
};
class DeletionQuestion : public testing::TestWithParam<QuestionCase> {};
TEST_P(DeletionQuestion, Text)
{
    const QuestionCase& c = GetParam();
    std::optional<std::vector<double>> prices;
    if (!c.hole)
        prices = std::vector<double>{101.255, 99.5, 100, 100.75};
    EXPECT_EQ(CChartPaneEvents::IntervalQuestion(c.dataType, "09:31:00", "2026/12/11", prices).toStdString(), c.text);
}
INSTANTIATE_TEST_SUITE_P(
    Rows, DeletionQuestion,
    testing::Values(QuestionCase{"minute", DM::Minute, false,
                                 "Do you really want to delete this interval?\n\nTime: 09:31:00 on 2026/12/11\n"
                                 "Hi: 101.25, Low: 99.50, Open: 100.00, Close: 100.75\n"},
                    QuestionCase{"daily", DM::Daily, false,
                                 "Do you really want to delete this interval?\n\nDate: 2026/12/11\n"
                                 "Hi: 101.25, Low: 99.50, Open: 100.00, Close: 100.75\n"},
                    QuestionCase{"weeklyHole", DM::Weekly, true,
                                 "Do you really want to delete this interval?\n\nWeek ending: 2026/12/11\n"},
                    QuestionCase{"monthlyHole", DM::Monthly, true,
                                 "Do you really want to delete this interval?\n\nMonth ending: 2026/12/11\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Volume is grouped in thousands, and at 0 the label goes together with the number, leaving a
// single space before Time.
TEST(ChartPaneEvents, TheTickQuestionLeavesOutAVolumeOfZero)
{
    EXPECT_EQ(CChartPaneEvents::TickQuestion(81.5, 12500, "09:30:01", "2026/12/14").toStdString(),
              "Do you really want to delete this tick?\n\nPrice: 81.50 Volume: 12,500 Time: 09:30:01 on 2026/12/14");
    EXPECT_EQ(CChartPaneEvents::TickQuestion(81.5, 0, "09:30:01", "2026/12/14").toStdString(),
              "Do you really want to delete this tick?\n\nPrice: 81.50 Time: 09:30:01 on 2026/12/14");
}

TEST(ChartPaneEvents, OnlyLettersAndDigitsStartASymbol)
{
    EXPECT_EQ(CChartPaneEvents::SymbolStart("a"), "A");
    EXPECT_EQ(CChartPaneEvents::SymbolStart("7"), "7");
    // Decoding from UTF-8 makes the last entry one character, an accented letter. It is refused
    // for lying outside A to Z and not for its length, unlike ab, which is too long.
    for (const char* text : {"", "!", " ", "(", "`", "\x1b", "ab", "\xc3\xa9"})
        EXPECT_EQ(CChartPaneEvents::SymbolStart(QString::fromUtf8(text)), "") << text;
}

struct FitCase {
    const char* name;
    QSize picture;
    QRect area;
    QRect placed;
};
class PrintFit : public testing::TestWithParam<FitCase> {};
// One scale serves both directions, the smaller of the two ratios. For the landscape row that is 2
// rather than 2.5, giving 1800 x 1200 and a top of (1500 - 1200) / 2 = 150.
TEST_P(PrintFit, IsotropicAndCentred)
{
    EXPECT_EQ(CChartPrintLayout::Fit(GetParam().picture, GetParam().area), GetParam().placed);
}
// The portrait row scales by 1000 / 1200, so 900 becomes 750 and the left edge is 10 + 250 / 2 =
// 135; the area's own offset must be added. A picture without width has no ratio and gives an
// empty rectangle.
INSTANTIATE_TEST_SUITE_P(
    Rows, PrintFit,
    testing::Values(
        // Landscape page, wide picture: by the width, centred down.
        FitCase{"landscape", {900, 600}, {0, 0, 1800, 1500}, {0, 150, 1800, 1200}},
        // Portrait page, a tall picture: by the height, centred across.
        FitCase{"portrait", {900, 1200}, {10, 20, 1000, 1000}, {135, 20, 750, 1000}},
        FitCase{"empty", {0, 600}, {0, 0, 100, 100}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two tabs separate the name from the time, and hours, minutes and seconds are padded to two
// digits, so 9:05:07 prints as 09:05:07.
TEST(ChartPrintLayout, TheTitleNamesSymbolKindAndTime)
{
    EXPECT_EQ(CChartPrintLayout::Title("IBM", "5-Minute Chart", QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)))
                  .toStdString(),
              "IBM 5-Minute Chart\t\t09:05:07 on 2026/12/15");
}

} // namespace
