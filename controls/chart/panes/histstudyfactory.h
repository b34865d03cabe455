#pragma once

// Makes the study pane of a study type for the draw manager.

#include "controls/chart/panes/studychart.h"

#include <memory>

namespace halv::chart {

// Null for a type that has no pane.
std::unique_ptr<CStudyChart> MakeHistStudyChart(int type);

} // namespace halv::chart
