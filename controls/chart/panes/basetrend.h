#pragma once

// A trendline on the price pane: anchors in bar numbers and prices, drawn as
// series of the pane's overlay group. This class is the horizontal kind; the
// others derive from CSlopingTrend and give their own lines. Each line is a
// stretch of display points with a value that runs on by a slope.

#include <QColor>

#include <vector>

namespace halv::chart {

class CTrendSurface;

class CBaseTrend {
public:
    static constexpr int kFar = 1000;
    static constexpr double kNoValue = 1e6; // what a kind without the value yields
    static constexpr int kPlain = 1;        // symbol shapes of the main series
    static constexpr int kHighlighted = 3;

    enum Kind { Horizontal, Sloping, Parallel, Pitchfork, FibonacciFan, FibonacciRetracements, SpeedResistance };
    static constexpr int kKinds = 7;

    // One drawn line: points from .. to (display points) at value + (i - at) * slope.
    struct Line {
        int series = 0;
        int from = 1;
        int to = 0;
        double value = 0;
        int at = 1;
        double slope = 0;
        int pattern = 2;
        bool horizontal = false; // the hit test's horizontal metric
    };

    CBaseTrend(int series, int bar, double price, const QColor& color, int width, bool extendable);
    virtual ~CBaseTrend() = default;

    virtual Kind GetKind() const { return Horizontal; }
    // The series in use: the main series first, then the kind's further ones.
    virtual std::vector<int> AllSeries() const { return {m_series}; }
    virtual std::vector<Line> Lines(const CTrendSurface& s) const;

    virtual void Draw(CTrendSurface& s) const;
    virtual void Hide(CTrendSurface& s) const;
    virtual int HitTest(const CTrendSurface& s, int x, int y) const;

    void GetAnchorBars(int& start, int& end) const;
    // The newest bar the trendline is anchored to; once older than the
    // record's first row, nothing of the trendline is held any more.
    virtual int LastAnchorBar() const;
    int GetStartBar() const { return m_startBar; }
    void SetEndBar(int bar) { m_endBar = bar; }
    double GetPrice() const { return m_price; }
    virtual double GetEndPrice() const { return kNoValue; }
    virtual void SetEndPrice(double) {}
    virtual double GetParallelOffset() const { return kNoValue; }
    virtual void SetParallelOffset(double) {}
    virtual void SetPivot(int, double) {}
    virtual int GetFirstLabel() const { return 0; }
    virtual void SetFirstLabel(int) {}

    void SetHighlight(CTrendSurface& s, bool on) const;
    void ToggleHighlight(CTrendSurface& s) const;

    int GetSeries() const { return m_series; }
    void SetColor(const QColor& color) { m_color = color; }
    void SetWidth(int width) { m_width = width; }
    void SetExtendable(bool on) { m_extendable = on; }
    int GetWidth() const { return m_width; }

    // The metric of one line: pixels from (x, y), kFar when nowhere near.
    static int LineDistance(const CTrendSurface& s, const Line& line, int x, int y);

protected:
    // Left and right display positions and their prices.
    struct Span {
        int left, right;
        double leftPrice, rightPrice;
        double Slope() const { return right == left ? 0.0 : (rightPrice - leftPrice) / (right - left); }
    };
    Span Anchors(const CTrendSurface& s) const;
    // The last point of a line that runs on when extendable.
    int End(const CTrendSurface& s, int right) const;

    int m_series;
    int m_startBar;
    int m_endBar;
    double m_price;
    QColor m_color;
    int m_width;
    bool m_extendable;
};

} // namespace halv::chart
