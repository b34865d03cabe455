#pragma once

// The chart's trendlines of all seven kinds: one list a kind, the series of
// the price pane's overlay group shared out among them, and the count of
// the pane's labels that the retracements add.

#include "controls/chart/panes/trendlist.h"

#include <QColor>

#include <array>
#include <deque>
#include <memory>

namespace halv::chart {

class CTrendLists {
public:
    static constexpr int kBaseLabels = 9;

    explicit CTrendLists(CTrendSurface& surface);

    // A new trendline of a kind with both anchors at bar and price, width 1,
    // highlighted and drawn; its series are taken from the lists' pool.
    CBaseTrend* Create(int kind, int bar, double price, const QColor& color, bool extendable);
    // Hides, frees the series and labels of, and deletes a trendline.
    void Remove(const CBaseTrend* trend);
    void RemoveAll();
    // Removes the trendlines anchored only to bars before firstBar (bars
    // that left the record), except keep; how many went.
    int RemoveBefore(int firstBar, const CBaseTrend* keep = nullptr);
    CBaseTrend* FindNearest(int x, int y, int& distance) const;
    int GetCount() const;
    void RedrawAll();
    CTrendList& List(int kind) { return *m_lists[size_t(kind)]; }
    int NextSeries() const { return m_nextSeries; }
    const std::deque<int>& FreeSeries() const { return m_freeSeries; }
    int LabelCount() const { return m_labelCount; }

private:
    CTrendSurface& m_surface;
    int m_nextSeries = CTrendList::kFirstSeries;
    std::deque<int> m_freeSeries;
    int m_labelCount = kBaseLabels;
    std::array<std::unique_ptr<CTrendList>, CBaseTrend::kKinds> m_lists;
};

} // namespace halv::chart
