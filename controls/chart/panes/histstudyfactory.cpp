/*
 * Maps a study type number to a newly built pane, so that the caller needs to know only the common
 * base class.
 */
#include "controls/chart/panes/histstudyfactory.h"

#include "controls/chart/panes/histadxchart.h"
#include "controls/chart/panes/histmacdchart.h"
#include "controls/chart/panes/histmfchart.h"
#include "controls/chart/panes/histmfichart.h"
#include "controls/chart/panes/histmomchart.h"
#include "controls/chart/panes/histobvchart.h"
#include "controls/chart/panes/histrocchart.h"
#include "controls/chart/panes/histrsichart.h"
#include "controls/chart/panes/histstochart.h"
#include "controls/chart/panes/histvolchart.h"

namespace halv::chart {

// The caller owns the result, and two calls for one type give two separate panes. A new study
// needs a case here, and its constant has to match the pane's GetStudyIndex, which picks the
// colours and period from the settings.
std::unique_ptr<CStudyChart> MakeHistStudyChart(int type)
{
    switch (type) {
    case kRsiStudy: return std::make_unique<CHistRSIChart>();
    case kMomentumStudy: return std::make_unique<CHistMOMChart>();
    case kRocStudy: return std::make_unique<CHistROCChart>();
    case kObvStudy: return std::make_unique<CHistOBVChart>();
    case kMacdStudy: return std::make_unique<CHistMACDChart>();
    case kStochasticsStudy: return std::make_unique<CHistSTOChart>();
    case kVolumeStudy: return std::make_unique<CHistVOLChart>();
    case kMoneyFlowStudy: return std::make_unique<CHistMFChart>();
    case kMfiStudy: return std::make_unique<CHistMFIChart>();
    case kAdxStudy: return std::make_unique<CHistADXChart>();
    default: return nullptr;
    }
}

} // namespace halv::chart
