#include "controls/chart/studies/studycalculator.h"

#include "controls/chart/studies/studybars.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace halv::chart {

CStudyCalculator::CStudyCalculator(const CStudyBars& bars, double hole)
    : m_bars(bars), m_hole(hole)
{
}

void CStudyCalculator::SetPeriods(const Periods& periods)
{
    Periods p = periods;
    for (size_t i = 0; i < p.study.size(); ++i)
        p.study[i] = StudyPeriodOrDefault(int(i), p.study[i]);
    if (p.macdShort < kMinStudyPeriod || p.macdLong > kMaxStudyPeriod || p.macdShort >= p.macdLong) {
        p.macdShort = kDefaultMacdShort;
        p.macdLong = kDefaultMacdLong;
    }
    m_periods = p;
    Reset();
}

void CStudyCalculator::Reset()
{
    m_rsi.at = {};
    m_macd.at = {};
    m_adx.at = {};
    m_obv.at = {};
    m_moneyFlows.at = {};
    m_mfiFlows.at = {};
}

CStudyCalculator::RowMark CStudyCalculator::Mark(int row) const
{
    return {row, m_bars.GetHigh(row), m_bars.GetLow(row), m_bars.GetClose(row)};
}

// A running average carries on only from the row just before and only while
// that row still holds the bar it was made from.
bool CStudyCalculator::Continues(const RowMark& mark, int row) const
{
    if (mark.row < 0 || mark.row != row - 1 || mark.row >= m_bars.GetBarCount())
        return false;
    const RowMark now = Mark(mark.row);
    return now.high == mark.high && now.low == mark.low && now.close == mark.close;
}

double CStudyCalculator::Finite(double v) const
{
    return std::isfinite(v) ? v : m_hole;
}

double CStudyCalculator::ComputeRSI(int row)
{
    const int b = row - 1;
    const int n = Period(kRsiStudy);
    if (b > m_bars.GetBarCount() || b < n)
        return -1;
    const auto step = [&](int i, double& gain, double& loss) {
        const double d = m_bars.GetClose(i) - m_bars.GetClose(i - 1);
        gain += (std::max(d, 0.0) - gain) / n;
        loss += (std::max(-d, 0.0) - loss) / n;
    };
    double gain = 0, loss = 0;
    if (Continues(m_rsi.at, b)) {
        gain = m_rsi.gain;
        loss = m_rsi.loss;
        step(b, gain, loss);
        m_rsi = {Mark(b), gain, loss};
    } else {
        for (int i = 1; i <= n; ++i) {
            const double d = m_bars.GetClose(i) - m_bars.GetClose(i - 1);
            gain += std::max(d, 0.0);
            loss += std::max(-d, 0.0);
        }
        gain /= n;
        loss /= n;
        if (b > n + 1) {
            for (int i = n + 1; i <= b; ++i)
                step(i, gain, loss);
            m_rsi = {Mark(b), gain, loss};
        }
    }
    if (gain == 0 && loss == 0)
        return -1; // flat closes: no value
    return 100 - 100 / (gain / loss + 1);
}

double CStudyCalculator::ComputeMomentum(int row) const
{
    const int n = Period(kMomentumStudy);
    if (row < n)
        return m_hole;
    return m_bars.GetClose(row) - m_bars.GetClose(row - n);
}

double CStudyCalculator::ComputeROC(int row) const
{
    const int n = Period(kRocStudy);
    if (row < n + 1)
        return m_hole;
    const double c = m_bars.GetClose(row - n);
    if (c == 0)
        return m_hole;
    return (m_bars.GetClose(row) - c) / c * 100;
}

double CStudyCalculator::ObvStep(int row) const
{
    const double c = m_bars.GetClose(row), p = m_bars.GetClose(row - 1);
    const auto v = static_cast<double>(m_bars.GetVolume(row));
    return c > p ? v : c < p ? -v : 0.0;
}

double CStudyCalculator::ComputeOBV(int row) const
{
    const int n = Period(kObvStudy);
    if (row < n)
        return m_hole;
    double sum = 0;
    if (m_obv.n == n && row > n && Continues(m_obv.at, row)) {
        // Whole volumes add up exactly: the same sum as over the window.
        sum = m_obv.sum + ObvStep(row) - ObvStep(row - n);
    } else {
        for (int i = row - n + 1; i <= row; ++i)
            sum += ObvStep(i);
    }
    m_obv.at = Mark(row);
    m_obv.n = n;
    m_obv.sum = sum;
    return sum;
}

