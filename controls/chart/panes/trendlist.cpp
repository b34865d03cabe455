/*
 * Owns the trendlines of one list and draws, hit-tests and restyles them through the shared
 * surface. Series numbers come from a counter and a pool that belong to the creator of the list,
 * so what one list frees another can reuse. Removal takes two steps: Release hides the trendline
 * and returns its main series, then Take hands over ownership.
 */
#include "controls/chart/panes/trendlist.h"

#include "controls/chart/panes/trendsurface.h"

#include <algorithm>

namespace halv::chart {

CTrendList::CTrendList(CTrendSurface& surface, int& nextSeries, std::deque<int>& freeSeries)
    : m_surface(surface), m_nextSeries(nextSeries), m_freeSeries(freeSeries)
{
}

CBaseTrend* CTrendList::Add(std::unique_ptr<CBaseTrend> trend)
{
    m_trends.push_back(std::move(trend));
    return m_trends.back().get();
}

bool CTrendList::Contains(const CBaseTrend* trend) const
{
    return std::any_of(m_trends.begin(), m_trends.end(), [&](const auto& t) { return t.get() == trend; });
}

bool CTrendList::Release(const CBaseTrend* trend)
{
    if (!Contains(trend))
        return false;
    trend->Hide(m_surface);
    // Just the main series goes back here, the caller returns the others. A second Release before
    // Take would put the same number in the pool twice.
    m_freeSeries.push_back(trend->GetSeries());
    return true;
}

std::unique_ptr<CBaseTrend> CTrendList::Take(const CBaseTrend* trend)
{
    const auto it = std::find_if(m_trends.begin(), m_trends.end(), [&](const auto& t) { return t.get() == trend; });
    if (it == m_trends.end())
        return nullptr;
    std::unique_ptr<CBaseTrend> taken = std::move(*it);
    m_trends.erase(it);
    return taken;
}

int CTrendList::AllocateSeries()
{
    if (!m_freeSeries.empty()) {
        const int series = m_freeSeries.front();
        m_freeSeries.pop_front();
        return series;
    }
    m_surface.PrepareSeries(m_nextSeries);
    return m_nextSeries++;
}

CBaseTrend* CTrendList::FindNearest(int x, int y, int& distance) const
{
    distance = -1;
    CBaseTrend* nearest = nullptr;
    for (const auto& trend : m_trends) {
        const int d = trend->HitTest(m_surface, x, y);
        // The first trendline is taken whatever its distance, as the starting -1 would beat it. On
        // a tie the earlier one stays; an empty list leaves -1.
        if (!nearest || d < distance) {
            nearest = trend.get();
            distance = d;
        }
    }
    return nearest;
}

void CTrendList::RedrawAll()
{
    for (const auto& trend : m_trends)
        trend->Draw(m_surface);
}

void CTrendList::RemoveAll()
{
    while (!m_trends.empty()) {
        m_trends.back()->Hide(m_surface);
        m_trends.pop_back();
    }
    // Pool and counter are shared, so the other lists must be emptied too, or their series numbers
    // would be handed out again.
    m_freeSeries.clear();
    m_nextSeries = kFirstSeries;
}

void CTrendList::SetColor(const QColor& color)
{
    for (const auto& trend : m_trends)
        trend->SetColor(color);
}

void CTrendList::SetWidth(int width)
{
    for (const auto& trend : m_trends)
        trend->SetWidth(width);
}

void CTrendList::SetExtendable(bool on)
{
    for (const auto& trend : m_trends)
        trend->SetExtendable(on);
}

} // namespace halv::chart
