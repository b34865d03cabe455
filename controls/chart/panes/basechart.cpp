/*
 * Moves a pane's value axis to one side of the plot, switching margins, labels and axis visibility
 * together. With right set, the left margin becomes 23 and the right one 58.
 */
#include "controls/chart/panes/basechart.h"

#include "outside/chart2d/chart2d.h"

#include <utility>
#include <vector>

namespace halv::chart {

using chart2d::Axis;

void CBaseChart::ApplyValueAxisSide(CChart2D& chart, bool right)
{
    const QMargins m = chart.Margins();
    chart.SetMargins(right ? kOtherAxisMargin : kValueAxisMargin, m.top(), right ? kValueAxisMargin : kOtherAxisMargin,
                     m.bottom());
    const Axis from = right ? Axis::Y : Axis::Y2, to = right ? Axis::Y2 : Axis::Y;
    // Labels are copied before both axes are cleared. If the source axis has none, as on a
    // repeated call for the same side, the target's labels stay.
    if (!chart.ValueLabels(from).empty()) {
        const std::vector<std::pair<double, QString>> labels = chart.ValueLabels(from);
        chart.ClearValueLabels(from);
        chart.ClearValueLabels(to);
        for (const auto& [value, text] : labels)
            chart.AddValueLabel(to, value, text);
    }
    chart.SetAxisShown(Axis::Y, !right);
    chart.SetAxisShown(Axis::Y2, right);
}

} // namespace halv::chart
