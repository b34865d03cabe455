#pragma once

// The price pane's shape: how it lays out its series and header and reads
// its bars.

#include "controls/chart/panes/basechart.h"

#include <QString>
#include <QStringList>

namespace halv::chart {

class CPriceChart : public CBaseChart {
public:
    static constexpr int kMaxInfoParts = 8;

    virtual void SetupSeries() = 0;
    virtual void SetChartStyle() = 0;
    virtual void SetTitle(int header, const QString& text) = 0;
    // Up to kMaxInfoParts header texts for the bar under the marker.
    virtual QStringList GetInfoText() const { return {}; }
    virtual void BuildXAxisLabels() {}
    virtual int GetCount() const { return GetBarCount(); }
    virtual double GetClose(int i) const = 0;
    virtual double GetHigh(int i) const = 0;
    virtual double GetLow(int i) const = 0;
    virtual int GetVolume(int i) const = 0;
    virtual int GetBarCount() const = 0;
};

} // namespace halv::chart
