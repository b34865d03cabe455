#pragma once

// The Money Flow pane: the positive, negative and total money flow of the window.

#include "controls/chart/panes/histstudychart.h"

namespace halv::chart {

class CHistMFChart : public virtual CHistStudyChart {
public:
    void Fill() override;
    void SetXRange(int newCount) override;
    QString GetHeaderText() const override;
    int GetStudyIndex() const override { return kMoneyFlowStudy; }

private:
    std::vector<double> Row(int row);
};

} // namespace halv::chart