void CStudyCalculator::ComputeMACD(int row, double& macd, double& signal)
{
    const int s = m_periods.macdShort, l = m_periods.macdLong, g = Period(kMacdStudy);
    const double ks = 2.0 / (s + 1), kl = 2.0 / (l + 1), kg = 2.0 / (g + 1);
    double shortAvg = 0, longAvg = 0, m = 0, sig = 0;
    const auto step = [&](int i) {
        const double c = m_bars.GetClose(i);
        shortAvg += (c - shortAvg) * ks;
        longAvg += (c - longAvg) * kl;
        m = shortAvg - longAvg;
    };
    if (Continues(m_macd.at, row)) {
        shortAvg = m_macd.shortAvg;
        longAvg = m_macd.longAvg;
        sig = m_macd.signal;
        step(row);
        sig += (m - sig) * kg;
        macd = m;
        signal = sig;
        m_macd = {Mark(row), shortAvg, longAvg, sig};
        return;
    }
    if (row >= s - 1) {
        for (int i = 0; i < s; ++i)
            shortAvg += m_bars.GetClose(i);
        shortAvg /= s;
    }
    if (row >= l - 1) {
        for (int i = 0; i < l; ++i)
            longAvg += m_bars.GetClose(i);
        longAvg /= l;
        for (int i = s; i < l; ++i)
            shortAvg += (m_bars.GetClose(i) - shortAvg) * ks;
        m = shortAvg - longAvg;
        macd = m;
    }
    if (row > l) {
        // The first signals divide the partial sum by the full period.
        double sum = m;
        for (int i = l; i < l + g && i <= row; ++i) {
            step(i);
            sum += m;
        }
        sig = sum / g;
        macd = m;
        signal = sig;
    }
    if (row >= l + g) {
        for (int i = l + g; i <= row; ++i) {
            step(i);
            sig += (m - sig) * kg;
        }
        macd = m;
        signal = sig;
        m_macd = {Mark(row), shortAvg, longAvg, sig};
    }
}

double CStudyCalculator::ComputeRawStochastic(int row, int n) const
{
    if (row < n)
        return -1;
    // The window's own first row starts the search, so any price range works.
    double lowest = m_bars.GetLow(row - n), highest = m_bars.GetHigh(row - n);
    for (int i = row - n + 1; i <= row; ++i) {
        lowest = std::min(lowest, m_bars.GetLow(i));
        highest = std::max(highest, m_bars.GetHigh(i));
    }
    if (highest == lowest)
        return 50;
    return (m_bars.GetClose(row) - lowest) / (highest - lowest) * 100;
}

double CStudyCalculator::ComputeFastStochastic(int row, int n, double& k) const
{
    if (row < 2 * n) {
        k = ComputeRawStochastic(row, n);
        return -1;
    }
    double sum = 0;
    for (int i = row - n; i < row; ++i) {
        k = ComputeRawStochastic(i, n);
        sum += k;
    }
    return sum / n;
}

double CStudyCalculator::ComputeFastStochasticD(int row, int n) const
{
    double k = -1;
    return ComputeFastStochastic(row, n, k);
}

double CStudyCalculator::ComputeSlowStochastic(int row, int n, double& k) const
{
    if (row < 4 * n) {
        k = ComputeFastStochasticD(row, n);
        return -1;
    }
    // Each %D here averages raw values of rows row - 2n .. row - 2: found
    // once, summed in the same order as one by one.
    std::vector<double> raw;
    raw.reserve(size_t(2 * n));
    for (int j = row - 2 * n; j <= row - 2; ++j)
        raw.push_back(ComputeRawStochastic(j, n));
    double sum = 0;
    for (int i = row - n; i < row; ++i) {
        double d = 0;
        for (int j = i - n; j < i; ++j)
            d += raw[size_t(j - (row - 2 * n))];
        k = d / n;
        sum += k;
    }
    return sum / n;
}

void CStudyCalculator::ComputeStochastic(int row, bool fast, double& k, double& d) const
{
    const int n = Period(kStochasticsStudy);
    double kk = -1;
    const double dd = fast ? ComputeFastStochastic(row, n, kk) : ComputeSlowStochastic(row, n, kk);
    if (dd >= 0) {
        k = kk;
        d = dd;
    } else if (kk >= 0) {
        k = kk;
    }
}

namespace {

// Means of consecutive windows of n values, the window ending before each
// position: a running sum, summed afresh every n steps so rounding cannot
// build up over a long range.
class RunningMean {
public:
    // values[i - base] holds the value of position i.
    RunningMean(const std::vector<double>& values, int base, int n) : m_values(values), m_base(base), m_n(n) {}
    // The mean of values[end - n .. end - 1]; calls come with end rising by one.
    double Before(int end)
    {
        bool fresh = m_steps == 0 || end != m_end + 1;
        if (!fresh) {
            m_sum += At(end - 1) - At(end - 1 - m_n);
            --m_steps;
            // Near zero the sign decides what is shown: that sum is made
            // exactly as the row-by-row one is.
            fresh = std::abs(m_sum) < 1e-6 * m_n;
        }
        if (fresh) {
            m_sum = 0;
            for (int i = end - m_n; i < end; ++i)
                m_sum += At(i);
            m_steps = m_n;
        }
        m_end = end;
        return m_sum / m_n;
    }

private:
    double At(int i) const { return m_values[size_t(i - m_base)]; }

