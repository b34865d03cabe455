#pragma once

// A small cell grid standing in for the outside spreadsheet control of the
// option chains' alert windows: 1-based cells, an active cell and a block
// from it that the colours apply to, a row count that can grow or shrink,
// row deletion, a right-click signal and a printout with job name, page
// header and a footer whose "/p" becomes the page number.
//
// The control's dispatch ids map to:
//   22 SetActiveColumn, 102 SetActiveRow, 23 SetBlockLastColumn,
//   103 SetBlockLastRow, 34 GetUsedRowCount, 68 GetRowCount/SetRowCount,
//   1 (action) 0 MakeActiveCurrent, 5 DeleteActiveRow, 32 Print,
//   -517 GetCellText, 269 SetCellText, -501 SetBlockBackColor,
//   -513 SetBlockForeColor, 60 SetPrinter, 78 SetPrintJobName,
//   84 SetPrintHeader, 82 SetPrintFooter, 81 SetPrintColor,
//   event 22 rightClicked. 12, 48 and 76 have nothing to do here.

#include <QTableWidget>

#include <cstdint>

class QPrinter;

namespace halv::spreadsheet {

class CSpreadSheet : public QTableWidget {
    Q_OBJECT
public:
    explicit CSpreadSheet(QWidget* parent = nullptr);

    void SetColumnHeaders(const QStringList& headers);

    void SetActiveColumn(int column);
    void SetActiveRow(int row);
    int ActiveColumn() const { return m_activeColumn; }
    int ActiveRow() const { return m_activeRow; }
    // -1: to the last column / row.
    void SetBlockLastColumn(int column) { m_blockLastColumn = column; }
    void SetBlockLastRow(int row) { m_blockLastRow = row; }

    // Rows up to the last one holding any text.
    int GetUsedRowCount() const;
    int GetRowCount() const { return rowCount(); }
    void SetRowCount(int rows);

    void MakeActiveCurrent();
    // The rows below move up; the row count stays.
    void DeleteActiveRow();

    QString GetCellText() const;
    QString CellText(int column, int row) const;
    void SetCellText(int column, int row, const QString& text);

    // OLE colours (0x00BBGGRR) over the block.
    void SetBlockBackColor(std::uint32_t color);
    void SetBlockForeColor(std::uint32_t color);
    QColor CellBackColor(int column, int row) const;

    void SetPrinter(QPrinter* printer) { m_printer = printer; }
    void SetPrintJobName(const QString& name) { m_jobName = name; }
    void SetPrintHeader(const QString& header) { m_header = header; }
    void SetPrintFooter(const QString& footer) { m_footer = footer; }
    void SetPrintColor(bool on) { m_printColor = on; }
    // The used rows onto the printer set; false without one.
    bool Print();

    static QColor FromOleColor(std::uint32_t color);

signals:
    // 1-based; global: where the click was.
    void rightClicked(int column, int row, const QPoint& global);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    template <class F>
    void ForBlock(F&& apply);

    int m_activeColumn = 1;
    int m_activeRow = 1;
    int m_blockLastColumn = 0; // 0: the active cell only
    int m_blockLastRow = 0;
    QPrinter* m_printer = nullptr;
    QString m_jobName;
    QString m_header;
    QString m_footer;
    bool m_printColor = false;
};

} // namespace halv::spreadsheet
