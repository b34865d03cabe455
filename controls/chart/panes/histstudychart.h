#pragma once

// What the ten study panes share: the bars through the draw manager, the
// fill of the visible points, tick appends that shift old points out at the
// zoom's capacity, the header with the values under the marker, and the
// value studies' y axis.

#include "controls/chart/panes/studychart.h"
#include "controls/chart/studies/studybars.h"
#include "controls/chart/studies/studycalculator.h"

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

namespace halv::chart {

class CChartViewState;
struct ChartPaneSettings;

class CHistStudyChart : public virtual CStudyChart, public CStudyBars {
public:
    CHistStudyChart();

    double GetHigh(int row) const override;
    double GetLow(int row) const override;
    double GetOpen(int row) const override;
    double GetClose(int row) const override;
    std::int64_t GetVolume(int row) const override;
    int GetBarCount() const override;
    // The volumes of rows first .. first + count - 1 added up.
    double SumVolumes(int first, int count) const;
    void UpdateHeader() override;

    // The value studies' axis over the largest and smallest value shown.
    void SetYAxisRange(double max, double min);
    // Readies a study pane before it is filled: header, colours, empty
    // groups, placeholder axes, grid, and the value axis on the chosen side
    // with the price pane's margins.
    static void PreparePane(CChart2D& chart, const ChartPaneSettings& settings, int displayed, const QColor& label);
    void PreparePane() override;
    CStudyCalculator& Calculator() { return m_calc; }

protected:
    // The values of one row, one per series (the hole where there is none).
    using RowValues = std::function<std::vector<double>(int row)>;

    // Common fill: series counts per group (values run over group 1's
    // series, then group 2's), x axis, data colour, one pass over the
    // visible rows in increasing order, one load per series. Returns the
    // rows' values; empty when nothing is displayed.
    std::vector<std::vector<double>> FillSeries(const std::vector<int>& seriesPerGroup, const RowValues& values);
    // Common tick append over every group in use: shifts old points out at
    // the zoom's capacity, extends the x range and puts the new rows'
    // values, which it returns oldest first.
    std::vector<std::vector<double>> AppendSeries(int newCount, const RowValues& values);
    // The price pane's date and time labels on this pane's x axis, whose
    // point 1 is at x value xmin.
    void CopyXAxisLabels(double xmin);
    // Fixed 0 .. 100 oscillator axis with labels at 25, 50 and 75.
    void SetOscillatorAxis(double min, double max);
    // Value axis over series 1's defined values (none: labels cleared).
    void ScaleToFirstSeries(const std::vector<std::vector<double>>& rows);
    // Tick append whose series 1 widens the value axis; then the header.
    void AppendWideningFirstSeries(int newCount, const RowValues& values);
    // Widens the axis to new defined values outside it.
    void WidenYAxis(const std::vector<std::vector<double>>& rows);
    // " <format of value>" for series at the marker point, unless a hole.
    QString MarkerValue(int group, int series, const char* format) const;
    // The marker's point when it is on a displayed point, else 0.
    int MarkerPointShown() const;
    QString Minimized() const;
    // The pane this study draws in (1 .. 10), -1 when it has none.
    int PaneIndex() const;

    CChartViewState& View() const;
    const ChartPaneSettings& Settings() const;
    QColor DataColor() const;
    QColor LabelColor() const;
    double Hole() const;
    // The study's stored period, or its default outside the allowed range.
    int Period() const;
    // Loads the periods of the settings and drops the running averages.
    void PrepareCalculator();

private:
    CStudyCalculator m_calc;
};

} // namespace halv::chart
