#pragma once

// The study values of one pane over a source of bars. The RSI, MACD and ADX
// averages run on from the previous row, so a pass over rows in increasing
// order costs one walk from the start plus one step a row. Each calculator
// keeps its own running averages and drops them when the bars they came
// from changed, so two charts (or a new symbol) never mix.

#include "controls/chart/studies/studyconstants.h"

#include <array>
#include <cstddef>
#include <vector>

namespace halv::chart {

class CStudyBars;

class CStudyCalculator {
public:
    struct Periods {
        std::array<int, kStudyTypes> study = kDefaultStudyPeriods;
        int macdShort = kDefaultMacdShort;
        int macdLong = kDefaultMacdLong;
    };

    explicit CStudyCalculator(const CStudyBars& bars, double hole = kDefaultStudyHole);

    // Periods outside the allowed range become their defaults.
    void SetPeriods(const Periods& periods);
    const Periods& GetPeriods() const { return m_periods; }
    int Period(int study) const { return m_periods.study[static_cast<std::size_t>(study)]; }
    double Hole() const { return m_hole; }
    void SetHole(double hole) { m_hole = hole; }
    // Forgets the running averages (new data set, removed or changed rows).
    void Reset();

    // RSI shown at a row (covers the closes up to row - 1), or -1.
    double ComputeRSI(int row);
    double ComputeMomentum(int row) const;
    double ComputeROC(int row) const;
    double ComputeOBV(int row) const;
    // Writes what exists for the row, leaves the other output as it was.
    void ComputeMACD(int row, double& macd, double& signal);

    double ComputeRawStochastic(int row, int n) const;
    double ComputeFastStochastic(int row, int n, double& k) const;
    double ComputeFastStochasticD(int row, int n) const;
    double ComputeSlowStochastic(int row, int n, double& k) const;
    void ComputeStochastic(int row, bool fast, double& k, double& d) const;
    // ComputeStochastic for rows first .. first + count - 1 in one pass:
    // each raw %K once, from a running lowest low and highest high, and the
    // averages as running sums (summed afresh every period rows, so they keep
    // to the row-by-row values within rounding). k and d hold count values,
    // set where ComputeStochastic would set them and left alone elsewhere.
    void ComputeStochasticRange(int first, int count, bool fast, std::vector<double>& k,
                                std::vector<double>& d) const;

    double TypicalPrice(int row) const;
    void ComputeMoneyFlow(int row, double& positive, double& negative) const;
    double ComputeMFI(int row) const;

    static double TrueRange(double high, double low, double previousClose);
    static void ComputeDirectionalMovement(double high, double low, double previousHigh, double previousLow,
                                           double& plusDM, double& minusDM);
    void ComputeADX(int row, double& plusDI, double& minusDI, double& adx);

private:
    struct RowMark {
        int row = -1;
        double high = 0, low = 0, close = 0;
    };
    RowMark Mark(int row) const;
    bool Continues(const RowMark& mark, int row) const;
    double Finite(double v) const;

    const CStudyBars& m_bars;
    double m_hole;
    Periods m_periods;

    struct { RowMark at; double gain = 0, loss = 0; } m_rsi;
    struct { RowMark at; double shortAvg = 0, longAvg = 0, signal = 0; } m_macd;
    struct { RowMark at; double tr = 0, plusDM = 0, minusDM = 0, adx = 0; } m_adx;
    // Window sums carried from the row before: OBV's (whole volumes, so
    // exact) and the money flows' (summed afresh every period rows).
    struct Flows {
        double positive = 0, negative = 0;
    };
    struct FlowWindow {
        RowMark at;
        int n = 0, steps = 0;
        Flows sums;
    };
    Flows FlowSums(int row, int n, FlowWindow& window) const;
    double ObvStep(int row) const;
    double FlowOf(int row, bool& up, bool& down) const;
    mutable struct { RowMark at; int n = 0; double sum = 0; } m_obv;
    // One window per study: Money Flow and its index may have other periods.
    mutable FlowWindow m_moneyFlows, m_mfiFlows;
};

} // namespace halv::chart
