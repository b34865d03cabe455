#pragma once

// The Stochastics pane: %K and %D, fast or slow, with two level lines on a fixed scale.

#include "controls/chart/panes/histstudychart.h"

namespace halv::chart {

class CHistSTOChart : public virtual CHistStudyChart {
public:
    void Fill() override;
    void SetXRange(int newCount) override;
    QString GetHeaderText() const override;
    int GetStudyIndex() const override { return kStochasticsStudy; }

private:
    // %K and %D of rows first .. first + count - 1, for Row to hand out.
    void ComputeRows(int first, int count);
    std::vector<double> Row(int row) const;

    int m_first = 0;
    std::vector<double> m_k, m_d;
};

} // namespace halv::chart
