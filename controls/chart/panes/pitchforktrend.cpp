/*
 * Works out four lines from two anchors and a pivot. The pivot's price doubles as the flag for
 * whether it is placed: below 0, only the base line has points.
 */
#include "controls/chart/panes/pitchforktrend.h"

#include "controls/chart/panes/trendsurface.h"

#include <algorithm>

namespace halv::chart {

CPitchforkTrend::CPitchforkTrend(int series, int handle, int left, int right, int bar, double price,
                                 const QColor& color, int width, bool extendable)
    : CSlopingTrend(series, bar, price, color, width, extendable), m_handle(handle), m_leftTine(left),
      m_rightTine(right)
{
}

void CPitchforkTrend::SetPivot(int bar, double price)
{
    m_pivotBar = bar;
    m_pivotPrice = price;
}

int CPitchforkTrend::LastAnchorBar() const
{
    const int base = CSlopingTrend::LastAnchorBar();
    return m_pivotPrice < 0 ? base : std::max(base, m_pivotBar);
}

std::vector<CBaseTrend::Line> CPitchforkTrend::Lines(const CTrendSurface& s) const
{
    const Span a = Anchors(s);
    std::vector<Line> lines{MainLine(s, a.right)};
    const int n = s.DisplayedCount();
    const double hole = -1;
    // The other series stay holes until the pivot is placed.
    if (m_pivotPrice < 0) {
        for (int series : {m_handle, m_leftTine, m_rightTine})
            lines.push_back(Line{series, 1, 0, hole, 1, 0});
        return lines;
    }
    const int f = s.FirstVisible();
    // Integer division drops half a bar, which phi puts back: bars 10 and 15 give 12, while the
    // true middle is 12.5.
    const int m = (m_startBar + m_endBar) / 2 - f + 1;
    const double phi = (a.left + a.right) % 2 != 0 ? 0.5 : 0.0;
    const int v = m_pivotBar - f + 1;
    const double middle = (m_price + m_endPrice) / 2;
    const double span = m + phi - v;
    // Price change per bar from the pivot to the middle, shared by the handle and both tines. A
    // pivot level with the middle bar would divide by zero, so the lines go flat.
    const double t = span != 0 ? (middle - m_pivotPrice) / span : 0.0;
    lines.push_back(Line{m_handle, v, m, m_pivotPrice, v, t});
    lines.push_back(Line{m_leftTine, a.left, n, a.leftPrice, a.left, t});
    lines.push_back(Line{m_rightTine, a.right, n, a.rightPrice, a.right, t});
    return lines;
}

} // namespace halv::chart
