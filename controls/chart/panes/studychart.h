#pragma once

// A study pane's shape. The studies fill their own control from the bars
// the draw manager hands out.

#include "controls/chart/panes/basechart.h"

#include <QString>
#include <cstdint>

namespace halv::chart {

class CStudyChart : public CBaseChart {
public:
    virtual double GetHigh(int row) const = 0;
    virtual double GetLow(int row) const = 0;
    virtual double GetOpen(int row) const = 0;
    virtual double GetClose(int row) const = 0;
    virtual double GetValue(int row) const { return GetClose(row); }
    virtual std::int64_t GetVolume(int row) const = 0;
    virtual int GetBarCount() const = 0;
    virtual void Fill() = 0;
    // Appends the newCount newest rows (tick data).
    virtual void SetXRange(int newCount) = 0;
    virtual QString GetHeaderText() const = 0;
    virtual void FillExtra() {}
    // Readies the pane before it is filled (header, axes, the value axis' side).
    virtual void PreparePane() {}
    // Writes GetHeaderText into the pane's header.
    virtual void UpdateHeader() = 0;
    // The study type: 0 RSI .. 9 ADX, as the draw manager lists them.
    virtual int GetStudyIndex() const = 0;
};

} // namespace halv::chart
