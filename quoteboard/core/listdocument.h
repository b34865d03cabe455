#pragma once

// A watch list's data as its document holds it, without a window or a feed:
// the tables, the formulas and alerts, and the window and display values the
// file carries. The document of the program builds on it; tools read files
// into it.

#include "quoteboard/core/alertsmap.h"
#include "quoteboard/core/formuladocument.h"
#include "quoteboard/core/formulamap.h"
#include "quoteboard/core/listtables.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace halv {

class CListDocument : public CFormulaDocument {
public:
    CListDocument();
    CListDocument(const CListDocument&) = delete;
    CListDocument& operator=(const CListDocument&) = delete;

    // Empty tables for a new or opened list.
    void Reset();

    // The rows of every table, formulas included, in step.
    void InsertRows(int row, int count);
    void DeleteRow(int row);
    void MoveRow(int from, int to);
    void ReorderRows(const std::vector<int>& order);

    const CSymbolMap& FormulaSymbols() const override { return tables.symbols; }
    const CColumnMap& FormulaColumns() const override { return tables.columns; }
    int LastUsedRow() const override;
    int TrailingRows() const override { return trailingRows; }
    // Without a feed every value is 0.
    double GetQuoteValue(const QString& symbol, int catalogRow) const override;
    double GetFundamentalValue(const QString& symbol, int catalogRow) const override;

    CListTables tables;
    CFormulaMap formulas;
    CAlertsMap alerts;

    // The frame's restored position and state.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int maximized = 0;
    int alwaysOnTop = 0;

    int trailingRows = 1;
    int lockedColumns = 0;
    int movementOnReturnKey = 0;
    bool showRowNumbers = true;
    bool showStatusBar = true;
    bool showToolBar = true;
    bool showEllipsis = false;
    bool showGridLines = true;
    bool useDefaultAlignment = true;

    // Sort settings: the sort column's grid position, -1 for none.
    int sortColumn = -1;
    bool sortAscending = true;
    bool autoSort = false;
    int autoSortIntervalMs = 0;

    // The file's lines that were not understood, in their order and as the
    // file held them: written back byte for byte after the list's own, so
    // that a save drops or changes nothing it could not read.
    QList<QByteArray> keptLines;
};

} // namespace halv
