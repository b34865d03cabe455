#pragma once

#include "scanner/engine/scanrow.h"

#include <QHash>
#include <QStringList>
#include <string_view>

namespace halv::scan {

class ScanResultsListener;

// How a field's value reads: the grid colours "Change" by it.
enum class FieldTone { Default, Down, Up };

// The ranked result list of the current scan and one row of field texts per
// listed symbol, filled from level-1 and fundamental lines. Not locked: the
// document holds its scan lock around every call.
class ScanResults {
public:
    // A scan server line of comma-separated symbols in rank order. Symbols
    // that enter are watched once, those that leave are unwatched and their
    // rows dropped; one that only moves is left alone. False for a line
    // with no entry.
    bool OnScanResult(std::string_view line, ScanResultsListener& listener);
    // An update or summary line without its prefix, field 0 the symbol.
    bool OnLevel1Update(std::string_view line, ScanResultsListener& listener);
    // A fundamental line without its prefix.
    bool OnFundamentalUpdate(const QString& symbol, std::string_view line, ScanResultsListener& listener);

    // Drops the lists and rows; a new scan counts its fundamental lines afresh.
    void Clear();
    // 0 to 50; others are ignored. True when taken.
    bool SetRowCount(int rowCount, ScanResultsListener& listener);
    int RowCount() const { return m_rowCount; }

    const QStringList& CurrentList() const { return m_current; }
    void SetCurrentList(const QStringList& symbols) { m_current = symbols; }
    QString GetResultSymbol(int index) const;
    int FindResultIndex(const QString& symbol) const { return m_current.indexOf(symbol); }
    QString GetRowField(const QString& symbol, int column) const;
    FieldTone GetFieldTone(const QString& symbol, int column) const;
    const ScanRow* FindRow(const QString& symbol) const;
    int RowMapSize() const { return int(m_rows.size()); }
    int FundamentalLineCount() const { return m_fundamentalLines; }

    // Whether a result entry may reach the "w" command: a safe feed symbol
    // with no blank in it.
    static bool IsUsableSymbol(const QString& symbol);

private:
    void Drop(const QString& symbol, ScanResultsListener& listener);
    bool Store(const QString& symbol, const QStringList& fields, bool fundamental, ScanResultsListener& listener);

    QStringList m_current;
    QStringList m_previous;
    QHash<QString, ScanRow> m_rows;
    int m_rowCount = 0;
    int m_fundamentalLines = 0;
};

} // namespace halv::scan
