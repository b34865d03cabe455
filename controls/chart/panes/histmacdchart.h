#pragma once

// The MACD pane: the MACD and signal lines, and their difference as a
// histogram in the second group.

#include "controls/chart/panes/histstudychart.h"

namespace halv::chart {

class CHistMACDChart : public virtual CHistStudyChart {
public:
    void Fill() override;
    void SetXRange(int newCount) override;
    QString GetHeaderText() const override;
    // Bar spacing by the bar width.
    void FillExtra() override;
    int GetStudyIndex() const override { return kMacdStudy; }

private:
    std::vector<double> Row(int row);
};

} // namespace halv::chart
