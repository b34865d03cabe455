#pragma once

// The Volume pane: each bar's volume in display units (one power of ten
// keeps them in 32 bits) and a line at the average volume.

#include "controls/chart/panes/histstudychart.h"

#include <cstdint>

namespace halv::chart {

class CHistVOLChart : public virtual CHistStudyChart {
public:
    void Fill() override;
    void SetXRange(int newCount) override;
    QString GetHeaderText() const override;
    // Bars, or a line when bars would be narrower than a pixel.
    void FillExtra() override;
    int GetStudyIndex() const override { return kVolumeStudy; }

    virtual int ComputeAverageVolume();
    void SetYAxisRange(std::int64_t max);
    std::int64_t GetDivisor() const { return m_divisor; }

private:
    void FillAverage(double xmin, bool minuteShift);

    int m_averageVolume = 0;
    std::int64_t m_divisor = 1;
};

} // namespace halv::chart
