#pragma once

// Fibonacci retracements: the diagonal between two points and nine level
// lines measured down from the higher price, each with its label; labels
// closer than 15 pixels to the last shown one are hidden, "0%" always shows.

#include "controls/chart/panes/slopingtrend.h"

#include <array>

namespace halv::chart {

class CFibonacciRetracementsTrend : public CSlopingTrend {
public:
    static constexpr int kLevels = 9;
    static constexpr int kLabelGap = 15;
    static constexpr std::array<double, kLevels> kRatios{0, 0.236, 0.382, 0.5, 0.618, 1, 1.618, 2.618, 4.236};
    static constexpr std::array<const char*, kLevels> kTexts{"0%",  "23.6%",  "38.2%",  "50%",  "61.8%",
                                                             "100%", "161.8%", "261.8%", "423.6%"};

    // levels: the nine level series, 0 % first.
    CFibonacciRetracementsTrend(int series, const std::array<int, kLevels>& levels, int bar, double price,
                                const QColor& color, int width, bool extendable);

    Kind GetKind() const override { return FibonacciRetracements; }
    std::vector<int> AllSeries() const override;
    std::vector<Line> Lines(const CTrendSurface& s) const override;
    void Draw(CTrendSurface& s) const override;
    // Also takes its nine labels out of the pane.
    void Hide(CTrendSurface& s) const override;
    int GetFirstLabel() const override { return m_firstLabel; }
    void SetFirstLabel(int label) override { m_firstLabel = label; }

private:
    std::array<int, kLevels> m_levels;
    int m_firstLabel = 0;
};

} // namespace halv::chart
