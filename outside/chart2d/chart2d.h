#pragma once

// The 2D chart control: two chart groups of series (lines, bars, histogram,
// high-low-open-close bars or candlesticks) over the axes "x", "y" and "y2",
// with value labels, grids, a header, a vertical marker at a point and a
// collection of text labels. Callers compute ranges, steps and texts; the
// control draws them. Series, point and label indexes count from 1; an index
// out of range does nothing. A point whose value is the group's hole value,
// NaN or infinite is not drawn and counts in no range. An empty or inverted
// axis range keeps the last good one.

#include "outside/chart2d/chart2ddefs.h"

#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

class QPainter;

namespace halv {

class CChart2D : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGroupCount = 2;

    explicit CChart2D(QWidget* parent = nullptr);
    ~CChart2D() override;

    // --- drawing holds
    // While on, changes are kept and nothing repaints; off repaints once.
    void SetBatchUpdate(bool on);
    bool IsBatchUpdate() const { return m_batch; }
    // The host's switch for the control's own mouse actions, of which this
    // control has none; kept so callers can set it as they always do.
    void SetUserInteraction(bool on) { m_userInteraction = on; }

    // --- chart groups (1 and 2)
    void SetChartType(int group, int type);
    int ChartType(int group) const;
    void SetHoleValue(int group, double hole);
    double HoleValue(int group) const;
    // True when v is not drawn in the group: the hole value, NaN or infinite.
    bool IsHole(int group, double v) const;

    // --- data of a group
    void SetSeriesCount(int group, int count);
    int SeriesCount(int group) const;
    void SetPointCount(int group, int series, int count);
    int PointCount(int group, int series) const;
    void SetX(int group, int series, int point, double x);
    void SetY(int group, int series, int point, double y);
    double X(int group, int series, int point) const; // the hole value when out of range
    double Y(int group, int series, int point) const;
    // Whole series at once; a longer vector raises the point count.
    void LoadX(int group, int series, const std::vector<double>& x);
    void LoadY(int group, int series, const std::vector<double>& y);
    std::vector<double> ReadX(int group, int series) const;
    std::vector<double> ReadY(int group, int series) const;
    // Drawn extent of a series: points first + skip .. first + skip + count - 1
    // (count -1: to the last point). Defaults 1, 0, -1.
    void SetSeriesFirstPoint(int group, int series, int first);
    void SetSeriesSkip(int group, int series, int skip);
    void SetSeriesDrawnCount(int group, int series, int count);
    // Drops the points before firstKept in every series of the group; the
    // rest move to position 1 on.
    void ShiftPoints(int group, int firstKept);

    // --- series looks
    void SetSeriesStyle(int group, int series, const chart2d::SeriesStyle& style);
    chart2d::SeriesStyle SeriesStyleOf(int group, int series) const;
    void SetLineColor(int group, int series, const QColor& color);
    void SetLineWidth(int group, int series, int width);
    void SetLinePattern(int group, int series, int pattern);
    void SetSymbolShape(int group, int series, int shape);
    int SymbolShape(int group, int series) const;
    void SetSymbolColor(int group, int series, const QColor& color);
    void SetSymbolSize(int group, int series, int size);
    // Candle bodies whose close is at least (up) or below (down) the open.
    void SetCandleColors(const QColor& up, const QColor& down);

