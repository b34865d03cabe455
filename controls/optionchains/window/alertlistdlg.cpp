/*
 * Keeps a list of alerts in a three-column sheet and lets the user change it through a context
 * menu. The constructor splits each record into cells, the commands then work on the cells alone,
 * and accept joins the cells into records again. BuildMenu stores the clicked row in
 * m_selectedRow, which the edit, delete and toggle commands use through OnCommand. Sheet rows and
 * columns count from 1, while the record list counts from 0. Rows in use are counted apart from
 * rows that exist, since the grid may show blank rows below the last alert.
 */
#include "controls/optionchains/window/alertlistdlg.h"

#include "controls/optionchains/engine/alertconstants.h"
#include "controls/optionchains/engine/optionalertrecord.h"
#include "controls/optionchains/window/addeditdlg.h"
#include "controls/optionchains/window/alertsentencedelegate.h"
#include "controls/optionchains/window/controlid.h"
#include "outside/spreadsheet/spreadsheet.h"

#include "common/usecolorprinting.h"
#include "platform/dialogs.h"
#include "platform/printfile.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace halv::optionchains {

namespace {

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// Copies the lists, so later changes on the caller's side do not reach the dialog. The records are
// shown as they come, and duplicates are looked for only on OK.
CAlertListDlg::CAlertListDlg(QWidget* parent, const QStringList& options, const QStringList& columns,
                             const QStringList& records, const AlertFieldPositions& at, const QString& symbol)
    : QDialog(parent), m_options(options), m_columns(columns), m_records(records), m_at(at), m_symbol(symbol)
{
    runAddEdit = [](CAddEditDlg& dialog) { return Dialogs::execModal(dialog); };
    setObjectName(QString::number(IDD_ALERT_LIST));
    setWindowTitle(latin(kAlertListCaption));
    auto* layout = new QVBoxLayout(this);
    m_sheet = named(new spreadsheet::CSpreadSheet(this), IDC_ALERT_SHEET);
    m_sheet->SetColumnHeaders({latin(kAlertListEnabledHeader), latin(kAlertListTypeHeader), latin(kAlertListAlertHeader)});
    m_sheet->setColumnWidth(0, 70);
    m_sheet->setColumnWidth(1, 50);
    // Gives an empty list some blank rows; with records, the count is set again below to exactly
    // their number.
    m_sheet->SetRowCount(10);
    // Qt counts columns from 0, so this is the column that SetCellText calls 3. The view does not
    // take ownership of a delegate, so the sheet is made its parent to have it deleted.
    m_sheet->setItemDelegateForColumn(2, new CAlertSentenceDelegate(m_sheet));
    layout->addWidget(m_sheet);
    layout->addWidget(new QLabel(latin(kAlertListHint), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CAlertListDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAlertListDlg::reject);
    layout->addWidget(buttons);
    connect(m_sheet, &spreadsheet::CSpreadSheet::rightClicked, this, &CAlertListDlg::OnRightClickSheet);
    resize(760, 380);

    if (!m_records.isEmpty()) {
        m_sheet->SetRowCount(int(m_records.size()));
        for (int i = 0; i < m_records.size(); ++i) {
            // Flag and type are one character each, which fixes the positions: in "F,2,rest" the
            // flag is at 0, the type at 2 and the rest starts at 4. Commas within the rest are
            // kept, and RowRecord puts the same form together again.
            const QString& r = m_records[i];
            m_sheet->SetCellText(1, i + 1, r.left(1));
            m_sheet->SetCellText(2, i + 1, r.mid(2, 1));
            m_sheet->SetCellText(3, i + 1, r.mid(4));
        }
    }
}

void CAlertListDlg::Message(const char* text)
{
    Dialogs::messageBox(this, latin(text), windowTitle());
}

// Blank rows below the last alert are not valid, nor is a row left over from a deletion: with row
// 3 selected and two alerts remaining, the next command is refused until another row is picked.
bool CAlertListDlg::ValidRow() const
{
    return m_selectedRow >= 1 && m_selectedRow <= m_sheet->GetUsedRowCount();
}

QString CAlertListDlg::RowRecord(int row) const
{
    return m_sheet->CellText(1, row) + u',' + m_sheet->CellText(2, row) + u',' + m_sheet->CellText(3, row);
}

// The row is stored even if it is blank; the commands that need an alert check it with ValidRow.
// Items are greyed by the list as it stands now, so a menu has to be built anew for each click.
QMenu* CAlertListDlg::BuildMenu(int row)
{
    m_selectedRow = row;
    m_sheet->SetActiveColumn(1);
    m_sheet->SetActiveRow(row);
    m_sheet->MakeActiveCurrent();
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::number(IDR_ALERT_MENU));
    const bool empty = m_sheet->GetUsedRowCount() == 0;
    const auto add = [&](int id, const char* text, bool greyWhenEmpty) {
        QAction* action = menu->addAction(latin(text));
        action->setObjectName(QString::number(id));
        action->setEnabled(!(greyWhenEmpty && empty));
        // The id is captured by value because the parameter is gone by the time the action is
        // triggered.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    add(ID_ADD_ALERT, kAddAlertItem, false);
    add(ID_EDIT_ALERT, kEditAlertItem, true);
    add(ID_DELETE_ALERT, kDeleteAlertItem, true);
    menu->addSeparator();
    add(ID_TOGGLE_ALERT, kToggleAlertItem, true);
    menu->addSeparator();
    add(ID_ENABLE_ALL_ALERTS, kEnableAllItem, true);
    add(ID_DISABLE_ALL_ALERTS, kDisableAllItem, true);
    menu->addSeparator();
    add(ID_DELETE_ALL_ALERTS, kDeleteAllItem, false);
    menu->addSeparator();
    add(ID_PRINT_ALERT_LIST, kPrintListItem, true);
    return menu;
}

void CAlertListDlg::OnRightClickSheet(int, int row, const QPoint& global)
{
    // The menu is also a child of the dialog, so without this pointer each right click would leave
    // one more menu behind until the dialog is destroyed.
    std::unique_ptr<QMenu> menu(BuildMenu(row));
    Dialogs::execMenu(*menu, global);
}

// True means that the id is known, not that something changed: a cancelled dialog or a refused row
// also gives true.
bool CAlertListDlg::OnCommand(int id)
{
    switch (id) {
    case ID_ADD_ALERT:
        OnAddAlert();
        return true;
    case ID_EDIT_ALERT:
        OnEditAlert();
        return true;
    case ID_DELETE_ALERT:
        OnDeleteAlert();
        return true;
    case ID_TOGGLE_ALERT:
        OnToggleAlert();
        return true;
    case ID_ENABLE_ALL_ALERTS:
        SetAllFlags(latin(kAlertEnabled));
        return true;
    case ID_DISABLE_ALL_ALERTS:
        SetAllFlags(latin(kAlertDisabled));
        return true;
    case ID_DELETE_ALL_ALERTS:
        OnDeleteAllAlerts();
        return true;
    case ID_PRINT_ALERT_LIST:
        OnPrintAlertList();
        return true;
    default:
        return false;
    }
}

// Shared by adding and editing, and called only after the dialog was accepted, when its alert has
// passed the checks.
void CAlertListDlg::WriteRow(int row, const CAddEditDlg& dialog)
{
    const OptionAlertRecord& alert = dialog.Alert();
    m_sheet->SetCellText(1, row, latin(alert.enabled ? kAlertEnabled : kAlertDisabled));
    m_sheet->SetCellText(2, row, QString(alert.type));
    m_sheet->SetCellText(3, row, alert.AlertText());
}

void CAlertListDlg::OnAddAlert()
{
    // Checked before the dialog opens, so the user does not fill in an alert that cannot be added.
    if (m_sheet->GetUsedRowCount() >= kMaxAlerts)
        return Message(kAlertListFull);
    CAddEditDlg dialog(this, m_options, m_columns);
    if (runAddEdit(dialog) != QDialog::Accepted)
        return;
    const int row = m_sheet->GetUsedRowCount() + 1;
    // Grows the grid only when it is full: with 10 rows all in use the new row is 11 and the count
    // becomes 11, while with 4 of 10 in use row 5 is filled and the count stays 10.
    m_sheet->SetRowCount(std::max(row, m_sheet->GetRowCount()));
    m_sheet->SetActiveColumn(1);
    m_sheet->SetActiveRow(row);
    WriteRow(row, dialog);
}

void CAlertListDlg::OnEditAlert()
{
    if (!ValidRow())
        return Message(kMustSelectEdit);
    // The dialog gets the row as a record built from the cells, so it shows earlier edits from
    // this session too. Cancelling leaves the row untouched.
    CAddEditDlg dialog(this, m_options, m_columns, RowRecord(m_selectedRow), m_at);
    if (runAddEdit(dialog) == QDialog::Accepted)
        WriteRow(m_selectedRow, dialog);
}

void CAlertListDlg::OnDeleteAlert()
{
    if (!ValidRow())
        return Message(kMustSelectDelete);
    // DeleteActiveRow takes no row number, so the selected row has to be made active first.
    // Afterwards the grid is cut to the rows in use, which also removes the blank ones.
    m_sheet->SetActiveRow(m_selectedRow);
    m_sheet->DeleteActiveRow();
    m_sheet->SetRowCount(m_sheet->GetUsedRowCount());
}

void CAlertListDlg::OnToggleAlert()
{
    if (!ValidRow())
        return Message(kMustSelectToggle);
    QString flag = m_sheet->CellText(1, m_selectedRow);
    // A flag that is neither of the two known values is written back unchanged.
    if (flag == QLatin1String(kAlertEnabled))
        flag = latin(kAlertDisabled);
    else if (flag == QLatin1String(kAlertDisabled))
        flag = latin(kAlertEnabled);
    m_sheet->SetCellText(1, m_selectedRow, flag);
}

void CAlertListDlg::SetAllFlags(const QString& flag)
{
    // Stops at the last alert, so blank rows do not get a flag without an alert.
    for (int row = 1; row <= m_sheet->GetUsedRowCount(); ++row)
        m_sheet->SetCellText(1, row, flag);
}

void CAlertListDlg::OnDeleteAllAlerts()
{
    // Goes from the bottom up, so the rows still to be deleted keep their numbers while the ones
    // below them disappear.
    for (int row = m_sheet->GetUsedRowCount(); row >= 1; --row) {
        m_sheet->SetActiveRow(row);
        m_sheet->DeleteActiveRow();
    }
    m_sheet->SetRowCount(0);
}

void CAlertListDlg::OnPrintAlertList()
{
    if (m_sheet->GetUsedRowCount() == 0)
        return Message(kListEmpty);
    const QString title = latin(kAlertPrintTitle) + m_symbol;
    QPrinter printer;
    PrintDialogOptions options;
    // Page ranges, selections and the print-to-file box are not offered: the list is printed
    // whole.
    options.flags = PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE;
    if (Dialogs::print(this, printer, options) != IDOK)
        return;
    // Created after the print dialog, once the user's choices are in the printer, and not at all
    // when the dialog is cancelled.
    PrintFile file(printer);
    m_sheet->SetPrinter(&printer);
    m_sheet->SetPrintJobName(latin(kAlertPrintJob));
    m_sheet->SetPrintHeader(title);
    m_sheet->SetPrintFooter(latin(kAlertPrintFooter));
    m_sheet->SetPrintColor(ReadUseColorPrinting());
    const bool printed = m_sheet->Print();
    // The printer is a local object and the sheet lives on, so the sheet must let go of it before
    // this method returns.
    m_sheet->SetPrinter(nullptr);
    file.Finish(this, printed);
}

// Rebuilds m_records before looking for duplicates, so the list changes even when OK is refused.
// Callers should read Records() as the result only after acceptance.
void CAlertListDlg::accept()
{
    m_records.clear();
    for (int row = 1; row <= m_sheet->GetUsedRowCount(); ++row)
        m_records.append(RowRecord(row));
    if (const auto pair = OptionAlertRecord::FindDuplicate(m_records)) {
        // Adds a blank row at the end and makes it the current one. MakeActiveCurrent is not
        // called for the two duplicates, which are only made active in turn to be coloured.
        const int rows = m_sheet->GetRowCount() + 1;
        m_sheet->SetRowCount(rows);
        m_sheet->SetActiveColumn(1);
        m_sheet->SetActiveRow(rows);
        m_sheet->MakeActiveCurrent();
        // The pair holds positions in m_records, counted from 0: a pair of 0 and 4 marks rows 1
        // and 5. Only one pair is marked at a time, so further duplicates show up at the next OK.
        for (const int index : {pair->first, pair->second}) {
            m_sheet->SetActiveColumn(1);
            m_sheet->SetActiveRow(index + 1);
            m_sheet->SetBlockForeColor(kAlertMarkFore);
            m_sheet->SetBlockBackColor(kAlertMarkBack);
        }
        Message(kDuplicateAlerts);
        return;
    }
    QDialog::accept();
}

} // namespace halv::optionchains
