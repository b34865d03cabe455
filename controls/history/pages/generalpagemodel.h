#pragma once

// What the request settings pages (time and sales' "General", the chart's
// "Data") hold and do, without their widgets: the request settings of all
// five data types, the state their controls show for the one data type on
// view, and the Store, Show, Clear, data-type switch and request-mode steps
// between the two. A page copies its widgets into Controls before a step
// and back after.

#include "controls/history/historyconstants.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <functional>

namespace halv::history {

inline constexpr int kPageDataTypes = 5;
enum DataType { kTick = 0, kMinute = 1, kDaily = 2, kWeekly = 3, kMonthly = 4 };
enum RequestMode { kNoMode = -1, kDatapointsMode = 0, kDaysMode = 1, kDateRangeMode = 2 };

inline constexpr int kFaceNameMax = 31;

// The fields the window copies in before the sheet opens and takes back on OK.
struct GeneralPageValues {
    QString fontFace;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    float pointSize = 0;
    bool exchangeFormat = false;
    bool saveAsDefault = false;
    std::array<bool, kPageDataTypes> extendedTrades{};
    bool quoteUpdates = false;
    int intervalIndex = -1;
    int dataType = -1;
    int requestType = -1;
    std::array<int, kPageDataTypes> mostRecentRequestType{};
    std::array<QString, kPageDataTypes> startDates, startTimes, filterStartTimes;
    std::array<QString, kPageDataTypes> stopDates, stopTimes, filterStopTimes;
    std::array<bool, kPageDataTypes> filterFlags{};
    std::array<int, kPageDataTypes> datapoints{};
    std::array<int, kPageDataTypes> days{};
};

// What the page's controls show, and which of them are enabled.
struct GeneralPageControls {
    int dataTypeSel = 0;       // list 229
    int intervalSel = 0;       // list 243
    QString datapointsText;    // edit 317
    int days = 1;              // up-down 240 and its edit 220
    QDate startDate, stopDate; // pickers 233, 234
    QTime startTime, stopTime; // pickers 258, 259
    QTime filterStart, filterStop; // pickers 236, 237
    bool filterChecked = false;    // box 235
    bool exchangeFormat = false;   // box 222
    bool saveAsDefault = false;    // box 223
    bool extendedTrades = false;   // box 226
    bool quoteUpdates = false;     // box 227
    int radio = kNoMode;           // 316, 315, 231
    QString unitLabel = QStringLiteral("ticks"); // static 254
    QString fontDescription;       // static 212

    bool datapointsEnabled = true, daysEnabled = true;
    bool startDateEnabled = true, stopDateEnabled = true, startTimeEnabled = true, stopTimeEnabled = true;
    bool filterBoxEnabled = true, filterTimesEnabled = true;
    bool datapointsRadioEnabled = true, daysRadioEnabled = true, rangeRadioEnabled = true;
    bool intervalEnabled = true, extendedEnabled = true;
};

// Where the pages built on this model differ: the range message's text and
// whether the daily filter stays open to datapoints requests.
struct GeneralPageRules {
    const char* datapointsRangeText = nullptr; // null: time and sales' own
    bool filterWithDatapoints = false;
};

class GeneralPageModel {
public:
    // A message box the page shows: text and caption.
    using MessageSink = std::function<void(const QString& text, const QString& caption)>;

    explicit GeneralPageModel(MessageSink messages = {}, GeneralPageRules rules = {});

    GeneralPageValues values;
    GeneralPageControls controls;

    // The dialog's opening; pickers start at now (as created).
    void Open(const QDateTime& now);
    // The controls into the fields of the data type shown so far.
    void Store();
    // The fields of data type d into the controls.
    void Show(int d);
    // List 229 changed (also the end of Open and Clear).
    void DataTypeChange();
    // A radio clicked.
    void SetMode(int mode);
    // Box 235 clicked.
    void FilterSwitch();
    // "Clear Saved Settings"; today is the local date.
    void Clear(const QDate& today);
    // OK: Store; always succeeds.
    bool Apply();

    // "Arial,BOLD,Size: 8" from the font fields.
    QString FontDescription() const;
    void RebuildFontDescription();
    // Face names are cut to what the platform's font description holds.
    void SetFontFace(const QString& face);

    // Datapoints as the edit's text reads: a non-number is 0.
    static long long ReadNumber(const QString& text);
    // "%Y%m%d" and "%H%M%S" texts into picker values; invalid when the text does not parse.
    static QDate ParseDate(const QString& text);
    static QTime ParseTime(const QString& text);

    static const char* DataTypeName(int d);

private:
    // The data type whose values the controls show.
    int m_shown = -1;
    void ApplyPickers(int d, bool onlyFullLength);
    void Message(const QString& text);

    MessageSink m_messages;
    GeneralPageRules m_rules;
};

} // namespace halv::history
