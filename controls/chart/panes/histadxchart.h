#pragma once

// The ADX pane: the average directional index with the +DI and -DI lines.

#include "controls/chart/panes/histstudychart.h"

namespace halv::chart {

class CHistADXChart : public virtual CHistStudyChart {
public:
    void Fill() override;
    void SetXRange(int newCount) override;
    QString GetHeaderText() const override;
    int GetStudyIndex() const override { return kAdxStudy; }

private:
    std::vector<double> Row(int row);
};

} // namespace halv::chart
