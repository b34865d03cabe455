#pragma once

// The Momentum pane: the change of the close over the period, with a zero line.

#include "controls/chart/panes/histstudychart.h"

namespace halv::chart {

class CHistMOMChart : public virtual CHistStudyChart {
public:
    void Fill() override;
    void SetXRange(int newCount) override;
    QString GetHeaderText() const override;
    int GetStudyIndex() const override { return kMomentumStudy; }

private:
    std::vector<double> Row(int row);
};

} // namespace halv::chart
