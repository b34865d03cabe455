#pragma once

// Every chart setting the window keeps, with the chart's defaults, read from
// the user's chart key and written back where a value is missing or
// unreadable. No widget: the window holds one and applies it.

#include "controls/chart/panes/chartpanesettings.h"

#include <QColor>
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace halv::chart {

class CChartSettings {
public:
    static constexpr int kDataKinds = 5;
    static constexpr int kStudies = 10;
    static constexpr int kPanes = 1 + kStudies;
    static constexpr int kIntervals = 11;
    static constexpr int kRequestTypes = 10;
    static constexpr int kNoStudyCount = -1;

    // The construction defaults; today dates the date lists.
    explicit CChartSettings(const QDate& today = QDate::currentDate());

    // Reads every value in the stored order, writing back defaults.
    void Load();

    // Copies the study values, periods and colours into the panes' settings.
    void ApplyStudyValues();

    // Single-value writes of the commands; failures leave the value in memory.
    static void WriteInt(const QString& name, int value);
    static void WriteDouble(const QString& name, double value);
    static void WriteText(const QString& name, const QString& text);
    static void DeleteValue(const QString& name);

    // Colour values are 0x00BBGGRR.
    static QColor ColorOf(int value);
    static int ValueOf(const QColor& color);

    ChartPaneSettings pane;
    int zoomLevel = 3;
    bool scrollByItems = true;
    int scrollItems = 1;
    int scrollPercent = 20;
    int dataType = 0;
    int requestType = 0;
    int intervalIndex = 0;
    bool useExchangeFormat = true;

    // Per data kind: tick, minute, daily, weekly, monthly.
    std::array<int, kDataKinds> recentType{0, 3, 6, 8, 9};
    std::array<int, kDataKinds> datapoints{1000, 1000, 1000, 1000, 1000};
    std::array<int, kDataKinds> days{};
    std::array<bool, kDataKinds> filterOn{};
    std::array<bool, kDataKinds> extendedTrades{};
    QStringList beginDate, beginTime, beginFilterTime, endDate, endTime, endFilterTime;

    std::array<int, kStudies> studyPeriods{21, 20, 20, 9, 18, 5, 10, 14, 14, 14};
    std::array<int, kStudies> studyCustomPeriods{21, 20, 20, 9, 18, 5, 500, 9, 9, 10};
    // The study values and trendline styles by value name (colours as stored numbers).
    QMap<QString, int> studyValues;
    QMap<QString, int> trendlineValues;
    std::array<int, kStudies> studyDataColor{};
    std::array<int, kStudies> studyLabelColor{};

    // Study panes: their types in display order and the pane tops (pane 0
    // at 0, one more than there are panes, the last 1.0).
    std::vector<int> studyTypes;
    std::vector<double> paneTops;
    int maximizedPane = 999;
    std::array<bool, kPanes> minimized{};

private:
    static int ReadInt(const QString& name, int defaultValue);
    static int ReadIndex(const QString& name, int defaultValue, int count);
    static bool ReadBool(const QString& name, bool defaultValue);
    static QColor ReadColor(const QString& name, const QColor& defaultValue);
    static double ReadDouble(const QString& name, double defaultValue);
    // -1 when missing; nothing is written.
    static double ReadPlainDouble(const QString& name);
    static QString ReadTextValue(const QString& name);
    static bool ReadList(const QString& name, QStringList& entries);
    void ReadPeriods(const char* name, std::array<int, kStudies>& periods);
    void ReadStudyPanes();

    QDate m_today;
};

} // namespace halv::chart
