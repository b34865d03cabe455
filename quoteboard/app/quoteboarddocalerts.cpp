// The alert, settings, backup and export commands.

#include "quoteboard/app/quoteboarddoc.h"

#include "common/bkpropertysheet.h"
#include "platform/dialogs.h"
#include "quoteboard/app/alertsdlg.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/cellsettings.h"
#include "quoteboard/app/directorydlg.h"
#include "quoteboard/app/gridsettings.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/app/quoteboardview.h"
#include "quoteboard/app/quotedata.h"
#include "quoteboard/app/warningdlg.h"
#include "quoteboard/core/listexporter.h"
#include "quoteboard/core/valuetext.h"

namespace halv {

using namespace qbapp;
using qb::Text;

void CQuoteboardDoc::OnAlerts()
{
    if (!EditAlerts())
        return;
    if (m_view)
        m_view->RefreshAllSymbols();
    SetModifiedFlag();
}

// CopyAlerts names the set that is written: kEdit fills the working copy, kLive puts it back.
// Cancel empties the working copy. The modified flag is left to the caller, as OnAlerts does.
bool CQuoteboardDoc::EditAlerts()
{
    // The dialog works on a copy: Cancel leaves the live alerts as they were.
    alerts.CopyAlerts(CAlertsMap::kEdit);
    const NumericColumns columns = GetNumericColumns();
    CAlertsDlg dialog(alerts, columns.ids, columns.names, columns.symbols, m_frame);
    if (Dialogs::execModal(dialog) != QDialog::Accepted) {
        alerts.ClearAlerts(CAlertsMap::kEdit);
        return false;
    }
    alerts.CopyAlerts(CAlertsMap::kLive);
    return true;
}

void CQuoteboardDoc::OnSettings()
{
    QWidget* parent = m_view ? static_cast<QWidget*>(m_view) : m_frame;
    CBkPropertySheet sheet(Text(kSettingsTitle), parent);
    sheet.ShowApplyButton(false);
    // The target is worked out once, when the page is made, so the page is given the selection as
    // it was when the sheet opened.
    sheet.AddPage(std::make_unique<CCellSettings>(*this, SettingsTarget(), tables.columns.GetLastShownPosition()));
    sheet.AddPage(std::make_unique<CGridSettings>(*this));
    if (sheet.DoModal() != IDOK)
        return;
    // Shading is held in the file manager's settings rather than in the list, and the view is told
    // separately. This comes before RedrawCells so that the rebuild already knows the new value.
    if (m_view)
        m_view->SetShowShading(m_files.GetSettings().showShading != 0);
    RedrawCells();
    SetModifiedFlag();
}

// The target is returned as constructed when there is no view, no valid selection, or everything
// is selected. Whole columns set only the column bounds, so columns 3 to 5 give 3 and 5 and leave
// the rows alone. Otherwise each bound is at least 1 and no last bound is below its first: a
// selection of row 0 alone becomes rows 1 to 1.
CCellSettingsTarget CQuoteboardDoc::SettingsTarget() const
{
    CCellSettingsTarget target;
    if (!m_view)
        return target;
    CQuoteboardGrid& grid = m_view->Grid();
    const CCellRange s = grid.GetSelectedCellRange();
    const int last = tables.columns.GetLastShownPosition();
    const bool rows = grid.IsWholeRowsSelected();
    const bool columns = grid.IsWholeColumnsSelected();
    if (s.minRow < 0 || s.minCol < 0 || (rows && columns))
        return target;
    if (columns) {
        target.firstColumn = qMax(1, s.minCol);
        target.lastColumn = qMax(target.firstColumn, s.maxCol);
        return target;
    }
    target.firstRow = qMax(1, s.minRow);
    target.lastRow = qMax(target.firstRow, s.maxRow);
    // Whole rows reach from column 1 to the last shown one, whatever columns the grid reports.
    target.firstColumn = rows ? 1 : qMax(1, s.minCol);
    target.lastColumn = rows ? last : qMax(target.firstColumn, s.maxCol);
    return target;
}

void CQuoteboardDoc::RedrawCells()
{
    if (!m_view)
        return;
    m_view->RebuildGrid();
    m_view->RefreshAllSymbols();
    m_view->Grid().Invalidate();
}

void CQuoteboardDoc::OnBackup()
{
    SetStatus(Text(kBackingUp), 0);
    // The backup copies files from the lists folder, so the open list is written first to have its
    // latest changes included. A list that has no path yet is not saved here.
    if (!m_path.isEmpty())
        OnSaveDocument(m_path);
    BackupAllLists(true);
    SetStatus(Text(kReady), 0);
}

bool CQuoteboardDoc::BackupAllLists(bool onRequest)
{
    auto& settings = m_files.GetSettings();
    // Set to 0 before any dialog, so the count starts over even when the user cancels.
    settings.runCounts = 0;
    QWidget* parent = m_view ? static_cast<QWidget*>(m_view) : m_frame;
    // The reminder appears only for a backup nobody asked for, with automatic backup and tips both
    // on. With tips off, an unrequested backup goes to the folder dialog instead.
    if (!onRequest && settings.autoBackup && settings.showTips) {
        CWarningDlg reminder(m_files, parent);
        if (Dialogs::execModal(reminder) != QDialog::Accepted)
            return false;
    } else {
        CDirectoryDlg folder(m_files, parent);
        if (Dialogs::execModal(folder) != QDialog::Accepted)
            return false;
    }
    QString error;
    // settings is a reference into the file manager that both dialogs were given, so a folder
    // changed there is the one used here.
    if (!CListBackup::CopyLists(settings.myListsFolder, settings.backupsFolder, &error)) {
        messageBox(parent, Text(kBackupFailed).arg(settings.backupsFolder, error), Text(kAppTitle),
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CQuoteboardDoc::OnExportToFile()
{
    if (!m_view)
        return;
    QStringList names;
    QStringList userColumns;
    QString text;
    m_view->GetExportData(names, userColumns, text);
    // The result is not needed: ExportList reports a failed write itself, and a cancel needs no
    // message.
    ExportList(names, userColumns, text);
}

bool CQuoteboardDoc::ExportList(const QStringList& names, const QStringList& formulaColumns, const QString& text)
{
    QWidget* parent = m_view ? static_cast<QWidget*>(m_view) : m_frame;
    CQuoteData options(parent);
    if (Dialogs::execModal(options) != QDialog::Accepted)
        return false;
    // The options come before the file name because the chosen delimiter decides the default
    // extension and the filter of the save dialog.
    const CListExporter::Options chosen = options.Options();
    const QString lines = CListExporter::BuildText(names, formulaColumns, text, chosen);
    FileDialogOptions file;
    file.defaultExt = CListExporter::Extension(chosen.delimiter);
    file.filter = CListExporter::Filter(chosen.delimiter);
    file.flags = OFN_HIDEREADONLY;
    const auto path = Dialogs::getSaveFileName(parent, file);
    if (!path)
        return false;
    QString error;
    if (!CListExporter::WriteFile(*path, lines, chosen.fileMode == 0, &error)) {
        messageBox(parent, Text(kExportFailed).arg(*path, error), Text(kAppTitle), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

} // namespace halv
