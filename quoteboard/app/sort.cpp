/*
 * Edits the list's sort settings and carries out the sort. The document is the shared state:
 * DoModal writes the checked settings into it, and Sort reads the column and direction from it.
 * Sort collects one text per row, lets CSortOrder work out the order, has the document move its
 * rows and then renews the view. SetDocument has to come first, because both methods dereference
 * m_document without a test.
 */
#include "quoteboard/app/sort.h"

#include "datalayer/l1datastore.h"
#include "platform/dialogs.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/app/quoteboardview.h"
#include "quoteboard/core/celltext.h"
#include "quoteboard/core/columncatalog.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/sortorder.h"
#include "quoteboard/core/valuetext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halv {

using namespace qbapp;
using qb::Text;

namespace {
// Indexed by the unit numbers that ShownInterval returns, which are also the positions in the
// dialog's unit box.
constexpr int kUnitSeconds[] = {1, 60, 3600};
}

void CSort::SetDocument(CQuoteboardDoc* document)
{
    m_document = document;
    m_enable = document->autoSort;
    // Whole seconds only: 5500 ms becomes 5.
    m_interval = document->autoSortIntervalMs / 1000;
}

std::pair<int, int> CSort::ShownInterval(int seconds)
{
    // Clamping comes first, so what is shown lies in the range that the dialog accepts. The
    // largest unit that divides evenly then wins: within the limits, 7200 gives 2 hours, 5400
    // gives 90 minutes and 90 stays 90 seconds.
    seconds = qBound(kMinSortSeconds, seconds, kMaxSortSeconds);
    if (seconds % 3600 == 0)
        return {seconds / 3600, 2};
    if (seconds % 60 == 0)
        return {seconds / 60, 1};
    return {seconds, 0};
}

int CSort::Seconds(int amount, int unit)
{
    // A unit outside the table is pulled to its nearest end, so -1 from an empty combo box counts
    // as seconds.
    return amount * kUnitSeconds[qBound(0, unit, 2)];
}

bool CSort::DoModal(QWidget* parent)
{
    CQuoteboardDoc& d = *m_document;
    // Reads the settings again, since the document may have changed after the caller's
    // SetDocument.
    SetDocument(&d);
    const CColumnMap& columns = d.tables.columns;

    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("autoSortDialog"));
    dialog.setWindowTitle(QStringLiteral("Auto Sort"));
    auto* enable = new QCheckBox(QStringLiteral("Enable Auto Sort"), &dialog);
    enable->setObjectName(QStringLiteral("enableAutoSort"));
    enable->setChecked(m_enable);
    auto* order = new QGroupBox(QStringLiteral("Sort Order"), &dialog);
    auto* ascending = new QRadioButton(QStringLiteral("Ascending"), order);
    ascending->setObjectName(QStringLiteral("ascending"));
    auto* descending = new QRadioButton(QStringLiteral("Descending"), order);
    descending->setObjectName(QStringLiteral("descending"));
    (d.sortAscending ? ascending : descending)->setChecked(true);
    auto* orderLayout = new QHBoxLayout(order);
    orderLayout->addWidget(ascending);
    orderLayout->addWidget(descending);

    auto* column = new QComboBox(&dialog);
    column->setObjectName(QStringLiteral("sortColumn"));
    QStringList names;
    for (int id = 0; id < columns.GetCount(); ++id) {
        const QString name = columns.GetName(id);
        // Columns of zero width or without a name are not offered.
        if (columns.GetWidth(id) > 0 && !name.trimmed().isEmpty())
            names << name;
    }
    names.sort(Qt::CaseInsensitive);
    column->addItems(names);
    // The document stores a column position, but the box is sorted by name, so the two are matched
    // through the name. If the sort column is not offered, indexOf gives -1 and the box shows no
    // choice, which OK refuses while auto sort is enabled.
    column->setCurrentIndex(d.sortColumn >= 0 ? int(names.indexOf(columns.GetNameAt(d.sortColumn))) : -1);

    const auto [amount, unitIndex] = ShownInterval(m_interval);
    auto* interval = new QLineEdit(QString::number(amount), &dialog);
    interval->setObjectName(QStringLiteral("sortInterval"));
    auto* unit = new QComboBox(&dialog);
    unit->setObjectName(QStringLiteral("sortUnit"));
    unit->addItems({QStringLiteral("Seconds"), QStringLiteral("Minutes"), QStringLiteral("Hours")});
    unit->setCurrentIndex(unitIndex);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Column to Sort By:"), &dialog), 0, 0);
    grid->addWidget(column, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Auto Sort Time:"), &dialog), 1, 0);
    grid->addWidget(interval, 1, 1);
    grid->addWidget(unit, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(enable);
    layout->addWidget(order);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    const auto applyEnable = [&] {
        for (QWidget* w : std::initializer_list<QWidget*>{ascending, descending, column, interval, unit})
            w->setEnabled(enable->isChecked());
    };
    // toggled fires only on a change, so the starting state has to be applied by hand.
    applyEnable();
    QObject::connect(enable, &QCheckBox::toggled, &dialog, applyEnable);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // OK leads here instead of straight to accept(), so a failed check can return and leave the
    // dialog open. The locals captured by reference outlive the connection's use, because the
    // dialog runs inside this function.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        bool number = false;
        const int seconds = Seconds(interval->text().trimmed().toInt(&number), unit->currentIndex());
        // The column and the time matter only with auto sort on; switching it off succeeds
        // whatever the fields hold.
        if (enable->isChecked()) {
            if (column->currentIndex() < 0) {
                Dialogs::messageBox(&dialog, Text(kSortNoColumn), QString(), MB_OK);
                return;
            }
            if (!number || seconds < kMinSortSeconds || seconds > kMaxSortSeconds) {
                Dialogs::messageBox(&dialog, Text(kSortBadTime), QString(), MB_OK);
                return;
            }
        }
        d.autoSort = enable->isChecked();
        if (d.autoSort) {
            d.sortAscending = ascending->isChecked();
            // Goes back from the shown name to the column id and from there to the position the
            // document stores.
            d.sortColumn = columns.GetPosition(columns.FindId(column->currentText()));
            d.autoSortIntervalMs = seconds * 1000;
        } else {
            // Switching off keeps the stored column and direction, but drops the typed interval
            // for the default.
            d.autoSortIntervalMs = kDefaultSortMs;
        }
        dialog.accept();
    });
    return Dialogs::execModal(dialog) == QDialog::Accepted;
}

