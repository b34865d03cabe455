/*
 * Creates, finds and removes trendlines across one list per kind, all drawing on a single series
 * counter and pool. Create takes the series, builds the object, adds it to its list and draws it
 * highlighted. Remove reverses this and also keeps the label numbers of the remaining retracements
 * in step with the pane.
 */
#include "controls/chart/panes/trendlists.h"

#include "controls/chart/panes/fibonaccifantrend.h"
#include "controls/chart/panes/fibonacciretracementstrend.h"
#include "controls/chart/panes/paralleltrend.h"
#include "controls/chart/panes/pitchforktrend.h"
#include "controls/chart/panes/speedresistancetrend.h"
#include "controls/chart/panes/trendsurface.h"

namespace halv::chart {

CTrendLists::CTrendLists(CTrendSurface& surface) : m_surface(surface)
{
    // The lists keep references to the counter and the pool, so this object must stay at its
    // address while they live.
    for (auto& list : m_lists)
        list = std::make_unique<CTrendList>(surface, m_nextSeries, m_freeSeries);
}

CBaseTrend* CTrendLists::Create(int kind, int bar, double price, const QColor& color, bool extendable)
{
    // Refused before a series is allocated, so a bad kind uses up no number.
    if (kind < 0 || kind >= CBaseTrend::kKinds)
        return nullptr;
    CTrendList& list = List(kind);
    const auto next = [&] { return list.AllocateSeries(); };
    const int main = next();
    std::unique_ptr<CBaseTrend> trend;
    switch (kind) {
    case CBaseTrend::Horizontal:
        trend = std::make_unique<CBaseTrend>(main, bar, price, color, 1, extendable);
        break;
    case CBaseTrend::Sloping:
        trend = std::make_unique<CSlopingTrend>(main, bar, price, color, 1, extendable);
        break;
    case CBaseTrend::Parallel:
        trend = std::make_unique<CParallelTrend>(main, next(), bar, price, color, 1, extendable);
        break;
    case CBaseTrend::Pitchfork: {
        // Separate declarations fix the order in which series are taken; as arguments of one call
        // that order would be unspecified.
        const int handle = next(), left = next(), right = next();
        trend = std::make_unique<CPitchforkTrend>(main, handle, left, right, bar, price, color, 1, extendable);
        break;
    }
    case CBaseTrend::FibonacciFan: {
        const int a = next(), b = next(), c = next();
        trend = std::make_unique<CFibonacciFanTrend>(main, a, b, c, bar, price, color, 1, extendable);
        break;
    }
    case CBaseTrend::FibonacciRetracements: {
        std::array<int, CFibonacciRetracementsTrend::kLevels> levels{};
        for (int& level : levels)
            level = next();
        trend = std::make_unique<CFibonacciRetracementsTrend>(main, levels, bar, price, color, 1, extendable);
        // The new labels go after the existing ones, and labels count from 1: with 9 present, the
        // first level's label is 10.
        const int c = m_surface.LabelCount();
        m_labelCount = c + CFibonacciRetracementsTrend::kLevels;
        trend->SetFirstLabel(c + 1);
        for (int k = 0; k < CFibonacciRetracementsTrend::kLevels; ++k)
            m_surface.AddLabel(m_surface.Background());
        break;
    }
    // After the range check just SpeedResistance is left for this branch.
    default: {
        const int twoThirds = next(), oneThird = next();
        trend = std::make_unique<CSpeedResistanceTrend>(main, twoThirds, oneThird, bar, price, color, 1, extendable);
        break;
    }
    }
    CBaseTrend* added = list.Add(std::move(trend));
    // The hold spans highlighting and drawing, so both fall under one repaint hold.
    m_surface.Hold();
    added->SetHighlight(m_surface, true);
    added->Draw(m_surface);
    m_surface.Release();
    return added;
}

void CTrendLists::Remove(const CBaseTrend* trend)
{
    for (auto& list : m_lists) {
        if (!list->Release(trend))
            continue;
        const int firstLabel = trend->GetFirstLabel();
        // Keeps the object alive while its series and kind are read; it is deleted on return, and
        // the caller's pointer is then dangling.
        std::unique_ptr<CBaseTrend> taken = list->Take(trend);
        const std::vector<int> series = taken->AllSeries();
        // The first entry is the main series, which Release has already freed. For series 4, 5 and
        // 6, Release returns 4 and this adds 5 and 6.
        m_freeSeries.insert(m_freeSeries.end(), series.begin() + 1, series.end());
        if (taken->GetKind() == CBaseTrend::FibonacciRetracements) {
            // Its labels left the pane: the later retracements' labels moved down.
            m_labelCount -= CFibonacciRetracementsTrend::kLevels;
            // If the first labels were 10 and 10 + kLevels, removing the first retracement brings
            // the second one's to 10. Without this shift it would write to labels that are not its
            // own.
            for (const auto& other : List(CBaseTrend::FibonacciRetracements).Trends())
                if (other->GetFirstLabel() > firstLabel)
                    other->SetFirstLabel(other->GetFirstLabel() - CFibonacciRetracementsTrend::kLevels);
        }
        return;
    }
}

void CTrendLists::RemoveAll()
{
    for (auto& list : m_lists)
        list->RemoveAll();
    // Must match the label count the pane has without retracements.
    m_labelCount = kBaseLabels;
}

int CTrendLists::RemoveBefore(int firstBar, const CBaseTrend* keep)
{
    // Collected first, because Remove erases from the very vectors being walked here. A trendline
    // whose last anchor is exactly firstBar stays.
    std::vector<const CBaseTrend*> gone;
    for (const auto& list : m_lists)
        for (const auto& trend : list->Trends())
            if (trend.get() != keep && trend->LastAnchorBar() < firstBar)
                gone.push_back(trend.get());
    for (const CBaseTrend* trend : gone)
        Remove(trend);
    return int(gone.size());
}

CBaseTrend* CTrendLists::FindNearest(int x, int y, int& distance) const
{
    distance = -1;
    CBaseTrend* nearest = nullptr;
    for (const auto& list : m_lists) {
        int d = -1;
        CBaseTrend* found = list->FindNearest(x, y, d);
        // An empty list reports -1, which would pass as the smallest distance, hence the test of
        // found. On a tie the lower kind wins.
        if (found && (!nearest || d < distance)) {
            nearest = found;
            distance = d;
        }
    }
    return nearest;
}

int CTrendLists::GetCount() const
{
    int count = 0;
    for (const auto& list : m_lists)
        count += int(list->Trends().size());
    return count;
}

void CTrendLists::RedrawAll()
{
    // One hold around all lists instead of one for each trendline.
    m_surface.Hold();
    for (auto& list : m_lists)
        list->RedrawAll();
    m_surface.Release();
}

} // namespace halv::chart
