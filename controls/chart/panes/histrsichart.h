#pragma once

// The Relative Strength Index pane: the RSI of the closes with the two
// level lines on a fixed 0 .. 100 scale.

#include "controls/chart/panes/histstudychart.h"

namespace halv::chart {

class CHistRSIChart : public virtual CHistStudyChart {
public:
    void Fill() override;
    void SetXRange(int newCount) override;
    QString GetHeaderText() const override;
    int GetStudyIndex() const override { return kRsiStudy; }

private:
    std::vector<double> Row(int row);
};

} // namespace halv::chart
