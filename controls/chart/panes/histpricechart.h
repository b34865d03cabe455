#pragma once

// The price pane: the visible bars as high-low-open-close bars or candles
// (a line of trade prices for ticks), three moving averages or Bollinger
// bands over them, the price axis labelled in the symbol's price display
// code, the time axis, and a header with the values under the marker. Bars
// come from the draw manager, the view from the owner.

#include "controls/chart/panes/pricechart.h"

#include <vector>

namespace halv::chart {

class CHistChartDrawManager;
class CChartViewState;
struct ChartPaneSettings;

class CHistPriceChart : public CPriceChart {
public:
    // The average index of the bands' period in SimpleAverage.
    static constexpr int kBandsAverage = 3;

    void SetupSeries() override;
    void SetChartStyle() override;
    void SetTitle(int header, const QString& text) override;
    QStringList GetInfoText() const override;
    void BuildXAxisLabels() override;
    double GetClose(int i) const override;
    double GetHigh(int i) const override;
    double GetLow(int i) const override;
    // The volume, at most the largest int.
    int GetVolume(int i) const override;
    int GetBarCount() const override;

    void SetupPane();
    // Shows the bars from the scroll position on.
    void SetXRange(int position);
    void LoadVisibleBars(int first, int count);
    void SetYRange(double max, double min);
    void FillMovingAverage(int n); // n = 1 .. 3
    void ClearOverlay(int n);      // overlay series n + 1
    void ShowMovingAverage(int k); // k = 0 .. 2
    void FillBollinger();
    void UpdateHeader();
    // Writes what changed of the last bar; true when anything did.
    bool RefreshLastBar();

    // k: average 0 .. 2, or kBandsAverage. The hole value before the
    // average's period is filled.
    double SimpleAverage(int k, int i, double hole) const;
    double ExponentialAverage(int k, int i, double hole) const;
    void Bollinger(int i, double& upper, double& middle, double& lower, double hole) const;

    QString GetBarDateText(int i) const;
    QString GetBarTimeText(int i) const;

    int GetHighDigits() const { return m_highDigits; }

private:
    CHistChartDrawManager& Manager() const;
    CChartViewState& View() const;
    const ChartPaneSettings& Settings() const;
    bool IsBarData() const;
    int PeriodOf(int k) const;
    bool Rescaling() const;
    void SetCandleWidth();
    void WidenRange(double value);

    int m_highDigits = 1;
    // The price range last scanned, before SetYRange rounds it.
    double m_rangeMax = 0;
    double m_rangeMin = 0;
};

} // namespace halv::chart
