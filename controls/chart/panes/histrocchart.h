#pragma once

// The Rate of Change pane: the percent change of the close over the period, as bars.

#include "controls/chart/panes/histstudychart.h"

namespace halv::chart {

class CHistROCChart : public virtual CHistStudyChart {
public:
    void Fill() override;
    void SetXRange(int newCount) override;
    QString GetHeaderText() const override;
    int GetStudyIndex() const override { return kRocStudy; }

private:
    std::vector<double> Row(int row);
};

} // namespace halv::chart
