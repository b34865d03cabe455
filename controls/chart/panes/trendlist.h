#pragma once

// The trendlines of one kind, in the order they were made, with the series
// counter and the pool of released series that all kinds share.

#include "controls/chart/panes/basetrend.h"

#include <deque>
#include <memory>
#include <vector>

namespace halv::chart {

class CTrendSurface;

class CTrendList {
public:
    static constexpr int kFirstSeries = 4; // series 1 to 3 belong to the price pane

    CTrendList(CTrendSurface& surface, int& nextSeries, std::deque<int>& freeSeries);

    CBaseTrend* Add(std::unique_ptr<CBaseTrend> trend);
    bool Contains(const CBaseTrend* trend) const;
    // Hides the trendline and frees its main series; it stays in the list.
    bool Release(const CBaseTrend* trend);
    // Takes the trendline out of the list.
    std::unique_ptr<CBaseTrend> Take(const CBaseTrend* trend);
    // A released series first (first in, first out), else a new one.
    int AllocateSeries();
    CBaseTrend* FindNearest(int x, int y, int& distance) const;
    void RedrawAll();
    void RemoveAll();
    void SetColor(const QColor& color);
    void SetWidth(int width);
    void SetExtendable(bool on);
    const std::vector<std::unique_ptr<CBaseTrend>>& Trends() const { return m_trends; }

private:
    CTrendSurface& m_surface;
    int& m_nextSeries;
    std::deque<int>& m_freeSeries;
    std::vector<std::unique_ptr<CBaseTrend>> m_trends;
};

} // namespace halv::chart
