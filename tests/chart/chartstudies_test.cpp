// The study calculators and scales over bars held in a table, without a pane.

#include "controls/chart/studies/studybars.h"
#include "controls/chart/studies/studycalculator.h"
#include "controls/chart/studies/studyscale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace halv;
using namespace halv::chart;

namespace {

struct Bar {
    // No opening price is held, because the bar interface implemented below has no call for it.
    double high, low, close;
    std::int64_t volume = 0;
};

// Rows outside the table read as 0 instead of failing. The tests rely on this when they ask for
// the row after the last bar, or for negative rows.
class TableBars : public CStudyBars {
public:
    explicit TableBars(std::vector<Bar> bars = {}) : m_bars(std::move(bars)) {}
    static TableBars FromCloses(const std::vector<double>& closes, std::int64_t volume = 100)
    {
        std::vector<Bar> bars;
        // High, low and close are equal, so a bar has no range of its own and the movement comes
        // from the closes alone.
        for (double c : closes)
            bars.push_back({c, c, c, volume});
        return TableBars(bars);
    }
    double GetHigh(int row) const override { return Has(row) ? m_bars[size_t(row)].high : 0; }
    double GetLow(int row) const override { return Has(row) ? m_bars[size_t(row)].low : 0; }
    double GetClose(int row) const override { return Has(row) ? m_bars[size_t(row)].close : 0; }
    std::int64_t GetVolume(int row) const override { return Has(row) ? m_bars[size_t(row)].volume : 0; }
    int GetBarCount() const override { return int(m_bars.size()); }
    // Public so that a test can change a bar after a calculator has been built on the table.
    std::vector<Bar> m_bars;

private:
    bool Has(int row) const { return row >= 0 && row < GetBarCount(); }
};

// Marks a row for which a study has no value. The tests preset outputs with it and compare with it
// exactly.
constexpr double kHole = kDefaultStudyHole;

CStudyCalculator::Periods AllPeriods(int n)
{
    CStudyCalculator::Periods p;
    // The MACD short and long periods are separate fields, so they keep their defaults unless a
    // test sets them.
    p.study.fill(n);
    return p;
}

TableBars RandomBars(int count, unsigned seed)
{
    // A fixed seed repeats the same bars in every run of one build. The distributions may give
    // other numbers with another standard library, so tests on these bars compare two calculations
    // and not fixed results.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> move(-1.0, 1.0);
    std::uniform_int_distribution<int> volume(100, 10000);
    std::vector<Bar> bars;
    double c = 100;
    for (int i = 0; i < count; ++i) {
        const double open = c;
        c = std::max(1.0, c + move(gen));
        // High and low lie half a point outside the open and close, so the range is at least 1.
        // Flat bars, which make divisors zero, have to be planted by the tests that want them.
        bars.push_back({std::max(open, c) + 0.5, std::min(open, c) - 0.5, c, volume(gen)});
    }
    return TableBars(bars);
}

} // namespace

TEST(ChartStudies, RsiCoversTheClosesUpToThePreviousRow)
{
    TableBars bars = TableBars::FromCloses({10, 11, 10, 12, 13, 12});
    CStudyCalculator calc(bars);
    calc.SetPeriods(AllPeriods(3));
    // With period 3, three changes need four closes, and row 4 is the first with four closes
    // before it. RSI reports a missing value as -1, not as the hole.
    for (int row = 0; row <= 3; ++row)
        EXPECT_EQ(calc.ComputeRSI(row), -1) << row;
    // The changes +1, -1 and +2 give an average gain of 1 and an average loss of 1/3, so 100 * 1 /
    // (4/3) = 75.
    EXPECT_DOUBLE_EQ(calc.ComputeRSI(4), 75);
    EXPECT_DOUBLE_EQ(calc.ComputeRSI(5), 75); // the row after the first still takes the simple averages
    // The number matches two smoothing steps of (2 * average + change) / 3 from the averages of
    // row 4: the gain goes 1, 1, 2/3 and the loss 1/3, 2/9, 13/27, so 100 * 18 / 31.
    EXPECT_NEAR(calc.ComputeRSI(6), 1800.0 / 31, 1e-9);
}

