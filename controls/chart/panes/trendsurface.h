#pragma once

// What a trendline needs of the price pane: the displayed bars, the overlay
// group's series (values over display points 1 .. n), their looks, pixel
// conversions and the pane's labels. The price pane's chart control is one
// (CTrendChartSurface); tests give a fake pixel mapping.

#include <QColor>
#include <QString>

#include <vector>

namespace halv::chart {

class CTrendSurface {
public:
    virtual ~CTrendSurface() = default;

    virtual int FirstVisible() const = 0;   // bar number of display point 1
    virtual int DisplayedCount() const = 0; // n
    virtual int BarCount() const = 0;
    // Bar number of the record's first row: bars are numbered from the
    // record's start, rows that left its front included, so a trendline
    // stays on its bars while older ones go.
    virtual int FirstBar() const { return 0; }
    virtual double Hole() const = 0;
    virtual int XMinimum() const = 0;       // the x axis minimum, as an integer

    // Series of the overlay group.
    virtual void PrepareSeries(int series) = 0;
    virtual void SetStyle(int series, const QColor& color, int pattern, int width) = 0;
    // y over points 1 .. n; withX also writes the group's x values of series 1.
    virtual void Load(int series, const std::vector<double>& y, bool withX) = 0;
    virtual int SymbolShape(int series) const = 0;
    virtual void SetSymbolShape(int series, int shape) = 0;
    // A point's pixel; false when it is not drawn.
    virtual bool PointToPixel(int series, int point, int& x, int& y) const = 0;
    virtual void DataToPixel(double x, double y, int& px, int& py) const = 0;

    // Labels of the pane, from 1.
    virtual int LabelCount() const = 0;
    virtual int AddLabel(const QColor& background) = 0;
    virtual void RemoveLabel(int index) = 0;
    virtual void SetLabel(int index, const QString& text, const QColor& color, int px, int py, bool visible) = 0;
    virtual QColor Background() const = 0;
    virtual QColor RetracementColor() const = 0;

    // Repaint holds around a trendline's drawing.
    virtual void Hold() {}
    virtual void Release() {}
};

} // namespace halv::chart
