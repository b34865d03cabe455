#pragma once

// The time-and-sales window's settings fields and their stored texts under
// the application key: font, colours, recent symbols, the request fields of
// every data type and the columns of the three views. No widget: the window
// copies the fields to its bars, grid and store.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace halv::timesales {

class CTNSSettings {
public:
    static constexpr int kDataTypes = 5;
    enum View : int { TickView, IntervalView, HistoryView, ViewCount };

    struct Columns {
        QStringList names;   // display order, visible first
        int visible = 0;
        QStringList widths;  // one text per visible column at least
        std::vector<int> ids; // the store column of each visible column
        bool defaultWidths = false; // no widths were stored: the window may fit them
    };

    CTNSSettings();

    // today: the date form "yyyyMMdd" of the day the values are loaded.
    void Load(const QString& today);
    // shownView's widths are taken from gridWidths (pixels per visible
    // column); barsExist: the settings bar's interval text may be written.
    void Save(int shownView, const std::vector<int>& gridWidths, bool barsExist);

    static int ViewOfDataType(int dataType) { return dataType <= 0 ? TickView : dataType == 1 ? IntervalView : HistoryView; }
    static const QStringList& KnownColumns(int view);
    // The store column of a known name of the view; -1 for an unknown one.
    static int ColumnId(int view, const QString& name);
    // Completes a view's lists after the visible names changed: ids from the
    // names, hidden names behind, widths padded with "59".
    void SetVisibleColumns(int view, const QStringList& shown, const QStringList& hidden);

    QString fontFace = QStringLiteral("Arial");
    bool bold = false, italic = false, underline = false, strikeOut = false;
    float pointSize = 8;
    std::array<uint32_t, 9> colours{};
    QStringList symbols;
    std::array<bool, kDataTypes> extended{};
    std::array<int, kDataTypes> datapoints{};
    std::array<int, kDataTypes> days{};
    std::array<QString, kDataTypes> beginDate, beginTime, beginFilterTime, endDate, endTime, endFilterTime;
    std::array<bool, kDataTypes> filterChecked{};
    std::array<int, kDataTypes> recentTypes{};
    bool exchangeFormat = true;
    int quoteUpdates = 0;
    int dataType = 0;
    QString minuteInterval; // empty: the value was missing
    int requestType = 0;
    int previousRequestType = 0;
    bool saveRequestSettings = false;
    std::array<Columns, ViewCount> views;

private:
    void LoadColumns(int view);
    void SaveColumns(int view, const std::vector<int>* gridWidths);
};

} // namespace halv::timesales
