// The list printed through the print dialog, and its shown rows saved as a
// delimited file while live trades keep arriving.

#include "controls/timesales/window/listdlg.h"

#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "controls/listdialogs/delimitedsave.h"
#include "controls/listdialogs/exporttexts.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"
#include "platform/printfile.h"

#include <QApplication>
#include <QPrinter>

namespace halv::timesales {

using namespace timesales;

void CListDlg::OnPrint()
{
    if (!m_grid)
        return;
    QPrinter printer;
    PrintDialogOptions options;
    options.flags = PD_USEDEVMODECOPIES | PD_NOSELECTION;
    if (Dialogs::print(this, printer, options) != IDOK)
        return;
    PrintFile file(printer);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_grid->SetPrintFixedScale(true);
    m_grid->SetPrintScaleFactor(1.0);
    m_grid->SetPrintTitle(HostWindow()->windowTitle());
    const bool printed = m_grid->Print(&printer);
    QApplication::restoreOverrideCursor();
    file.Finish(this, printed);
}

void CListDlg::OnSaveToFile()
{
    if (!m_grid || !m_store)
        return;
    QStringList names;
    for (int c = 0; c < m_grid->GetColumnCount(); ++c)
        names << m_grid->GetItemText(0, c);
    // Live trades keep arriving while the file is written: the rows are
    // frozen where they stand, so none shifts and each is written once, and
    // a full store keeps its oldest rows until the file is written.
    int followed = -1;
    DelimitedSave::Hooks hooks;
    hooks.freeze = [&] {
        m_store->HoldOldestRows(true);
        followed = m_store->GetViewOffset();
        if (followed == -1) {
            const int rows = m_store->FreezeViewRows();
            if (m_grid->GetRowCount() != rows + 1) {
                m_grid->SetRowCount(rows + 1);
                m_shownRows = rows;
            }
        }
        return m_grid->GetRowCount() - 1;
    };
    hooks.thaw = [&] {
        m_store->HoldOldestRows(false);
        if (followed == -1)
            m_store->SetViewOffset(-1);
    };
    const auto cell = [this](int row, int col) { return m_grid->GetItemText(row + 1, col); };
    if (DelimitedSave::Run(this, m_symbol + QStringLiteral("TS"), names, m_grid->GetRowCount() - 1, cell, hooks)
        == DelimitedSave::Outcome::Saved)
        SetStatus(0, QString::fromLatin1(kDelimitedSavedText));
}

} // namespace halv::timesales
