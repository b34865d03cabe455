/*
 * Builds a diagonal between two anchors and a set of horizontal levels placed by fixed ratios of
 * the price difference, each level with a text label. Lines puts the diagonal first and the levels
 * after it, and Draw reads that same order back to place the labels once the base class has drawn.
 * Labels use consecutive numbers from m_firstLabel; at zero or below there are none to set or
 * remove.
 */
#include "controls/chart/panes/fibonacciretracementstrend.h"

#include "controls/chart/panes/trendsurface.h"

#include <algorithm>

namespace halv::chart {

CFibonacciRetracementsTrend::CFibonacciRetracementsTrend(int series, const std::array<int, kLevels>& levels, int bar,
                                                         double price, const QColor& color, int width,
                                                         bool extendable)
    : CSlopingTrend(series, bar, price, color, width, extendable), m_levels(levels)
{
}

std::vector<int> CFibonacciRetracementsTrend::AllSeries() const
{
    std::vector<int> all{m_series};
    all.insert(all.end(), m_levels.begin(), m_levels.end());
    return all;
}

std::vector<CBaseTrend::Line> CFibonacciRetracementsTrend::Lines(const CTrendSurface& s) const
{
    const Span a = Anchors(s);
    std::vector<Line> lines{MainLine(s, a.right)};
    const double high = std::max(m_price, m_endPrice), low = std::min(m_price, m_endPrice);
    for (int k = 0; k < kLevels; ++k) {
        // With anchors at 110 and 100, ratio 0.618 gives 110 - 10 * 0.618 = 103.82, and 1.618
        // lands below the lower anchor at 93.82.
        Line level{m_levels[size_t(k)], a.left, s.DisplayedCount(), high - (high - low) * kRatios[size_t(k)], a.left,
                   0.0};
        level.pattern = kRatios[size_t(k)] == 0 || kRatios[size_t(k)] == 1 ? 2 : 3;
        level.horizontal = true;
        lines.push_back(level);
    }
    return lines;
}

void CFibonacciRetracementsTrend::Draw(CTrendSurface& s) const
{
    CSlopingTrend::Draw(s);
    if (m_firstLabel <= 0)
        return;
    const std::vector<Line> lines = Lines(s);
    const int left = lines.front().from;
    const double x = left < 1 ? s.XMinimum() : s.XMinimum() + left - 1;
    int lastShown = 0;
    for (int k = 0; k < kLevels; ++k) {
        int px = 0, py = 0;
        s.DataToPixel(x, lines[size_t(k) + 1].value, px, py);
        // Measured from the last label shown, not from the previous level: at 0, 10 and 18 pixels
        // the second is hidden and the third shows.
        const bool shown = k == 0 || py - lastShown >= kLabelGap;
        if (shown)
            lastShown = py;
        s.SetLabel(m_firstLabel + k, QString::fromLatin1(kTexts[size_t(k)]), s.RetracementColor(), px, py, shown);
    }
}

void CFibonacciRetracementsTrend::Hide(CTrendSurface& s) const
{
    CSlopingTrend::Hide(s);
    if (m_firstLabel <= 0)
        return;
    for (int k = kLevels - 1; k >= 0; --k)
        s.RemoveLabel(m_firstLabel + k);
}

} // namespace halv::chart
