// Filtering the list: the conditions dialog, the rows that match, and the
// reload that undoes it.

#include "controls/timesales/window/listdlg.h"

#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/window/tnswindowconstants.h"

#include "controls/listdialogs/filtersearchdlg.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QApplication>

namespace halv::timesales {

using namespace timesales;

// Filters the loaded rows by conditions the user enters, and undoes this by loading the history
// again. OnFilter collects the conditions and ApplyFilterConditions stores them and has the data
// store apply them. The request started by OnGetData clears m_filtering but keeps the conditions,
// so the dialog opens with them next time.
void CListDlg::OnFilter()
{
    if (!m_store)
        return;
    if (m_filtering) {
        OnGetData();
        return;
    }
    CFilterSearchDlg dialog(this);
    dialog.m_columnNames = m_settings.views[size_t(CTNSSettings::ViewOfDataType(m_dataType))].names;
    dialog.m_conditions.Init(m_filterColumns, m_filterOperators, m_filterValues, m_filterAll ? 1 : 0);
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    ApplyFilterConditions(dialog.m_conditions.m_columns, dialog.m_conditions.m_operators,
                          dialog.m_conditions.m_values, dialog.m_conditions.m_logic == 1);
}

void CListDlg::ApplyFilterConditions(const QStringList& columns, const std::vector<int>& operators,
                                     const QStringList& values, bool matchAll)
{
    if (!m_store)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_filterColumns = columns;
    m_filterOperators = operators;
    m_filterValues = values;
    m_filterAll = matchAll;
    // Accepting the dialog without conditions means no filter, so the full history is asked for
    // again.
    if (columns.isEmpty()) {
        OnGetData();
    } else {
        m_filtering = true;
        m_store->SetFilter(FilterColumnsStd(), m_filterOperators, FilterValuesStd(), matchAll, true);
        // The grid is cut to its header row before the store's rows change, then sized to the
        // result plus that header: 40 matches give 41 grid rows.
        m_grid->SetRowCount(1);
        m_store->ApplyFilter();
        m_shownRows = m_store->GetRowCount();
        m_grid->SetRowCount(m_shownRows + 1);
        Command(ID_FILTER)->setChecked(true);
    }
    SaveSettings();
    QApplication::restoreOverrideCursor();
}

void CListDlg::OnUndoFiltering()
{
    OnGetData();
}

// Keeps order and count, so entry i still belongs to operator i and value i.
std::vector<std::string> CListDlg::FilterColumnsStd() const
{
    std::vector<std::string> out;
    for (const QString& s : m_filterColumns)
        out.push_back(s.toStdString());
    return out;
}

std::vector<std::string> CListDlg::FilterValuesStd() const
{
    std::vector<std::string> out;
    for (const QString& s : m_filterValues)
        out.push_back(s.toStdString());
    return out;
}

} // namespace halv::timesales