    const std::vector<double>& m_values;
    int m_base;
    int m_n;
    int m_end = 0;
    int m_steps = 0;
    double m_sum = 0;
};

} // namespace

void CStudyCalculator::ComputeStochasticRange(int first, int count, bool fast, std::vector<double>& k,
                                              std::vector<double>& d) const
{
    const int n = Period(kStochasticsStudy);
    const int last = first + count - 1;
    k.resize(size_t(std::max(count, 0)), m_hole);
    d.resize(size_t(std::max(count, 0)), m_hole);
    if (count <= 0 || last < n)
        return;
    // Raw %K of rows base .. last (row j at raw[j - base]); -1 below n.
    const int base = std::max(0, first - 2 * n);
    std::vector<double> raw(size_t(last - base + 1), -1.0);
    {
        // Rows whose low (high) is no higher (lower) than any later one in
        // the window, oldest first: the window's lowest (highest) leads.
        std::vector<int> lows, highs;
        size_t lowHead = 0, highHead = 0;
        const int from = std::max(n, base);
        for (int i = from - n; i <= last; ++i) {
            const double low = m_bars.GetLow(i), high = m_bars.GetHigh(i);
            while (lows.size() > lowHead && m_bars.GetLow(lows.back()) >= low)
                lows.pop_back();
            lows.push_back(i);
            while (highs.size() > highHead && m_bars.GetHigh(highs.back()) <= high)
                highs.pop_back();
            highs.push_back(i);
            if (i < from)
                continue;
            while (lows[lowHead] < i - n)
                ++lowHead;
            while (highs[highHead] < i - n)
                ++highHead;
            const double lowest = m_bars.GetLow(lows[lowHead]), highest = m_bars.GetHigh(highs[highHead]);
            raw[size_t(i - base)] = highest == lowest ? 50 : (m_bars.GetClose(i) - lowest) / (highest - lowest) * 100;
        }
    }
    const auto rawAt = [&](int j) { return j < n ? -1.0 : raw[size_t(j - base)]; };
    // Fast %D of rows base .. last: the mean of the n raw values before; -1 below 2n.
    std::vector<double> fastD(raw.size(), -1.0);
    {
        RunningMean mean(raw, base, n);
        for (int i = std::max(2 * n, base + n); i <= last; ++i)
            fastD[size_t(i - base)] = mean.Before(i);
    }
    const auto fastAt = [&](int j) { return j < 2 * n ? -1.0 : fastD[size_t(j - base)]; };
    RunningMean slow(fastD, base, n);
    for (int row = std::max(first, 0); row <= last; ++row) {
        double kk = -1, dd = -1;
        if (fast) {
            if (row < 2 * n) {
                kk = rawAt(row);
            } else {
                kk = rawAt(row - 1);
                dd = fastAt(row);
            }
        } else if (row < 4 * n) {
            kk = fastAt(row);
        } else {
            kk = fastAt(row - 1);
            dd = slow.Before(row);
        }
        const size_t at = size_t(row - first);
        if (dd >= 0) {
            k[at] = kk;
            d[at] = dd;
        } else if (kk >= 0) {
            k[at] = kk;
        }
    }
}

double CStudyCalculator::TypicalPrice(int row) const
{
    return (m_bars.GetHigh(row) + m_bars.GetLow(row) + m_bars.GetClose(row)) / 3;
}

double CStudyCalculator::FlowOf(int row, bool& up, bool& down) const
{
    const double t = TypicalPrice(row), u = TypicalPrice(row - 1);
    up = t > u;
    down = t < u;
    return static_cast<double>(m_bars.GetVolume(row)) * t;
}

// The flows of rows row - n .. row, each against the typical price before it.
CStudyCalculator::Flows CStudyCalculator::FlowSums(int row, int n, FlowWindow& window) const
{
    if (window.n == n && window.at.row == row && Continues(window.at, row + 1))
        return window.sums;
    Flows f;
    const auto add = [&](int i, double sign) {
        bool up = false, down = false;
        const double flow = FlowOf(i, up, down);
        if (up)
            f.positive += sign * flow;
        else if (down)
            f.negative += sign * flow;
    };
    bool fresh = !(window.n == n && window.steps > 0 && Continues(window.at, row));
    if (!fresh) {
        f = window.sums;
        add(row, 1);
        add(row - n - 1, -1);
        // A sum near zero decides between a value and none: made afresh.
        fresh = --window.steps == 0 || std::abs(f.positive) < 1e-6 || std::abs(f.negative) < 1e-6;
    }
    if (fresh) {
        f = {};
        for (int i = row - n; i <= row; ++i)
            add(i, 1);
        window.steps = n;
    }
    window.at = Mark(row);
    window.n = n;
    window.sums = f;
    return f;
}

