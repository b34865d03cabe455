#include "controls/chart/studies/studycalculator.h"

#include "controls/chart/studies/studybars.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace halv {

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

double CStudyCalculator::ComputeOBV(int row) const
{
    const int n = Period(kObvStudy);
    if (row < n)
        return m_hole;
    double sum = 0;
    for (int i = row - n + 1; i <= row; ++i) {
        const double c = m_bars.GetClose(i), p = m_bars.GetClose(i - 1);
        const auto v = static_cast<double>(m_bars.GetVolume(i));
        if (c > p)
            sum += v;
        else if (c < p)
            sum -= v;
    }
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

double CStudyCalculator::TypicalPrice(int row) const
{
    return (m_bars.GetHigh(row) + m_bars.GetLow(row) + m_bars.GetClose(row)) / 3;
}

namespace {
struct Flows {
    double positive = 0, negative = 0;
};
Flows SumFlows(const CStudyCalculator& c, const CStudyBars& bars, int row, int n)
{
    Flows f;
    // Each row's typical price is the next row's previous one.
    double u = c.TypicalPrice(row - n - 1);
    for (int i = row - n; i <= row; ++i) {
        const double t = c.TypicalPrice(i);
        const double flow = static_cast<double>(bars.GetVolume(i)) * t;
        if (t > u)
            f.positive += flow;
        else if (t < u)
            f.negative += flow;
        u = t;
    }
    f.positive /= n;
    f.negative /= n;
    return f;
}
} // namespace

void CStudyCalculator::ComputeMoneyFlow(int row, double& positive, double& negative) const
{
    const int n = Period(kMoneyFlowStudy);
    if (row - n < 1)
        return;
    const Flows f = SumFlows(*this, m_bars, row, n);
    positive = f.positive;
    negative = f.negative;
}

double CStudyCalculator::ComputeMFI(int row) const
{
    const int n = Period(kMfiStudy);
    if (row - n <= 0)
        return m_hole;
    const Flows f = SumFlows(*this, m_bars, row, n);
    return Finite((f.positive - f.negative) * 50 / (f.negative + f.positive) + 50);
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

} // namespace halv