bool CSort::Sort(int firstRow, int lastRow)
{
    CQuoteboardDoc& d = *m_document;
    CQuoteboardView* view = d.View();
    const CColumnMap& columns = d.tables.columns;
    const int position = d.sortColumn;
    // The document stores a position, while the choices below depend on the column's id.
    const int id = position >= 0 ? columns.GetIdAt(position) : -1;
    // Every column but the row numbers sorts, the one with the highest id too.
    if (id <= 0 || !view)
        return false;
    CQuoteboardGrid& grid = view->Grid();
    CSortOrder::Input in;
    in.lastUsedRow = d.LastUsedRow();
    // A -1 for either end discards the other one too.
    if (firstRow == -1 || lastRow == -1) {
        firstRow = 1;
        lastRow = in.lastUsedRow;
    }
    in.firstRow = firstRow;
    in.lastRow = qMin(lastRow, in.lastUsedRow);
    in.ascending = d.sortAscending;

    // The id's range decides which catalog holds the format and which function makes the cell
    // text. Outside both ranges the format stays empty and counts as text.
    const bool quoteColumn = id >= qb::kFirstQuoteId && id < qb::kFirstQuoteId + qb::kQuoteCatalogRows;
    const bool fundamentalColumn = id >= qb::kFirstFundamentalId && id < qb::kAlertsId;
    const std::string_view format = quoteColumn         ? ColumnCatalog[size_t(id - qb::kFirstQuoteId)].format
                                    : fundamentalColumn ? FundamentalColumnCatalog[size_t(id - qb::kFirstFundamentalId)].format
                                                        : std::string_view();
    const bool textFormat = format.empty() || format.back() == 's';
    bool computed = false;
    const CL1DataStore& store = CL1DataStore::Instance();
    for (const auto& [row, symbol] : d.tables.symbols.RowIndex()) {
        if (symbol.isEmpty() || row < in.firstRow || row > in.lastRow)
            continue;
        QString text;
        // Formula cells and these three columns have no quote field to compute from here, so the
        // text comes from the grid.
        if (d.formulas.HasFormulaAt(row, position) || id == d.alertsId || id == d.newsId || id == d.headlineId) {
            text = grid.GetItemText(row, position);
        } else if (id == d.notesId) {
            text = d.tables.notes.GetNote(row);
        } else if (quoteColumn || fundamentalColumn) {
            CL1SymbolRec* record = nullptr;
            // The precision is looked up at the symbol's first row, so repeated rows of one symbol
            // get the same one.
            const int first = d.tables.symbols.GetFirstRow(symbol);
            const int precision = d.tables.settings.GetPrecision(first, position);
            // Without data the text stays empty, except in the symbol column, which falls back to
            // the symbol itself.
            if (store.LookupSymbol(symbol.toStdString(), record) && record && record->HasData()) {
                computed = true;
                text = quoteColumn ? QuoteCellText(record->Quote(), id - qb::kFirstQuoteId, precision, nullptr, !textFormat)
                                   : FundamentalCellText(record->Fundamentals(), id - qb::kFirstFundamentalId,
                                                         precision, nullptr, !textFormat);
            } else if (id == d.symbolId) {
                text = symbol;
            }
        }
        // Empty texts are stored as well, which marks the row as handled for the next loop.
        in.texts[row] = text;
    }
    // Catches rows that have no symbol but hold a formula somewhere; the loop above passes over
    // them.
    for (int row = in.firstRow; row <= in.lastRow; ++row)
        if (!in.texts.count(row) && d.formulas.HasFormulaInRow(row))
            in.texts[row] = grid.GetItemText(row, position);
    for (const auto& [row, text] : d.tables.annotations.Texts())
        in.annotationRows.insert(row);
    // A single computed cell is enough to compare a number column as numbers. If none was
    // computed, as when each text came from a formula, the column is compared as text, unless it
    // is the news column.
    in.numeric = id == d.newsId || (computed && !textFormat);

    // The texts above are keyed by the old row numbers, so they must be gathered before the rows
    // move. The grid is rebuilt only after that, from the new order.
    d.ReorderRows(CSortOrder::Order(in));
    view->RebuildGrid();
    view->RefreshAllSymbols();
    return true;
}

} // namespace halv
