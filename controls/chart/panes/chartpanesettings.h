#pragma once

// The chart settings the panes draw by, with the chart's defaults. The window
// reads and stores them; the panes only read.

#include "controls/chart/studies/studyconstants.h"

#include <QColor>

#include <array>

namespace halv::chart {

struct ChartPaneSettings {
    static constexpr int kAverages = 3;

    bool showPriceBar = true;  // marker and header values
    bool grid = true;
    int gridStyle = 0;         // 0 short-dashed, 1 line
    bool yAxisRight = false;   // price labels on "y2"
    bool fixedScale = false;   // y scale kept until a rescale is asked for
    int candleStyle = 1;       // 0 bars, 1 candlesticks
    bool averagesShown = false;
    bool averagesExponential = false;
    std::array<bool, kAverages> averageSelected{true, true, true};
    std::array<int, kAverages> averagePoints{5, 10, 15};
    std::array<QColor, kAverages> averageColor{QColor(255, 0, 0), QColor(0, 0, 255), QColor(255, 255, 0)};
    bool bandsShown = false;
    QColor bandsColor{206, 206, 206};
    int bandsPeriod = 20;
    double bandsDeviations = 2.0;
    QColor background{255, 255, 255};
    QColor gridColor{192, 192, 192};
    QColor priceData{0, 0, 0};
    QColor priceLabel{0, 0, 0};
    QColor upCandle{0, 255, 0};
    QColor downCandle{255, 0, 0};
    QColor priceBarColor{192, 192, 192};
    bool stochasticsFast = false;
    // The study panes: "STUDY AVG PERIOD" by study index and the MACD pair.
    std::array<int, kStudyTypes> studyPeriods = kDefaultStudyPeriods;
    int macdShort = kDefaultMacdShort;
    int macdLong = kDefaultMacdLong;
    std::array<QColor, kStudyTypes> studyDataColor{};
    std::array<QColor, kStudyTypes> studyLabelColor{};
    int rsiUpperLevel = 70;
    int rsiLowerLevel = 30;
    QColor rsiUpperColor{0xD8, 0xBF, 0xD8};
    QColor rsiLowerColor{0xD2, 0xB4, 0x8C};
    QColor momentumZeroColor{0x8A, 0xBB, 0xD9};
    QColor obvZeroColor{0xFF, 0xFF, 0xFF};
    int stoUpperLevel = 80;
    int stoLowerLevel = 20;
    QColor stoUpperColor{0xD8, 0xBF, 0xD8};
    QColor stoLowerColor{0xD2, 0xB4, 0x8C};
    QColor stoDColor{0xFF, 0x00, 0x80};
    int mfiUpperLevel = 80;
    int mfiLowerLevel = 20;
    QColor mfiUpperColor{0xD8, 0xBF, 0xD8};
    QColor mfiLowerColor{0xD2, 0xB4, 0x8C};
    QColor positiveFlowColor{0x46, 0x82, 0xB4};
    QColor negativeFlowColor{0xFF, 0x00, 0x00};
    QColor macdSignalColor{0xFF, 0x80, 0xC0};
    QColor macdHistogramColor{0x46, 0x82, 0xB4};
    bool volumeAverageAllData = true;
    bool showVolumeAverage = true;
    QColor volumeAverageColor{0xFF, 0x00, 0x00};
    QColor plusDIColor{0x46, 0x82, 0xB4};
    QColor minusDIColor{0xFF, 0x00, 0x00};
};

} // namespace halv::chart