    // --- axes
    void SetAxisDataRange(chart2d::Axis axis, double min, double max);
    void SetAxisDataMin(chart2d::Axis axis, double min);
    void SetAxisDataMax(chart2d::Axis axis, double max);
    void SetAxisShownRange(chart2d::Axis axis, double min, double max);
    void SetAxisShownMin(chart2d::Axis axis, double min);
    void SetAxisShownMax(chart2d::Axis axis, double max);
    double AxisDataMin(chart2d::Axis axis) const;
    double AxisDataMax(chart2d::Axis axis) const;
    // What is drawn: the shown range, else the data range, else the data's own.
    std::pair<double, double> AxisShownRange(chart2d::Axis axis) const;
    void SetAxisTickStep(chart2d::Axis axis, double step);
    void SetAxisMinorStep(chart2d::Axis axis, double step);
    double AxisTickStep(chart2d::Axis axis) const;
    void SetAxisGridStep(chart2d::Axis axis, double step); // 0: no grid
    double AxisGridStep(chart2d::Axis axis) const;
    void SetAxisGridStyle(chart2d::Axis axis, const chart2d::LineStyle& style);
    void SetAxisLabelFormat(chart2d::Axis axis, int format);
    void SetAxisShown(chart2d::Axis axis, bool shown);
    bool IsAxisShown(chart2d::Axis axis) const;
    // Where bars and histograms start; unset: the bottom of the axis.
    void SetAxisOrigin(chart2d::Axis axis, double origin);
    void SetAxisLabelColor(chart2d::Axis axis, const QColor& color);
    // Value labels: when an axis has any, they are its only texts.
    void ClearValueLabels(chart2d::Axis axis);
    void AddValueLabel(chart2d::Axis axis, double value, const QString& text);
    const std::vector<std::pair<double, QString>>& ValueLabels(chart2d::Axis axis) const;

    // --- plot area
    void SetBackgroundColor(const QColor& color);
    QColor BackgroundColor() const { return m_background; }
    void SetForegroundColor(const QColor& color); // axes and their texts
    void SetMargins(int left, int top, int right, int bottom);
    QMargins Margins() const { return m_margins; }
    QRect PlotRect() const; // in the control's pixels
    void SetBarSpacing(int percent); // gap between bars, in percent of a slot
    void SetBarColor(const QColor& color);

    // --- header lines (from 1), drawn in the top margin
    void SetHeaderText(int line, const QString& text);
    QString HeaderText(int line) const;
    void SetHeaderColor(int line, const QColor& color);
    void SetHeaderShown(bool shown);
    void ClearHeader();

    // --- the vertical marker at an x value (kMarkerOff: none)
    void SetMarkerPoint(int x);
    int MarkerPoint() const { return m_marker; }
    void SetMarkerStyle(const chart2d::LineStyle& style);
    void SetMarkerShown(bool shown);

    // --- labels (from 1)
    int AddLabel(); // the new label's index
    void RemoveLabel(int index);
    int LabelCount() const { return int(m_labels.size()); }
    void SetLabelText(int index, const QString& text);
    QString LabelText(int index) const;
    void SetLabelColors(int index, const QColor& background, const QColor& text);
    void SetLabelVisible(int index, bool visible);
    bool IsLabelVisible(int index) const;
    void AttachLabelToPixel(int index, int x, int y);
    void AttachLabelToData(int index, int group, double x, double y);
    void AttachLabelToPoint(int index, int group, int series, int point);
    void SetLabelAnchor(int index, int anchor);
    // Where the label is drawn now; empty when it is not drawn.
    QRect LabelRect(int index) const;

    // --- conversions and searches, in the control's pixels
    // The pixel of a point; false (and y -1) when the point is not drawn.
    bool PointToPixel(int group, int series, int point, int& x, int& y) const;
    int DataToPixel(int group, double x, double y, int& px, int& py) const;
    int PixelToData(int group, int px, int py, double& x, double& y) const;
    // Nearest drawn point to (px, py): by distance (kSearchXY) or by x alone
    // (kSearchX, series 1). kSuccess with the point and its pixel distance.
    int NearestPoint(int group, int px, int py, int mode, int& series, int& point, int& distance) const;