void CStudyCalculator::ComputeMoneyFlow(int row, double& positive, double& negative) const
{
    const int n = Period(kMoneyFlowStudy);
    if (row - n < 1)
        return;
    const Flows f = FlowSums(row, n, m_moneyFlows);
    positive = f.positive / n;
    negative = f.negative / n;
}

double CStudyCalculator::ComputeMFI(int row) const
{
    const int n = Period(kMfiStudy);
    if (row - n <= 0)
        return m_hole;
    const Flows f = FlowSums(row, n, m_mfiFlows);
    // The running sums take flows off as well as on: what is left of a flow
    // that went is a rounding residue either side of 0, never a flow below 0.
    // The share of the positive flow then stays within 0..100; no flow at
    // all is no value.
    const double positive = std::max(f.positive, 0.0), negative = std::max(f.negative, 0.0);
    if (!(positive + negative > 0))
        return m_hole;
    const double index = 100 * positive / (positive + negative);
    return std::isfinite(index) ? std::clamp(index, 0.0, 100.0) : m_hole;
}

double CStudyCalculator::TrueRange(double high, double low, double previousClose)
{
    return std::max({std::abs(high - low), std::abs(high - previousClose), std::abs(low - previousClose)});
}

void CStudyCalculator::ComputeDirectionalMovement(double high, double low, double previousHigh, double previousLow,
                                                  double& plusDM, double& minusDM)
{
    // Absolute changes on purpose: a fall of the high counts as movement too.
    const double up = std::abs(high - previousHigh), down = std::abs(low - previousLow);
    plusDM = up > down ? up : 0;
    minusDM = up < down ? down : 0;
}

void CStudyCalculator::ComputeADX(int row, double& plusDI, double& minusDI, double& adx)
{
    const int n = Period(kAdxStudy);
    if (row >= m_bars.GetBarCount() + 2 || row < n)
        return;
    double tr = 0, pdm = 0, mdm = 0, ax = 0, pdi = 0, mdi = 0;
    const auto moves = [&](int j, double& t, double& p, double& m) {
        t = TrueRange(m_bars.GetHigh(j), m_bars.GetLow(j), m_bars.GetClose(j - 1));
        ComputeDirectionalMovement(m_bars.GetHigh(j), m_bars.GetLow(j), m_bars.GetHigh(j - 1), m_bars.GetLow(j - 1),
                                   p, m);
    };
    const auto step = [&](int j) {
        double t, p, m;
        moves(j, t, p, m);
        tr += (t - tr) / n;
        pdm += (p - pdm) / n;
        mdm += (m - mdm) / n;
        pdi = 100 * pdm / tr;
        mdi = 100 * mdm / tr;
        plusDI = Finite(pdi);
        minusDI = Finite(mdi);
    };
    // No movement at all leaves DX undefined; it then moves the ADX not at all.
    const auto dx = [&]() { return std::abs(pdi - mdi) / (pdi + mdi) * 100; };
    int j;
    if (Continues(m_adx.at, row)) {
        tr = m_adx.tr;
        pdm = m_adx.plusDM;
        mdm = m_adx.minusDM;
        ax = m_adx.adx;
        adx = Finite(ax);
        j = row;
    } else {
        for (int i = 1; i <= n; ++i) {
            double t, p, m;
            moves(i, t, p, m);
            tr += t;
            pdm += p;
            mdm += m;
        }
        tr /= n;
        pdm /= n;
        mdm /= n;
        pdi = 100 * pdm / tr;
        mdi = 100 * mdm / tr;
        plusDI = Finite(pdi);
        minusDI = Finite(mdi);
        if (row < 2 * n) {
            for (int i = n + 1; i <= row - 1; ++i)
                step(i);
            return;
        }
        double sum = 0;
        for (int i = n + 1; i <= 2 * n; ++i) {
            step(i);
            const double d = dx();
            if (std::isfinite(d))
                sum += d;
        }
        ax = sum / n;
        adx = Finite(ax);
        j = 2 * n + 1;
    }
    if (row > 2 * n) {
        for (; j <= row; ++j) {
            step(j);
            const double d = dx();
            if (std::isfinite(d))
                ax += (d - ax) / n;
        }
        adx = Finite(ax);
        m_adx = {Mark(row), tr, pdm, mdm, ax};
    }
}

} // namespace halv::chart
