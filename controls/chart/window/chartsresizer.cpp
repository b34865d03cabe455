/*
 * Turns the height fractions of the settings into whole-pixel pane tops, and turns a dragged
 * border back into a fraction. Layout fills m_tops, which Top, Height and the drag all read, so it
 * has to run first, and again when the height, a flag or the study list changes. A press looks for
 * a border near the pointer, moves only track a position, and the release changes the tops, flags
 * and fractions. Changed states go to the shared settings object and to the user's key together.
 */
#include "controls/chart/window/chartsresizer.h"

#include "controls/chart/panes/chartpaneowner.h"
#include "controls/chart/window/chartsettings.h"
#include "controls/chart/window/chartwindowconstants.h"

#include <algorithm>

namespace halv::chart {

using namespace chart::value;

namespace {

constexpr int kNone = CChartPaneOwner::kNoMaximizedPane;

int Rounded(double v)
{
    return int(v + 0.5);
}

} // namespace

CChartsResizer::CChartsResizer(CChartSettings& settings) : m_settings(settings) {}

int CChartsResizer::PaneCount() const
{
    // The cap keeps every pane index inside the minimized array: at most 10 studies and the price
    // pane, so 0 to 10.
    return std::min(int(m_settings.studyTypes.size()), CChartSettings::kStudies) + 1;
}

double CChartsResizer::Fraction(int k) const
{
    const int n = PaneCount() - 1;
    if (k <= 0)
        return 0.0;
    // The bottom edge of the last pane is 1.0 whatever is stored, and a list of tops that is too
    // short reads as 1.0 instead of past its end.
    if (k > n || size_t(k) >= m_settings.paneTops.size())
        return 1.0;
    return m_settings.paneTops[size_t(k)];
}

void CChartsResizer::Layout(int h)
{
    const int panes = PaneCount();
    const int n = panes - 1;
    h = std::max(0, h);
    m_tops.assign(size_t(panes + 1), 0);
    std::vector<int> heights(size_t(panes), 0);
    const int maximized = m_settings.maximizedPane;

    // Subtracting rounded edges, not rounding each height, makes the heights add up to h. With h =
    // 40 and edges 0, 0.5, 0.75 and 1, the pixels are 0, 20, 30 and 40, so the heights are 20, 10
    // and 10.
    if (h < kMinPaneHeight * panes) {
        // No room for the minimum: the fractions alone divide the space.
        for (int k = 0; k < panes; ++k)
            heights[size_t(k)] = Rounded(h * Fraction(k + 1)) - Rounded(h * Fraction(k));
    } else if (maximized < 0 || maximized > n) {
        int g = 0;
        double s = 0;
        for (int k = 0; k < panes; ++k) {
            if (m_settings.minimized[size_t(k)])
                ++g;
            else
                s += Fraction(k + 1) - Fraction(k);
        }
        // Pixels per unit of fraction once the minimized panes have their 16 each. With h = 400,
        // tops 0, 0.5 and 0.75 and pane 2 minimized, u = 384 / 0.75 = 512: pane 1 gets 128 and
        // pane 0 the remaining 256.
        const double u = s > 0 ? (h - kMinPaneHeight * g) / s : 0.0;
        int used = 0;
        for (int k = n; k >= 1; --k) {
            heights[size_t(k)] = m_settings.minimized[size_t(k)]
                                     ? kMinPaneHeight
                                     : std::max(0, Rounded((Fraction(k + 1) - Fraction(k)) * u));
            used += heights[size_t(k)];
        }
        // The price pane takes the remainder, so rounding in the study panes leaves no gap at the
        // bottom.
        heights[0] = std::max(0, h - used);
    } else {
        for (int k = 0; k < panes; ++k)
            heights[size_t(k)] = k == maximized ? h - kMinPaneHeight * n : kMinPaneHeight;
    }
    int top = 0;
    for (int k = 0; k < panes; ++k) {
        m_tops[size_t(k)] = top;
        top += heights[size_t(k)];
    }
    m_tops[size_t(panes)] = top;
}

int CChartsResizer::Top(int pane) const
{
    return pane >= 0 && size_t(pane) < m_tops.size() ? m_tops[size_t(pane)] : Bottom();
}

int CChartsResizer::Height(int pane) const
{
    return pane >= 0 && size_t(pane + 1) < m_tops.size() ? m_tops[size_t(pane + 1)] - m_tops[size_t(pane)] : 0;
}

bool CChartsResizer::IsShownMinimized(int pane) const
{
    const int m = m_settings.maximizedPane;
    const bool maximized = m >= 0 && m < PaneCount();
    // A maximized pane overrules the flags, as in Layout: it is shown open even if its own flag is
    // set.
    if (maximized)
        return m != pane;
    return pane >= 0 && pane < CChartSettings::kPanes && m_settings.minimized[size_t(pane)];
}

bool CChartsResizer::AllButOneMinimized() const
{
    const int panes = PaneCount();
    int minimized = 0;
    for (int k = 0; k < panes; ++k)
        minimized += m_settings.minimized[size_t(k)] ? 1 : 0;
    return minimized >= panes - 1;
}

// --- the drag

CChartsResizer::Cursor CChartsResizer::OnPaneMouseMove(int y)
{
    if (m_dragging) {
        const int b = m_boundary;
        // A position that would leave either neighbour too low is ignored, so m_dragY stays at the
        // last allowed one. The tops don't move until the release.
        if (y >= Top(b - 1) + kMinPaneHeight && y < Top(b + 1) - kMinPaneHeight)
            m_dragY = y;
        return Cursor::Split;
    }
    m_boundary = kNoBoundary;
    for (int b = 1; b < PaneCount(); ++b)
        if (y >= Top(b) - kGrabTolerance && y <= Top(b) + kGrabTolerance) {
            m_boundary = b;
            return Cursor::Split;
        }
    return Cursor::Arrow;
}

bool CChartsResizer::OnPaneMouseDown(int y)
{
    // The hit test also sets m_boundary, the border this drag will move.
    if (OnPaneMouseMove(y) != Cursor::Split || m_boundary == kNoBoundary)
        return false;
    m_dragging = true;
    m_dragY = y;
    return true;
}

CChartsResizer::DragEnd CChartsResizer::OnPaneMouseUp(int y)
{
    if (!m_dragging)
        return DragEnd::None;
    m_dragging = false;
    const int b = m_boundary;
    const int low = Top(b - 1) + kMinPaneHeight;
    // For the last border, Top(b + 1) is the bottom of the stack. The order of low and high is
    // tested first because std::clamp needs low <= high.
    const int high = Top(b + 1) - kMinPaneHeight;
    // Two panes squeezed below their minimums keep their border.
    y = high < low ? Top(b) : std::clamp(y, low, high);
    return ApplyBoundary(b, y) ? DragEnd::Layout : DragEnd::Place;
}

bool CChartsResizer::ApplyBoundary(int y)
{
    return ApplyBoundary(m_boundary, y);
}

bool CChartsResizer::ApplyBoundary(int boundary, int y)
{
    const int n = PaneCount() - 1;
    // The size test refuses tops laid out for a different number of studies.
    if (boundary < 1 || boundary > n || m_tops.size() != size_t(n + 2))
        return false;
    const int up = boundary - 1, down = boundary;
    // Stored before the Height calls, which must measure the panes as dragged.
    m_tops[size_t(boundary)] = y;
    const bool smallUp = Height(up) <= kSmallPane;
    const bool smallDown = Height(down) <= kSmallPane;
    const bool wasMinUp = m_settings.minimized[size_t(up)];
    const bool wasMinDown = m_settings.minimized[size_t(down)];
    const int wasMax = m_settings.maximizedPane;
    const int m = wasMax;

    if (m != up && m != down) {
        if (smallUp != wasMinUp)
            SetMinimized(up, smallUp);
        if (smallDown != wasMinDown)
            SetMinimized(down, smallDown);
        // With two panes and the border dragged to the bottom, the lower one becomes minimized and
        // the upper one maximized.
        if (AllButOneMinimized())
            SetMaximized(smallDown ? up : down);
    } else if (m == up && smallUp) {
        SetMaximized(down);
        SetMinimized(up, true);
        SetMinimized(down, false);
    } else if (m == down && smallDown) {
        SetMaximized(up);
        SetMinimized(down, true);
        SetMinimized(up, false);
    } else {
        // The maximized pane gave up space to its neighbour. The others were drawn at minimum
        // height without needing a flag, so they get one now to stay closed once no pane is
        // maximized.
        SetMinimized(up, false);
        SetMinimized(down, false);
        for (int k = 0; k <= n; ++k)
            if (k != up && k != down)
                SetMinimized(k, true);
        SetMaximized(kNone);
    }

    // A minimized pane keeps its old fraction, which gives its height when it opens again.
    if (!m_settings.minimized[size_t(up)] && !m_settings.minimized[size_t(down)]) {
        const double fUp = Fraction(up), fNext = Fraction(down + 1);
        const int span = Top(down + 1) - Top(up);
        if (span > 0 && size_t(boundary) < m_settings.paneTops.size()) {
            // Interpolates between the outer edges of the two panes, so the other fractions stay
            // put. With fractions 0 and 0.75 across 384 pixels, y = 128 gives 0.25.
            m_settings.paneTops[size_t(boundary)] = fUp + double(y - Top(up)) / span * (fNext - fUp);
            SaveTop(boundary);
        }
    }
    // Flags of other panes need no test: they change only in the branch that also resets the
    // maximized pane.
    return wasMinUp != m_settings.minimized[size_t(up)] || wasMinDown != m_settings.minimized[size_t(down)] ||
           wasMax != m_settings.maximizedPane;
}

void CChartsResizer::SetMinimized(int pane, bool on)
{
    if (pane < 0 || pane >= CChartSettings::kPanes || m_settings.minimized[size_t(pane)] == on)
        return;
    m_settings.minimized[size_t(pane)] = on;
    CChartSettings::WriteInt(QString::fromLatin1(kPaneMinimized).arg(pane), on ? 1 : 0);
}

void CChartsResizer::SetMaximized(int pane)
{
    m_settings.maximizedPane = pane;
    CChartSettings::WriteInt(QString::fromLatin1(kMaximized), pane);
}

void CChartsResizer::SaveTop(int k)
{
    CChartSettings::WriteDouble(QString::fromLatin1(kPaneTop).arg(k), m_settings.paneTops[size_t(k)]);
}

void CChartsResizer::ReassignFractions(const std::vector<int>& types)
{
    const std::vector<int> old = m_settings.studyTypes;
    const int c = std::min(int(types.size()), CChartSettings::kStudies);
    const double fresh = 1.0 / (c + 1);
    std::vector<double> share(size_t(c + 1), fresh);
    std::vector<bool> minimized(size_t(c + 1), false);
    std::vector<bool> kept(size_t(c + 1), false);
    // The shares are read through Fraction, which uses the old types and tops, so this must come
    // before both are replaced below.
    share[0] = Fraction(1) - Fraction(0);
    minimized[0] = m_settings.minimized[0];
    kept[0] = true;
    int keptCount = 0;
    int maximized = m_settings.maximizedPane == 0 ? 0 : kNone;
    for (int j = 0; j < c; ++j) {
        const auto found = std::find(old.begin(), old.end(), types[size_t(j)]);
        if (found == old.end())
            continue;
        const int pane = int(found - old.begin()) + 1;
        share[size_t(j + 1)] = Fraction(pane + 1) - Fraction(pane);
        minimized[size_t(j + 1)] = m_settings.minimized[size_t(pane)];
        kept[size_t(j + 1)] = true;
        ++keptCount;
        if (m_settings.maximizedPane == pane)
            maximized = j + 1;
    }
    double a = 0;
    for (int k = 0; k <= c; ++k)
        if (kept[size_t(k)])
            a += share[size_t(k)];
    // New panes take 1 / (c + 1) each and the kept ones shrink to the rest. With old shares 0.5,
    // 0.25 and 0.25, keeping one study and adding one gives a = 0.75 and target = 2/3: the kept
    // shares become 0.444 and 0.222, the new one 0.333.
    const double target = 1.0 - double(c - keptCount) / (c + 1);
    for (int k = 0; k <= c; ++k)
        if (kept[size_t(k)])
            share[size_t(k)] = a > 0 ? share[size_t(k)] * target / a : target / (keptCount + 1);

    m_settings.studyTypes.assign(types.begin(), types.begin() + c);
    m_settings.paneTops.assign(1, 0.0);
    double top = 0;
    for (int k = 0; k < c; ++k) {
        top += share[size_t(k)];
        m_settings.paneTops.push_back(top);
    }
    m_settings.paneTops.push_back(1.0);
    for (int k = 1; k <= c + 1; ++k)
        SaveTop(k);
    // The flags follow their studies, so a restart shows the same panes.
    for (int k = 0; k < CChartSettings::kPanes; ++k)
        SetMinimized(k, k <= c && minimized[size_t(k)]);
    if (maximized != m_settings.maximizedPane)
        SetMaximized(maximized);
}

} // namespace halv::chart
