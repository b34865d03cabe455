#pragma once

// The Stochastics pane: %K and %D, fast or slow, with two level lines on a fixed scale.

#include "controls/chart/panes/histstudychart.h"

namespace halv {

class CHistSTOChart : public virtual CHistStudyChart {
public:
    void Fill() override;
    void SetXRange(int newCount) override;
    QString GetHeaderText() const override;
    int GetStudyIndex() const override { return kStochasticsStudy; }

private:
    std::vector<double> Row(int row);
};

} // namespace halv
