// Copy, export and paste: cells as tab-separated texts with rows ended by
// "\r\n", and pasted lines taken into rows as symbols, annotations or
// formulas.

#include "quoteboard/app/quoteboardview.h"

#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/symbolcheck.h"
#include "quoteboard/core/valuetext.h"

namespace halv {

using namespace qbapp;
using qb::Text;

// Collects the texts of an inclusive cell range for copying: a tab between cells and a line end
// after each row, the last one included, so a range of two rows and two columns gives
// "a\tb\r\nc\td\r\n". Hidden columns inside the range are copied too, unlike in GetExportData.
QString CQuoteboardView::GetRangeText(const CCellRange& range) const
{
    const CQuoteboardDoc& d = m_document;
    QString out;
    if (!range.IsValid())
        return out;
    for (int r = range.minRow; r <= range.maxRow; ++r) {
        for (int c = range.minCol; c <= range.maxCol; ++c) {
            if (c > range.minCol)
                out += QLatin1Char('\t');
            // A formula goes out as its "=" source, not its result, so that PasteText can take it
            // in as a formula again. An annotation belongs to the whole row and is fetched at
            // column 1.
            if (d.formulas.HasFormulaAt(r, c))
                out += d.formulas.GetFormulaText(r, c);
            else if (c == 1 && d.tables.annotations.HasText(r))
                out += d.tables.annotations.GetText(r);
            else
                out += m_grid->GetItemText(r, c);
        }
        out += Text(qb::kCrLf);
    }
    return out;
}

QString CQuoteboardView::GetSelectionText() const
{
    CCellRange range = m_grid->GetSelectedCellRange();
    if (!range.IsValid())
        return QString();
    // Row 0 is the header and column 0 the row numbers, so neither is copied. A selection of the
    // header alone becomes rows 1 to 0, which yields an empty text.
    range.minRow = qMax(1, range.minRow);
    range.maxRow = qMin(range.maxRow, m_grid->GetRowCount() - 1);
    range.minCol = qMax(1, range.minCol);
    range.maxCol = qMin(range.maxCol, m_document.tables.columns.GetLastShownPosition());
    return GetRangeText(range);
}

QString CQuoteboardView::GetRowQuoteText() const
{
    const int row = m_grid->GetFocusCell().row;
    if (row < 1)
        return QString();
    QString text = GetRangeText({row, 1, row, m_document.tables.columns.GetLastShownPosition()});
    // GetRangeText ends its single row with a line end, and that stays in the result.
    return text.replace(QLatin1Char('\t'), Text(kQuoteSeparator));
}

// Fills the lists by position: names gets an entry for each position up to the last shown, empty
// for a hidden column, while the rows in text leave hidden columns out. Widths of 60, 0 and 80
// give three names but two cells per row. Cells go out as displayed, so a formula exports its
// result.
void CQuoteboardView::GetExportData(QStringList& names, QStringList& userNames, QString& text) const
{
    const CColumnMap& columns = m_document.tables.columns;
    const int lastShown = columns.GetLastShownPosition();
    names.clear();
    userNames.clear();
    text.clear();
    for (int c = 1; c <= lastShown; ++c) {
        const bool shown = columns.GetWidthAt(c) > 0;
        names << (shown ? columns.GetNameAt(c) : QString());
        if (shown && columns.GetIdAt(c) > columns.GetLastBuiltInId())
            userNames << columns.GetNameAt(c);
    }
    const int lastRow = LastUsedRow();
    for (int r = 1; r <= lastRow; ++r) {
        QStringList cells;
        for (int c = 1; c <= lastShown; ++c)
            if (columns.GetWidthAt(c) > 0)
                cells << m_grid->GetItemText(r, c);
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
}

// Takes each non-empty line into one row, going down from the focus, or from below the last used
// row when there is none. The loop changes only the document; the grid is rebuilt once at the end.
void CQuoteboardView::PasteText(const QString& text)
{
    CQuoteboardDoc& d = m_document;
    const CCellID focus = m_grid->GetFocusCell();
    int row = focus.IsValid() ? qMax(1, focus.row) : LastUsedRow() + 1;
    const int column = focus.IsValid() ? qMax(1, focus.col) : 1;
    const int firstRow = row;
    const int id = d.tables.columns.GetIdAt(column);
    const bool builtIn = id <= d.tables.columns.GetLastBuiltInId();
    std::vector<QString> watched;
    QStringList lines;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        // A line's own line end is no part of its text.
        const QString line = CSymbolCheck::PasteLine(raw).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    // Rows beyond the last a list may hold are not pasted.
    const qsizetype fits = qBound(qsizetype(0), qsizetype(qb::kMaxRow - row + 1), lines.size());
    // With the focus one row above kMaxRow two lines fit, so a paste of five leaves out three,
    // reported at the end.
    const qsizetype leftOut = lines.size() - fits;
    lines.resize(fits);
    GrowRows(row + int(fits) + 1);
    for (QString line : std::as_const(lines)) {
        // A comma anywhere replaces the whole line, as CommitCellText does for typed text.
        if (line.contains(QLatin1Char(',')))
            line = Text(qb::kCommaSymbol);
        const bool isFormula = line.startsWith(QLatin1Char('='));
        // A row holds one symbol or one annotation: anything but a formula
        // replaces a symbol, whatever the column.
        if (d.tables.symbols.IsSymbolRow(row) && (builtIn || !isFormula))
            ClearRow(row);
        else if (IsAnnotationRow(row))
            ClearAnnotationRow(row);
        // A formula left in the cell would hide the new content, since formulas are shown and
        // copied first.
        d.formulas.RemoveFormula(row, column);
        if (line.startsWith(QLatin1Char('#'))) {
            d.tables.annotations.SetText(row, line);
        } else if (isFormula) {
            d.formulas.SetFormula(row, column, line);
            if (d.tables.symbols.IsSymbolRow(row))
                d.QueueSymbol(CSymbolMap::Hash(d.tables.symbols.GetSymbolAt(row)));
        } else if (CSymbolCheck::Check(line)) {
            // Must be asked before AddSymbol, after which the symbol is in the list.
            if (!d.tables.symbols.HasSymbol(line))
                watched.push_back(line);
            // CommitCellText passes true here; a paste passes false and rebuilds the row index
            // once after the loop.
            d.tables.symbols.AddSymbol(line, row, false);
        } else {
            d.tables.annotations.SetText(row, QLatin1Char('#') + line);
        }
        ++row;
    }
    d.tables.symbols.RebuildRowIndex();
    for (const QString& symbol : watched)
        d.WatchSymbol(symbol);
    // One lookup for the whole paste.
    d.LookupStoryCounts(watched);
    d.SetModifiedFlag();
    RebuildGrid();
    // RebuildGrid has emptied the refresh cache, so the quote values have to be written again.
    RefreshAllSymbols();
    m_grid->SetRememberedFocus(firstRow, 1);
    m_grid->SetSelectedRange(firstRow, 1, firstRow, 1);
    if (leftOut > 0)
        Message(Text(kPasteRowsLeftOut).arg(leftOut).arg(qb::kMaxRow));
}

} // namespace halv
