/*
 * Prepares the general page's values for editing, ties the reset flag to the scale choice, and
 * tests that the required choices were made.
 */
#include "controls/chart/pages/settingpagemodel.h"

#include "controls/chart/pages/chartpagetexts.h"

#include <algorithm>

namespace halv::chart {

void SettingPageModel::Open()
{
    values.resetNow = false;
    values.scrollIncrements = std::clamp(values.scrollIncrements, kScrollItemsMin, kScrollItemsMax);
    values.scrollPercent = std::clamp(values.scrollPercent, kScrollPercentMin, kScrollPercentMax);
}

void SettingPageModel::SetScale(int scale)
{
    values.scale = scale;
    values.resetNow = scale == 1;
}

std::optional<QString> SettingPageModel::Check() const
{
    if (values.dataPoints < 0)
        return QString::fromLatin1(kNoDisplayPoints);
    // A missing style, -1, matters only while the grid is shown.
    if (values.showGrid && values.gridStyle < 0)
        return QString::fromLatin1(kNoGridStyle);
    return std::nullopt;
}

} // namespace halv::chart
