#pragma once

// The On-Balance Volume pane: the signed volumes of the last rows, with a zero line.

#include "controls/chart/panes/histstudychart.h"

namespace halv::chart {

class CHistOBVChart : public virtual CHistStudyChart {
public:
    void Fill() override;
    void SetXRange(int newCount) override;
    QString GetHeaderText() const override;
    int GetStudyIndex() const override { return kObvStudy; }

private:
    std::vector<double> Row(int row);
};

} // namespace halv::chart