    // Draws the chart into target with a white background, for printing.
    void Render(QPainter& painter, const QRect& target) const;

signals:
    // Buttons and shift states as chart2d::kButton... and 1 shift, 2 control, 4 alt.
    void mouseDown(int button, int shift, int x, int y);
    void mouseMove(int button, int shift, int x, int y);
    void mouseUp(int button, int shift, int x, int y);
    // Key codes as the desktop's virtual keys: letters upper case, digits, 32 blank.
    void keyDown(int key, int shift);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The right button is reported as a mouse down; its host's own context
    // menu must not open over the menu the host shows for it.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Series {
        std::vector<double> x, y;
        int first = 1, skip = 0, drawn = -1;
        chart2d::SeriesStyle style;
        std::pair<int, int> DrawnSpan() const; // 0-based [begin, end)
    };
    struct Group {
        int type = chart2d::kLines;
        double hole = chart2d::kDefaultHole;
        std::vector<Series> series{1};
    };
    struct AxisState {
        double dataMin = 0, dataMax = 0, shownMin = 0, shownMax = 0; // last good
        double wantDataMin = 0, wantDataMax = 0, wantShownMin = 0, wantShownMax = 0;
        bool dataSet = false, shownSet = false;
        double tick = 0, minor = 0, grid = 0;
        chart2d::LineStyle gridStyle{chart2d::kPatternShortDash};
        int format = chart2d::kFormatGeneral;
        bool shown = true;
        bool originSet = false;
        double origin = 0;
        QColor labelColor;
        std::vector<std::pair<double, QString>> values;
    };
    struct Label {
        QString text;
        QColor background = QColor(255, 255, 225), color = Qt::black;
        bool visible = true;
        enum class Attach { Pixel, Data, Point } attach = Attach::Pixel;
        int group = 1, series = 1, point = 1;
        double x = 0, y = 0;
        int anchor = 0;
    };
    // Pixel mapping of one drawing or conversion.
    struct Geometry {
        QSize size; // of the whole drawing
        QRect plot;
        double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
        double sx = 1, sy = 1; // pixels per unit
        void Scale()
        {
            sx = plot.width() / (x1 - x0);
            sy = plot.height() / (y1 - y0);
        }
        double PixelX(double x) const { return plot.left() + (x - x0) * sx; }
        double PixelY(double y) const { return plot.bottom() + 1 - (y - y0) * sy; }
        double SlotWidth() const { return plot.width() / (x1 - x0); }
    };

    Series* series(int group, int s);
    const Series* series(int group, int s) const;
    Group* group(int g);
    const Group* group(int g) const;
    AxisState& axis(chart2d::Axis a) { return m_axes[int(a)]; }
    const AxisState& axis(chart2d::Axis a) const { return m_axes[int(a)]; }
    Label* label(int index);
    const Label* label(int index) const;
    void changed();
    std::pair<double, double> DataExtent(bool xAxis) const;
    Geometry GeometryFor(const QSize& size) const;
    bool PointPixel(const Geometry& g, int group, int series, int point, double& x, double& y) const;
    void Paint(QPainter& p, const QSize& size, bool print) const;
    void PaintGrid(QPainter& p, const Geometry& g) const;
    void PaintGroup(QPainter& p, const Geometry& g, int group) const;
    void PaintPrices(QPainter& p, const Geometry& g, const Group& grp) const;
    void PaintBars(QPainter& p, const Geometry& g, const Group& grp) const;
    void PaintLines(QPainter& p, const Geometry& g, const Group& grp) const;
    void PaintAxes(QPainter& p, const Geometry& g) const;
    void PaintLabels(QPainter& p, const Geometry& g) const;
    QRect LabelRectFor(const Geometry& g, const Label& l) const;
    static int ShiftState(Qt::KeyboardModifiers m);

    bool m_batch = false;
    bool m_userInteraction = true;
    Group m_groups[kGroupCount];
    AxisState m_axes[3];
    QColor m_background = Qt::white;
    QColor m_foreground = Qt::black;
    QColor m_up = QColor(0, 255, 0), m_down = QColor(255, 0, 0);
    QColor m_barColor;
    QMargins m_margins{58, 17, 23, 24};
    int m_barSpacing = 20;
    std::vector<std::pair<QString, QColor>> m_header;
    bool m_headerShown = true;
    int m_marker = chart2d::kMarkerOff;
    chart2d::LineStyle m_markerStyle{chart2d::kPatternSolid, QColor(192, 192, 192), 1};
    bool m_markerShown = true;
    std::vector<Label> m_labels;
};

} // namespace halv