struct RsiCase {
    const char* name;
    std::vector<double> closes;
    double expected;
};
class ChartStudiesRsiEnds : public testing::TestWithParam<RsiCase> {};
TEST_P(ChartStudiesRsiEnds, Value)
{
    TableBars bars = TableBars::FromCloses(GetParam().closes);
    CStudyCalculator calc(bars);
    calc.SetPeriods(AllPeriods(2));
    // The row asked for is one past the last bar, since RSI at a row uses the closes before it.
    EXPECT_DOUBLE_EQ(calc.ComputeRSI(int(GetParam().closes.size())), GetParam().expected);
}
// Only gains give 100 and only losses 0. Flat closes have neither, so no ratio exists and the
// result is -1.
INSTANTIATE_TEST_SUITE_P(Rows, ChartStudiesRsiEnds,
                         testing::Values(RsiCase{"rising", {1, 2, 3, 4, 5, 6}, 100},
                                         RsiCase{"falling", {6, 5, 4, 3, 2, 1}, 0},
                                         RsiCase{"flat", {5, 5, 5, 5, 5, 5}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartStudies, MomentumRocAndObvRows)
{
    std::vector<Bar> rows;
    const double closes[] = {10, 12, 11, 0, 13, 15};
    for (int i = 0; i < 6; ++i)
        rows.push_back({closes[i], closes[i], closes[i], 100 * (i + 1)});
    TableBars bars(rows);
    CStudyCalculator calc(bars);
    calc.SetPeriods(AllPeriods(2));
    struct Row {
        int row;
        double mom, roc, obv;
    };
    // Momentum is the close minus the close two rows back: row 3 gives 0 - 12 = -12, and ROC makes
    // that -100 percent. OBV adds the volume of a rise and subtracts that of a fall over the last
    // two rows: row 2 is +200 - 300 = -100, and row 3 is -300 - 400 = -700.
    const Row expected[] = {
        {1, kHole, kHole, kHole},
        {2, 1, kHole, -100},
        {3, -12, -100, -700},
        {4, 2, 200.0 / 11, 100},
        {5, 15, kHole, 1100}, // the close two rows back is 0
    };
    for (const Row& r : expected) {
        EXPECT_DOUBLE_EQ(calc.ComputeMomentum(r.row), r.mom) << r.row;
        EXPECT_DOUBLE_EQ(calc.ComputeROC(r.row), r.roc) << r.row;
        EXPECT_DOUBLE_EQ(calc.ComputeOBV(r.row), r.obv) << r.row;
    }
}

TEST(ChartStudies, MacdSignalStartsFromAPartialSumOverTheFullPeriod)
{
    TableBars bars = TableBars::FromCloses({1, 3, 2, 5, 4, 6, 8});
    CStudyCalculator::Periods p = AllPeriods(2);
    p.macdShort = 2;
    p.macdLong = 3;
    struct Row {
        int row;
        double macd, signal;
    };
    // From row 5 the signal is two thirds of the new MACD plus a third of the last signal: 2/3 *
    // 11/24 + 1/3 * 0.375 = 31/72.
    const Row expected[] = {
        {1, kHole, kHole}, {2, 0, kHole}, {3, 0, kHole}, {4, 0.25, 0.375}, {5, 11.0 / 24, 31.0 / 72}, {6, 97.0 / 144, 16.0 / 27},
    };
    // One calculator goes through the rows in order and can carry its averages along, while a
    // fresh one per row has to begin at the start. Both must give the same numbers.
    CStudyCalculator running(bars);
    running.SetPeriods(p);
    for (const Row& r : expected) {
        CStudyCalculator fresh(bars);
        fresh.SetPeriods(p);
        for (CStudyCalculator* calc : {&running, &fresh}) {
            // Preset to the hole, so a row that the calculator leaves unwritten also counts as
            // undefined.
            double macd = kHole, signal = kHole;
            calc->ComputeMACD(r.row, macd, signal);
            EXPECT_NEAR(macd, r.macd, 1e-12) << r.row;
            EXPECT_NEAR(signal, r.signal, 1e-12) << r.row;
        }
    }
}

TEST(ChartStudies, StochasticsFastRowsAndAnyPriceRange)
{
    const std::vector<Bar> rows{{10, 8, 9}, {12, 9, 11}, {13, 10, 12}, {12, 9, 10}, {14, 11, 14}};
    TableBars bars(rows);
    CStudyCalculator calc(bars);
    calc.SetPeriods(AllPeriods(2));
    struct Row {
        int row;
        double k, d;
    };
    // The window is the row and the two before it: row 2 has high 13, low 8 and close 12, so 80,
    // and row 3 has 13, 9 and 10, so 25. At row 4 D is the mean of those two, 52.5, and K is still
    // 25, the value of the row before.
    for (const Row& r : {Row{1, kHole, kHole}, Row{2, 80, kHole}, Row{3, 25, kHole}, Row{4, 25, 52.5}}) {
        double k = kHole, d = kHole;
        calc.ComputeStochastic(r.row, true, k, d);
        EXPECT_DOUBLE_EQ(k, r.k) << r.row;
        EXPECT_DOUBLE_EQ(d, r.d) << r.row;
    }
    // Prices beyond a million and a flat window.
    TableBars big({{3e6, 2e6, 2.5e6}, {3e6, 2e6, 2.5e6}, {4e6, 3e6, 3.5e6}});
    CStudyCalculator bigCalc(big);
    // The window reaches from 2e6 to 4e6 and the close is 3.5e6, so 75. A starting low of a fixed
    // million would miss such prices.
    EXPECT_DOUBLE_EQ(bigCalc.ComputeRawStochastic(2, 2), 75);
    TableBars flat = TableBars::FromCloses({5, 5, 5});
    // Highest equals lowest, so the position in the range is 0 / 0; the middle, 50, is given
    // instead.
    EXPECT_DOUBLE_EQ(CStudyCalculator(flat).ComputeRawStochastic(2, 2), 50);
}

TEST(ChartStudies, SlowStochasticsNeedFourPeriods)
{
    TableBars bars = RandomBars(40, 7);
    CStudyCalculator calc(bars);
    calc.SetPeriods(AllPeriods(5));
    // Below two periods, 10 rows here, even K has no value.
    for (int row = 0; row < 10; ++row) {
        double k = kHole, d = kHole;
        calc.ComputeStochastic(row, false, k, d);
        EXPECT_EQ(k, kHole) << row;
    }
    double k = kHole, d = kHole;
    // At row 12 K exists but D does not, and K is the fast D of the same row. At row 20, four
    // periods in, D exists too and K is taken from row 19, the same step back as in the fast case.
    calc.ComputeStochastic(12, false, k, d);
    EXPECT_DOUBLE_EQ(k, calc.ComputeFastStochasticD(12, 5));
    EXPECT_EQ(d, kHole);
    calc.ComputeStochastic(20, false, k, d);
    EXPECT_DOUBLE_EQ(k, calc.ComputeFastStochasticD(19, 5));
    EXPECT_GE(d, 0);
}

// The one-pass range gives each row's values as the row-by-row function
// does: holes in the same places, numbers within rounding.
struct StochasticRangeCase {
    const char* name;
    int period;
    bool fast;
    int first, count;
};
class ChartStudiesStochasticRange : public ::testing::TestWithParam<StochasticRangeCase> {};

TEST_P(ChartStudiesStochasticRange, SameAsRowByRow)
{
    const StochasticRangeCase& c = GetParam();
    TableBars bars = RandomBars(700, 11);
    // A flat stretch (highest = lowest), a bar closing outside its range,
    // and a price beyond a million.
    for (int i = 200; i < 260; ++i)
        bars.m_bars[size_t(i)] = {70, 70, 70, 100};
    // A close below its own low can push the raw value under 0, which the two ways of calculating
    // must treat alike.
    bars.m_bars[300].close = bars.m_bars[300].low - 5;
    bars.m_bars[400] = {2e6, 1.5e6, 1.8e6, 100};
    CStudyCalculator calc(bars);
    calc.SetPeriods(AllPeriods(c.period));
    // The outputs need one element for each requested row, and the preset hole marks the rows that
    // receive no number.
    std::vector<double> k(size_t(c.count), kHole), d(size_t(c.count), kHole);
    calc.ComputeStochasticRange(c.first, c.count, c.fast, k, d);
    int defined = 0;
    for (int i = 0; i < c.count; ++i) {
        const int row = c.first + i;
        double ek = kHole, ed = kHole;
        calc.ComputeStochastic(row, c.fast, ek, ed);
        for (const auto& [got, expected] : {std::pair{k[size_t(i)], ek}, std::pair{d[size_t(i)], ed}}) {
            // Holes are compared exactly, so a number that merely comes close to the marker does
            // not pass for one.
            if (expected == kHole)
                EXPECT_EQ(got, kHole) << "row " << row;
            else
                EXPECT_NEAR(got, expected, 1e-9) << "row " << row;
        }
        // Counts the rows with a D, so that a range made of nothing but holes is noticed below.
        defined += d[size_t(i)] != kHole;
    }
    // Past four periods D must exist somewhere. The condition leaves out the period of 999, which
    // the 700 bars cannot fill.
    if (c.first + c.count > 4 * c.period) {
        EXPECT_GT(defined, 0);
    }
}

// The ranges begin before the data, in the middle of it and near its end: rows 650 to 769 run past
// the last bar at 699, and rows -10 to 29 start before the first. A range that begins midway must
// still take in the earlier rows its windows need.
INSTANTIATE_TEST_SUITE_P(
    Periods, ChartStudiesStochasticRange,
    ::testing::Values(StochasticRangeCase{"SlowOneFromTheStart", 1, false, 0, 700},
                      StochasticRangeCase{"FastOne", 1, true, 0, 700},
                      StochasticRangeCase{"SlowFiveMidway", 5, false, 150, 400},
                      StochasticRangeCase{"FastFourteenMidway", 14, true, 33, 500},
                      StochasticRangeCase{"SlowHundredFromTheStart", 100, false, 0, 700},
                      StochasticRangeCase{"SlowHundredPastTheData", 100, false, 650, 120},
                      StochasticRangeCase{"SlowLongerThanTheData", 999, false, 0, 700},
                      StochasticRangeCase{"NegativeFirstRow", 5, true, -10, 40}),
    [](const auto& info) { return std::string(info.param.name); });

// OBV and the money flows carry their window sums from row to row: a pass
// in row order gives what each row computed on its own gives.
class ChartStudiesRunningSums : public ::testing::TestWithParam<int> {};

TEST_P(ChartStudiesRunningSums, SameAsEachRowOnItsOwn)
{
    TableBars bars = RandomBars(1500, 5);
    for (int i = 500; i < 700; ++i)
        bars.m_bars[size_t(i)] = {70, 70, 70, 100}; // no flow either way
    // A bar without volume adds nothing to a sum, but it must still enter and leave the window in
    // its turn.
    bars.m_bars[900].volume = 0;
    // Both read the same bars, so a difference can come only from the sums one of them carries.
    CStudyCalculator running(bars), own(bars);
    running.SetPeriods(AllPeriods(GetParam()));
    own.SetPeriods(AllPeriods(GetParam()));
    for (int row = 0; row < 1500; ++row) {
        double p1 = kHole, n1 = kHole, p2 = kHole, n2 = kHole;
        running.ComputeMoneyFlow(row, p1, n1);
        const double obv = running.ComputeOBV(row), mfi = running.ComputeMFI(row);
        // Reset drops the carried sums, so each value is computed on its own. It is repeated
        // before each study, since the call before it may have left sums for this very row.
        own.Reset();
        own.ComputeMoneyFlow(row, p2, n2);
        own.Reset();
        // OBV adds and subtracts whole volumes, which doubles hold exactly at this size, so the
        // two must be equal to the last bit.
        EXPECT_EQ(obv, own.ComputeOBV(row)) << "row " << row;
        own.Reset();
        const double ownMfi = own.ComputeMFI(row);
        for (const auto& [got, expected] : {std::pair{p1, p2}, std::pair{n1, n2}, std::pair{mfi, ownMfi}}) {
            if (expected == kHole)
                EXPECT_EQ(got, kHole) << "row " << row;
            else
                EXPECT_NEAR(got, expected, 1e-9 * std::max(1.0, std::abs(expected))) << "row " << row;
        }
    }
}

// Period 1 replaces nearly the whole window at each row, while 999 keeps adding for most of the
// 1500 rows before anything leaves.
INSTANTIATE_TEST_SUITE_P(Periods, ChartStudiesRunningSums, ::testing::Values(1, 14, 999));

TEST(ChartStudies, MoneyFlowAndIndexRows)
{
    // A volume of 3 cancels the division by 3 in the typical price, so a bar's flow is simply high
    // + low + close: 27, 32, 35, 31 and 39.
    const std::vector<Bar> rows{{10, 8, 9, 3}, {12, 9, 11, 3}, {13, 10, 12, 3}, {12, 9, 10, 3}, {15, 11, 13, 3}};
    TableBars bars(rows);
    CStudyCalculator calc(bars);
    calc.SetPeriods(AllPeriods(1));
    double pos = kHole, neg = kHole;
    calc.ComputeMoneyFlow(1, pos, neg);
    EXPECT_EQ(pos, kHole);
    calc.ComputeMoneyFlow(2, pos, neg);
    // Period 1 still covers two rows: 32 and 35 are both rises, so 67 is positive flow and nothing
    // is negative.
    EXPECT_DOUBLE_EQ(pos, 67);
    EXPECT_DOUBLE_EQ(neg, 0);
    EXPECT_EQ(calc.ComputeMFI(1), kHole);
    EXPECT_DOUBLE_EQ(calc.ComputeMFI(2), 100);
    // Row 3 falls with 31 and row 4 rises with 39, so the index is 100 * 39 / 70, written here as
    // a distance from the middle, 50.
    EXPECT_NEAR(calc.ComputeMFI(4), (39.0 - 31.0) * 50 / 70 + 50, 1e-12);
    TableBars flat = TableBars::FromCloses({5, 5, 5, 5});
    CStudyCalculator flatCalc(flat);
    flatCalc.SetPeriods(AllPeriods(1));
    EXPECT_EQ(flatCalc.ComputeMFI(3), kHole); // no rise and no fall: no index
}

TEST(ChartStudies, MoneyFlowIndexStaysWithinItsRangeWhenEveryFlowFalls)
{
    // Rises with odd prices and volumes, then only falls: the running sums
    // take the rises off again and leave a rounding residue, not an index
    // below 0 ("MFI: -0.0000").
    std::vector<Bar> rows;
    double price = 120.37;
    for (int i = 0; i < 40; ++i, price += 0.13 + i % 7 * 0.0731)
        rows.push_back({price + 0.21, price - 0.17, price, 1000 + i * 337});
    for (int i = 0; i < 60; ++i, price -= 0.07 + i % 5 * 0.0517)
        rows.push_back({price + 0.11, price - 0.19, price, 900 + i * 211});
    TableBars bars(rows);
    for (const int period : {3, 14}) {
        // One calculator serves all the rows of a period, because the residue builds up only in
        // sums that are carried along.
        CStudyCalculator calc(bars);
        calc.SetPeriods(AllPeriods(period));
        // The loop ends one row past the last bar, which is asked for as well and must also stay
        // in range.
        for (int row = 1; row <= int(rows.size()); ++row) {
            const double v = calc.ComputeMFI(row);
            if (v == kHole)
                continue;
            EXPECT_GE(v, 0.0) << period << " " << row;
            EXPECT_LE(v, 100.0) << period << " " << row;
            // By this row the last rise has left the window whatever the period, so the index must
            // be exactly 0.
            if (row > 40 + period + 2) {
                EXPECT_EQ(v, 0.0) << period << " " << row;
                // -0.0 compares equal to 0.0, so the sign needs its own check; without it the text
                // could still show a minus.
                EXPECT_FALSE(std::signbit(v)) << period << " " << row;
            }
        }
    }
}

struct MoveCase {
    const char* name;
    double h, l, ph, pl, plus, minus;
};
class ChartStudiesMoves : public testing::TestWithParam<MoveCase> {};
TEST_P(ChartStudiesMoves, AbsoluteChanges)
{
    const MoveCase& c = GetParam();
    // Preset to -1, which no case expects, so an output left unwritten is noticed.
    double plus = -1, minus = -1;
    CStudyCalculator::ComputeDirectionalMovement(c.h, c.l, c.ph, c.pl, plus, minus);
    EXPECT_EQ(plus, c.plus);
    EXPECT_EQ(minus, c.minus);
}
// The larger of the two absolute changes wins and the other side gets 0. In the second row the
// high falls by 2 and the low by 1, so plus is 2 although the price went down. Equal changes, 1
// and 1 in the last row, give 0 on both sides.
INSTANTIATE_TEST_SUITE_P(Rows, ChartStudiesMoves,
                         testing::Values(MoveCase{"upMove", 12, 9, 10, 8, 2, 0},
                                         MoveCase{"fallOfTheHighCounts", 10, 7, 12, 8, 2, 0},
                                         MoveCase{"downMove", 11, 6, 11, 8, 0, 2},
                                         MoveCase{"equal", 13, 10, 12, 9, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartStudies, TrueRangeTakesThePreviousClose)
{
    // The previous close widens the bar: with 12 above it, 12 - 8 = 4; with 9 inside it, the bar's
    // own 2; with 5 below it, 10 - 5 = 5.
    EXPECT_EQ(CStudyCalculator::TrueRange(10, 8, 12), 4);
    EXPECT_EQ(CStudyCalculator::TrueRange(10, 8, 9), 2);
    EXPECT_EQ(CStudyCalculator::TrueRange(10, 8, 5), 5);
}

TEST(ChartStudies, AdxRowsWithPeriodOne)
{
    const std::vector<Bar> rows{{10, 8, 9}, {12, 9, 11}, {13, 10, 12}, {12, 9, 10}, {15, 11, 14}};
    TableBars bars(rows);
    CStudyCalculator calc(bars);
    calc.SetPeriods(AllPeriods(1));
    struct Row {
        int row;
        double plus, minus, adx;
    };
    // Row 1 has a plus move of 2 over a true range of 3, so 200 / 3. Row 4 moves 3 over 15 - 10 =
    // 5, so 60, and with no minus side the average is 100. The holes listed for rows 2 and 3 are
    // placeholders, as the loop compares those rows with 0.
    for (const Row& r : {Row{0, kHole, kHole, kHole}, Row{1, 200.0 / 3, 0, kHole}, Row{2, kHole, kHole, 0},
                         Row{3, kHole, kHole, 0}, Row{4, 60, 0, 100}}) {
        double plus = kHole, minus = kHole, adx = kHole;
        calc.ComputeADX(r.row, plus, minus, adx);
        // No movement at all: no indicator, and the average stays where it was.
        if (r.row == 2 || r.row == 3) {
            EXPECT_EQ(plus, 0) << r.row;
            EXPECT_EQ(minus, 0) << r.row;
        } else {
            EXPECT_DOUBLE_EQ(plus, r.plus) << r.row;
            EXPECT_DOUBLE_EQ(minus, r.minus) << r.row;
        }
        EXPECT_DOUBLE_EQ(adx, r.adx) << r.row;
    }
    TableBars flat = TableBars::FromCloses({5, 5, 5, 5, 5});
    CStudyCalculator flatCalc(flat);
    flatCalc.SetPeriods(AllPeriods(1));
    // Preset to 1, so the holes expected below show that the call itself writes them when there is
    // nothing to divide by.
    double plus = 1, minus = 1, adx = 1;
    flatCalc.ComputeADX(3, plus, minus, adx);
    EXPECT_EQ(plus, kHole); // a true range of 0
    EXPECT_EQ(minus, kHole);
}

// Running averages per calculator: two data sets interleaved, and a changed
// bar, give what a fresh walk from the start gives.
TEST(ChartStudies, RunningAveragesNeverMixDataSets)
{
    TableBars a = RandomBars(200, 1), b = RandomBars(200, 2);
    CStudyCalculator ca(a), cb(b);
    const auto same = [](CStudyCalculator& running, const CStudyBars& bars, int row) {
        // The fresh calculator takes over the periods, so the two differ only in the rows computed
        // before.
        CStudyCalculator fresh(bars);
        fresh.SetPeriods(running.GetPeriods());
        EXPECT_DOUBLE_EQ(running.ComputeRSI(row), fresh.ComputeRSI(row)) << row;
        double m1 = 0, s1 = 0, m2 = 0, s2 = 0;
        running.ComputeMACD(row, m1, s1);
        fresh.ComputeMACD(row, m2, s2);
        EXPECT_NEAR(m1, m2, 1e-9) << row;
        EXPECT_NEAR(s1, s2, 1e-9) << row;
        double p1 = 0, n1 = 0, x1 = 0, p2 = 0, n2 = 0, x2 = 0;
        running.ComputeADX(row, p1, n1, x1);
        fresh.ComputeADX(row, p2, n2, x2);
        EXPECT_NEAR(p1, p2, 1e-9) << row;
        EXPECT_NEAR(n1, n2, 1e-9) << row;
        EXPECT_NEAR(x1, x2, 1e-9) << row;
    };
    // The two calculators take turns on the same row numbers, so an average kept in common, or
    // looked up by row alone, would give one the numbers of the other.
    for (int row = 100; row < 150; ++row) {
        same(ca, a, row);
        same(cb, b, row);
    }
    // The calculator has already been through row 149, so averages it kept may be out of date. The
    // high rises with the close to keep the bar consistent, and row 150 is the first whose RSI
    // includes that close.
    a.m_bars[149].close += 3; // the last bar changed
    a.m_bars[149].high += 3;
    same(ca, a, 150);
}

TEST(ChartStudies, PeriodsOutsideTheAllowedRangeTakeTheirDefaults)
{
    TableBars bars = TableBars::FromCloses({1, 2});
    CStudyCalculator calc(bars);
    // 0 is outside the range for every study, so each falls back to its own default. The volume
    // study is set apart because its 1 is valid.
    CStudyCalculator::Periods p = AllPeriods(0);
    p.study[kVolumeStudy] = 1; // all data
    // A short period above the long one invalidates the pair, and both go back to their defaults.
    p.macdShort = 20;
    p.macdLong = 10;
    calc.SetPeriods(p);
    for (int i = 0; i < kStudyTypes; ++i)
        EXPECT_EQ(calc.Period(i), i == kVolumeStudy ? 1 : kDefaultStudyPeriods[size_t(i)]) << i;
    EXPECT_EQ(calc.GetPeriods().macdShort, kDefaultMacdShort);
    EXPECT_EQ(calc.GetPeriods().macdLong, kDefaultMacdLong);
}

TEST(ChartStudies, OneBarAndBadPricesGiveNoNumbersThatAreNot)
{
    for (const TableBars& bars : {TableBars::FromCloses({0}), TableBars({{-1, -2, -1, -5}, {0, 0, 0, 0}})}) {
        CStudyCalculator calc(bars);
        calc.SetPeriods(AllPeriods(1));
        // Rows run past the one or two bars given, so missing data is covered along with zero and
        // negative prices and a negative volume. The hole is itself a finite number, so it passes
        // the check below.
        for (int row = 0; row < 4; ++row) {
            double v[7] = {kHole, kHole, kHole, kHole, kHole, kHole, kHole};
            v[0] = calc.ComputeRSI(row);
            v[1] = calc.ComputeROC(row);
            v[2] = calc.ComputeMFI(row);
            calc.ComputeMACD(row, v[3], v[4]);
            calc.ComputeADX(row, v[5], v[6], v[6]);
            for (double x : v)
                EXPECT_TRUE(std::isfinite(x)) << row;
        }
    }
}

struct TickCase {
    const char* name;
    double high, low;
    double first, step;
    int exponent;
};
class ChartStudiesTicks : public testing::TestWithParam<TickCase> {};
TEST_P(ChartStudiesTicks, Step)
{
    // The last argument asks for about four steps: the first row spans 103, and 103 / 4 = 25.75
    // comes down to 25.
    const auto t = CStudyScale::ComputeTickStep(GetParam().high, GetParam().low, 4);
    EXPECT_DOUBLE_EQ(t.first, GetParam().first);
    EXPECT_DOUBLE_EQ(t.step, GetParam().step);
    EXPECT_EQ(t.exponent, GetParam().exponent);
}
// The step is 25 times ten to the exponent, so 2500 goes with 2 and 0.25 with -2. The first tick
// is the multiple of the step at or below the low, which takes -1.5 to -25. An empty range falls
// back to a step of 1 from the value itself.
INSTANTIATE_TEST_SUITE_P(Rows, ChartStudiesTicks,
                         testing::Values(TickCase{"hundred", 101.5, -1.5, -25, 25, 0},
                                         TickCase{"thousands", 10150, -150, -2500, 2500, 2},
                                         TickCase{"millions", 10150000, -150000, -2500000, 2500000, 5},
                                         TickCase{"quarters", 1.015, -0.015, -0.25, 0.25, -2},
                                         TickCase{"empty", 5, 5, 5, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AxisCase {
    const char* name;
    double max, min;
    std::vector<const char*> labels;
};
class ChartStudiesValueAxis : public testing::TestWithParam<AxisCase> {};
TEST_P(ChartStudiesValueAxis, Labels)
{
    const auto axis = CStudyScale::ValueAxis(GetParam().max, GetParam().min);
    std::vector<std::string> texts, expected;
    for (const auto& l : axis.labels)
        texts.push_back(l.text.toStdString());
    for (const char* t : GetParam().labels)
        expected.emplace_back(t);
    EXPECT_EQ(texts, expected);
}
// Five labels run up from the first tick, so a maximum of 100 ends at 75. The suffix and the
// decimals are shared by the whole axis, which is why zero reads "0.0K" there. A maximum below the
// minimum means that no value was found, so there are no labels, while all zeros are treated like
// 0 to 1.
INSTANTIATE_TEST_SUITE_P(Rows, ChartStudiesValueAxis,
                         testing::Values(AxisCase{"constantHundred", 100, 100, {"-25", "0", "25", "50", "75"}},
                                         AxisCase{"thousands", 10000, 0, {"-2.5K", "0.0K", "2.5K", "5.0K", "7.5K"}},
                                         AxisCase{"millions", 1e7, 0, {"-2.5M", "0.0M", "2.5M", "5.0M", "7.5M"}},
                                         AxisCase{"quarters", 1, 0, {"-0.25", "0.00", "0.25", "0.50", "0.75"}},
                                         AxisCase{"nothingDefined", -1e8, 1e8, {}},
                                         AxisCase{"allZero", 0, 0, {"-0.25", "0.00", "0.25", "0.50", "0.75"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartStudies, ConstantValueAxisRange)
{
    const auto axis = CStudyScale::ValueAxis(100, 100);
    EXPECT_TRUE(axis.valid);
    // A constant 100 is stretched down to 0, and a margin of 1.5 percent gives 101.5 at the top.
    // The same margin below 0 puts the first tick at -25, while min stays at 0.
    EXPECT_DOUBLE_EQ(axis.top, 101.5);
    EXPECT_DOUBLE_EQ(axis.first, -25);
    EXPECT_DOUBLE_EQ(axis.min, 0);
    EXPECT_DOUBLE_EQ(axis.step, 25);
    EXPECT_FALSE(CStudyScale::ValueAxis(-1e8, 1e8).valid);
}

struct VolumeAxisCase {
    const char* name;
    std::int64_t max;
    double top;
    std::vector<const char*> labels;
};
class ChartStudiesVolumeAxis : public testing::TestWithParam<VolumeAxisCase> {};
TEST_P(ChartStudiesVolumeAxis, Labels)
{
    const auto axis = CStudyScale::VolumeAxis(GetParam().max);
    EXPECT_DOUBLE_EQ(axis.top, GetParam().top);
    std::vector<std::string> texts, expected;
    for (const auto& l : axis.labels)
        texts.push_back(l.text.toStdString());
    for (const char* t : GetParam().labels)
        expected.emplace_back(t);
    EXPECT_EQ(texts, expected);
}
// The top lies 4 percent above the maximum, so 50000 gives 52000. A maximum of 7 or -5 is treated
// as 1000, which keeps a usable axis for tiny or negative volumes.
INSTANTIATE_TEST_SUITE_P(Rows, ChartStudiesVolumeAxis,
                         testing::Values(VolumeAxisCase{"belowTen", 7, 1040, {"200", "400", "600", "800", "1000"}},
                                         VolumeAxisCase{"negative", -5, 1040, {"200", "400", "600", "800", "1000"}},
                                         VolumeAxisCase{"fiftyThousand", 50000, 52000, {"10K", "20K", "30K", "40K", "50K"}},
                                         VolumeAxisCase{"billions", 3000000000LL, 3120000000.0, {"1B", "2B", "3B"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartStudies, VolumesBeyond32BitsShareOneDivisor)
{
    const auto s = CStudyScale::ScaleVolumes({1234, 3000000000LL, 57});
    // 3000000000 is above the signed 32-bit limit of 2147483647, and one division by 10 brings it
    // below. The others are divided as well, so the bars keep their proportions, and the remainder
    // is dropped: 57 becomes 5.
    EXPECT_EQ(s.divisor, 10);
    EXPECT_EQ(s.values, (std::vector<std::int64_t>{123, 300000000, 5}));
    const auto plain = CStudyScale::ScaleVolumes({1, 2});
    // Volumes that already fit are left undivided.
    EXPECT_EQ(plain.divisor, 1);
}
