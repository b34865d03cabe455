#pragma once

// The Money Flow Index pane, with two level lines on a fixed scale.

#include "controls/chart/panes/histstudychart.h"

namespace halv::chart {

class CHistMFIChart : public virtual CHistStudyChart {
public:
    void Fill() override;
    void SetXRange(int newCount) override;
    QString GetHeaderText() const override;
    int GetStudyIndex() const override { return kMfiStudy; }

private:
    std::vector<double> Row(int row);
};

} // namespace halv::chart
