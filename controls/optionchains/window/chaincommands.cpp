/*
 * Carries out the chain window's commands on settings and grids that the window owns. OnCommand
 * maps an id to its handler, and the chain menu's actions go through it before trying the
 * toolbars. A right click first records which grid was hit and the texts of its row; hiding rows
 * and opening popups later rely on that state. The filter, sort and settings handlers fill a
 * dialog from the settings and change nothing until it is accepted. News use is counted by name
 * across the process, so OnDestroy has to run for a window that launched news.
 */
#include "controls/optionchains/window/chaincommands.h"
#include "controls/optionchains/window/greekspage.h"

#include "controls/optionchains/engine/chainexport.h"
#include "controls/optionchains/engine/chainstore.h"
#include "controls/optionchains/engine/optionchainslog.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "controls/optionchains/window/putsgrid.h"
#include "controls/optionchains/window/settingdlgbar.h"
#include "controls/optionchains/window/settingspropsheet.h"
#include "controls/optionchains/window/sortselectiondlg.h"

#include "common/newslauncher.h"
#include "common/symbolsearch.h"
#include "controls/listdialogs/delimitedsave.h"
#include "controls/listdialogs/exporttexts.h"
#include "controls/listdialogs/filtersearchdlg.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/printfile.h"
#include "platform/leadingnumber.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QToolBar>

#include <memory>

namespace halv::optionchains {

namespace {

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

QStringList latinList(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << latin(t);
    return list;
}

// Chain windows of this process whose news window is open under one name.
QHash<QString, int>& newsUsers()
{
    // Created on first use and shared by the chain windows of the process. No lock guards it, so
    // it has to stay on the GUI thread.
    static QHash<QString, int> users;
    return users;
}

} // namespace

// The window is both the QObject parent and the target of m_window, so the reference stays valid
// as long as this object is destroyed with or before its parent.
CChainCommands::CChainCommands(COptChainsMainDlg& window)
    : QObject(&window), m_window(window), m_newsName(latin(kNewsWindowName))
{
}

CChainCommands::~CChainCommands() = default;

// True means that the id was recognised, not that the command did something: a cancelled dialog
// answers true as well. False makes the chain menu look for a toolbar action with the same id.
bool CChainCommands::OnCommand(int id)
{
    switch (id) {
    case ID_SYMBOL_SEARCH: OnCompanySearch(); return true;
    case ID_FILTER_LISTS: OnFilterLists(); return true;
    case ID_UNDO_FILTERING: OnUndoFiltering(); return true;
    case ID_HIDE_SELECTED_ROWS: OnHideSelectedRows(); return true;
    case ID_SORT_LISTS: OnSortLists(); return true;
    case ID_FILE: ExportToFile(); return true;
    case ID_PRINT: OnPrint(); return true;
    case ID_SETTINGS: OnSettings(); return true;
    case ID_SNAPQUOTE: OnPopup(kSnapQuotePopup); return true;
    case ID_CHART: OnPopup(kChartPopup); return true;
    case ID_TIME_AND_SALES: OnPopup(kTimeSalesPopup); return true;
    case ID_NEWS:
    case ID_MENU_NEWS: OnNews(); return true;
    case ID_TOGGLE_LEVEL1: OnToggleLevelOne(); return true;
    case ID_TOGGLE_ZERO_CALLS: OnToggleZeroVolume(true); return true;
    case ID_TOGGLE_ZERO_PUTS: OnToggleZeroVolume(false); return true;
    case ID_TOGGLE_HEADER: OnToggleCallsPutsHeader(); return true;
    case ID_CYCLE_CALLS_PUTS: OnCycleCallsPuts(); return true;
    case ID_ALERTS: m_window.OnAlerts(); return true;
    case ID_GREEKS_CALCULATOR: m_window.OnDisplayGreeksCalculator(); return true;
    default: return false;
    }
}

QStringList CChainCommands::Header(COptionChainsGrid& grid) const
{
    QStringList header;
    // The header texts are in row 0, so a grid without rows has none to read and gives an empty
    // list.
    if (grid.GetRowCount() < 1)
        return header;
    for (int c = 0; c < grid.GetColumnCount(); ++c)
        header << grid.GetItemText(0, c);
    return header;
}

// Compares the texts of row 0 exactly, case included, and the first of two equal headers wins.
// Callers look columns up by name because the user can reorder them in the settings. A grid
// without rows gives -1.
int CChainCommands::FindGridColumn(COptionChainsGrid& grid, const QString& name)
{
    for (int c = 0; c < grid.GetColumnCount(); ++c)
        if (grid.GetRowCount() > 0 && grid.GetItemText(0, c) == name)
            return c;
    return -1;
}

void CChainCommands::OnCompanySearch()
{
    // The chosen symbol goes into the box; the user asks for its chain.
    CSymbolSearch search(&m_window);
    if (search.DoModal() == IDOK)
        m_window.SymbolBox()->setEditText(search.ChosenSymbol());
}

// Filter and sort ------------------------------------------------------------

void CChainCommands::ApplyFilter(COptionChainsGrid& grid, const CChainFilter::Conditions& conditions)
{
    m_window.ApplyRowHeights();
    const QStringList header = Header(grid);
    const auto cell = [&grid](int row, int col) { return grid.GetItemText(row, col); };
    QStringList unknown;
    grid.SetRedraw(false);
    // Starting below the fixed rows keeps the header out of the test, so it can't be hidden. Each
    // data row is either shown or hidden, so a new filter replaces the effect of the last one
    // instead of narrowing it.
    for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row) {
        if (CChainFilter::RowPasses(header, row, cell, conditions, &unknown))
            grid.ShowRow(row);
        else
            grid.HideRow(row);
    }
    grid.SetRedraw(true);
    grid.Invalidate();
    // Once a run, not once a cell: such a column compares as text.
    for (const QString& name : unknown) {
        qCWarning(lcOptionChains) << "filter column without a type:" << name;
        Dialogs::messageBox(&m_window, latin(kInvalidColumnText), QString(), MB_OK);
    }
}

void CChainCommands::OnFilterLists()
{
    m_window.ApplyRowHeights();
    COptionChainsSettings& s = m_window.Settings();
    CFilterSearchDlg dialog(&m_window);
    m_window.KeepAbove(dialog);
    dialog.AddScope();
    dialog.m_columnNames = s.columnList;
    dialog.m_conditions.Init(s.filterColumns, CFilterConditions::OperatorIndexes(s.filterOperators), s.filterValues,
                             s.filterAnd ? 1 : 0);
    dialog.m_filterCalls = s.filterCalls ? 1 : 0;
    dialog.m_filterPuts = s.filterPuts ? 1 : 0;
    // Cancel leaves here with the settings and the grids as they were.
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;

    s.filterColumns.clear();
    s.filterOperators.clear();
    s.filterValues.clear();
    // Both sides are switched on before the conditions are looked at. The branch without
    // conditions depends on it: OnUndoFiltering restores the grids these flags name, so a filter
    // that covered just the calls would otherwise leave the puts out.
    s.filterCalls = s.filterPuts = true;
    s.filterAnd = false;
    const CFilterConditions& chosen = dialog.m_conditions;
    // Accepting the dialog with no condition means removing the filter.
    if (chosen.m_columns.isEmpty()) {
        OnUndoFiltering();
    } else {
        s.filterAnd = chosen.m_logic == 1;
        s.filterCalls = dialog.m_filterCalls == 1;
        s.filterPuts = dialog.m_filterPuts == 1;
        s.filterApplied = true;
        s.filterColumns = chosen.m_columns;
        s.filterOperators = CFilterConditions::OperatorTexts(chosen.m_operators);
        s.filterValues = chosen.m_values;
        const CChainFilter::Conditions conditions{s.filterColumns, s.filterOperators, s.filterValues, s.filterAnd};
        if (s.filterCalls) {
            // ApplyFilter shows a matching row even when its volume is zero, so the toggle has to
            // read as "shown" to agree with the grid. The flag is stored and the button updated
            // before the rows change.
            s.displayZeroVolCalls = true;
            CChainStore::Write(kDisplayZeroVolCalls, CChainStore::Flag(true));
            m_window.UpdateToggleButtons();
            ApplyFilter(*m_window.CallsGrid(), conditions);
        }
        if (s.filterPuts) {
            s.displayZeroVolPuts = true;
            CChainStore::Write(kDisplayZeroVolPuts, CChainStore::Flag(true));
            m_window.UpdateToggleButtons();
            ApplyFilter(*m_window.PutsGrid(), conditions);
        }
    }
    m_window.RefreshCounts(true);
    m_window.SaveSettings();
}

// Shows the rows again in the grids that filterCalls and filterPuts name, then clears the
// conditions in memory and in the store. It serves both the menu command and a filter dialog
// accepted without conditions.
void CChainCommands::OnUndoFiltering()
{
    m_window.ApplyRowHeights();
    COptionChainsSettings& s = m_window.Settings();
    s.filterApplied = false;
    const auto undo = [](COptionChainsGrid& grid, bool showZeroVolume) {
        const int volume = FindGridColumn(grid, latin(kVolumeColumn));
        for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row) {
            // The order matters: a row is shown first and then hidden again if its volume is zero
            // and the toggle is off. Without a volume column, volume is -1 and the rows simply
            // stay visible.
            grid.ShowRow(row);
            // The zero-volume rule is the toggles' one: by "Volume".
            if (!showZeroVolume && volume >= 0 && CChainFilter::IsZeroVolume(grid.GetItemText(row, volume)))
                grid.HideRow(row);
        }
        grid.Invalidate();
    };
    if (s.filterCalls)
        undo(*m_window.CallsGrid(), s.displayZeroVolCalls);
    if (s.filterPuts)
        undo(*m_window.PutsGrid(), s.displayZeroVolPuts);
    CChainStore::Write(kFilterCallsChkVal, CChainStore::Flag(true));
    CChainStore::Write(kFilterPutsChkVal, CChainStore::Flag(true));
    CChainStore::Write(kFilterANDVal, CChainStore::Flag(false));
    s.filterColumns.clear();
    s.filterOperators.clear();
    s.filterValues.clear();
    for (const char* name : {kFilterColArray, kFilterOpArray, kFilterValueArray})
        CChainStore::Write(name, QString());
    m_window.RefreshCounts(true);
}

void CChainCommands::OnHideSelectedRows()
{
    m_window.ApplyRowHeights();
    // The grid comes from the last right click, not from the keyboard focus. These flags keep
    // their values after the menu closes; with neither set, the command does nothing.
    COptionChainsGrid* grid = m_menuOnCalls ? static_cast<COptionChainsGrid*>(m_window.CallsGrid())
                              : m_menuOnPuts ? static_cast<COptionChainsGrid*>(m_window.PutsGrid())
                                             : nullptr;
    if (!grid)
        return;
    // Rows hidden by hand count as a filter too, and MenuState passes this flag on to the menu's
    // greying.
    m_window.Settings().filterApplied = true;
    const CCellRange range = grid->GetSelectedCellRange();
    const int first = grid->GetFirstSelectedRow();
    // Hides the whole block from the first selected row to the range's last row, including
    // unselected rows between them. With first 3 and maxRow 5, rows 3, 4 and 5 go. The row count
    // caps the loop should the range reach past the end.
    if (first >= 0 && range.IsValid())
        for (int row = first; row <= range.maxRow && row < grid->GetRowCount(); ++row)
            grid->HideRow(row);
    grid->Invalidate();
    m_window.RefreshCounts(true);
}

void CChainCommands::OnSortLists()
{
    m_window.ApplyRowHeights();
    COptionChainsSettings& s = m_window.Settings();
    CSortSelectionDlg dialog(&m_window);
    dialog.m_offered = s.columnList;
    dialog.m_applyToCalls = s.sortApplyToCalls ? 1 : 0;
    dialog.m_applyToPuts = s.sortApplyToPuts ? 1 : 0;
    dialog.m_columns = s.sortColumns;
    dialog.m_orders = s.sortOrders;
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    // Defaults go in first. If the dialog was accepted without columns they remain and are saved,
    // but the grids are not sorted again here.
    s.sortColumns = latinList({kResetSortColumns[0], kResetSortColumns[1]});
    s.sortOrders = latinList({kResetSortOrders[0], kResetSortOrders[1], kResetSortOrders[2]});
    s.sortApplyToCalls = s.sortApplyToPuts = true;
    if (!dialog.m_columns.isEmpty()) {
        s.sortApplyToCalls = dialog.m_applyToCalls != 0;
        s.sortApplyToPuts = dialog.m_applyToPuts != 0;
        s.sortColumns = dialog.m_columns;
        s.sortOrders = dialog.m_orders;
        // The window's sorts also renumber the symbol maps the live updates use.
        if (s.sortApplyToCalls)
            m_window.SortCallsGrid(s.sortColumns, s.sortOrders);
        if (s.sortApplyToPuts)
            m_window.SortPutsGrid(s.sortColumns, s.sortOrders);
    }
    m_window.SaveSettings();
}

// Export, print, settings ----------------------------------------------------

void CChainCommands::ExportToFile()
{
    const COptionChainsSettings& s = m_window.Settings();
    // The row and column counts are taken now, while the cell texts are fetched through the grid
    // pointer when the export writes them. The grids must therefore stay alive and keep their
    // shape until Run returns.
    const auto gridOf = [](COptionChainsGrid* grid) {
        return CChainExport::Grid{grid->GetRowCount(), grid->GetColumnCount(),
                                  [grid](int row, int col) { return grid->GetItemText(row, col); }};
    };
    const CChainExport chain(s.columnList, s.numVisibleColumns, gridOf(m_window.CallsGrid()),
                             gridOf(m_window.PutsGrid()));
    const auto outcome = DelimitedSave::Run(
        &m_window, m_window.CurrentSymbol() + latin(kExportStemSuffix), m_window.CallsGrid()->GetRowCount(),
        latin(kGridEmptyText), [&chain](QIODevice& out, const DelimitedExport& format) {
            return chain.WriteTo(out, format.delimiter(), format.includeNames());
        });
    // The status line changes after a successful save; any other outcome leaves the earlier text
    // standing.
    if (outcome == DelimitedSave::Outcome::Saved)
        m_window.StatusPart(0)->setText(latin(kDelimitedSavedText));
}

QString CChainCommands::PrintTitle() const
{
    static const std::pair<const char*, const char*> kSuffixes[] = {{kEquityOptions, " - Equity Options"},
                                                                    {kFutures, " - Futures"},
                                                                    {kFuturesOptions, " - Futures Options"},
                                                                    {kFuturesSpreads, " - Futures Spreads"}};
    QString title = latin(kPrintTitlePrefix) + m_window.CurrentSymbol();
    // The code must match exactly; a security type that is not in the table gets the prefix and
    // symbol without a suffix.
    for (const auto& [code, suffix] : kSuffixes)
        if (m_window.Criteria().securityType == QLatin1String(code))
            title += latin(suffix);
    return title;
}

void CChainCommands::OnPrint()
{
    CCallsGrid& calls = *m_window.CallsGrid();
    CPutsGrid& puts = *m_window.PutsGrid();
    // Row 0 holds the headers, so a count of 1 still means no data. Printing is refused when both
    // grids are in that state; one filled grid is enough to go on.
    if (calls.GetRowCount() <= 1 && puts.GetRowCount() <= 1) {
        Dialogs::messageBox(&m_window, latin(kGridsEmptyText), QString(), MB_OK);
        return;
    }
    QPrinter printer;
    PrintDialogOptions options;
    options.flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE;
    if (Dialogs::print(&m_window, printer, options) != IDOK)
        return;
    PrintFile file(printer);
    const QString title = PrintTitle();
    // The name is set before painting begins, because the print job takes it when it starts.
    printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        // The print file is told of the failure too, so Finish is reached on each path after the
        // file object was made.
        file.Finish(&m_window, false);
        return;
    }
    // Each grid's page count, from one begin and end of printing.
    int pages[2] = {};
    int at = 0;
    // Both grids are measured before a page is printed, since the first calls page already needs
    // the joint total. The array order is calls, then puts.
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(&calls), static_cast<COptionChainsGrid*>(&puts)}) {
        CGridCtrl::PrintInfo count;
        count.device = &printer;
        grid->OnBeginPrinting(painter, count);
        pages[at++] = count.toPage;
        grid->OnEndPrinting(painter, count);
    }
    const COptionChainsSettings& s = m_window.Settings();
    const QString& type = m_window.Criteria().securityType;
    // One record serves both grids, so the puts run sees the continue flag as the calls run left
    // it.
    CGridCtrl::PrintInfo info;
    info.device = &printer;
    if (type == QLatin1String(kEquityOptions) || type == QLatin1String(kFuturesOptions)) {
        if (s.displayCallsGrid && s.displayPutsGrid) {
            // With 3 calls pages and 2 puts pages the total is 5. The calls run is given 5 and
            // answers 3 when it completes; the puts run receives that 3 as its starting count,
            // along with the same total of 5.
            const int total = pages[0] + pages[1];
            const int printed = calls.PrintGrid(type, total, title, true, painter, info);
            puts.PrintGrid(printed, total, title, info.continuePrinting, painter, info);
        } else if (s.displayCallsGrid) {
            calls.PrintGrid(type, pages[0], title, true, painter, info);
        } else if (s.displayPutsGrid) {
            puts.PrintGrid(0, pages[1], title, true, painter, info);
        }
    } else if (type == QLatin1String(kFutures) || type == QLatin1String(kFuturesSpreads)) {
        // These types print from the calls grid alone, whatever the display flags for calls and
        // puts say.
        calls.PrintGrid(type, pages[0], title, true, painter, info);
    }
    // The argument is evaluated first, so painting has ended and the output is complete before
    // Finish runs.
    file.Finish(&m_window, painter.end());
}

void CChainCommands::OnSettings(PropertyPage* greeksPage)
{
    COptionChainsSettings& s = m_window.Settings();
    // Declared before the sheet that takes its address; locals are destroyed in reverse order, so
    // the page outlives the sheet.
    CGreeksPage ownGreeksPage;
    // The cast gives null for a page of another class. Such a page is still shown in the sheet,
    // but the greeks settings are then neither loaded into it nor read back from it.
    auto* greeks = greeksPage ? qobject_cast<CGreeksPage*>(greeksPage) : &ownGreeksPage;
    if (greeks) {
        // The fields edit text with four decimals: a stored 0.12346 appears as 0.1235, and OK
        // reads the number back from the text.
        greeks->m_interestRate = QString::asprintf("%.4f", s.greeksInterestRate);
        greeks->m_volatility = QString::asprintf("%.4f", s.greeksHistoricalVolatility);
        greeks->m_onRequest = s.greeksCalcOnRequest ? 1 : 0;
        greeks->m_always = s.greeksCalcAlways ? 1 : 0;
        greeks->m_timer = s.greeksCalcTimer ? 1 : 0;
        greeks->m_minutes = s.greeksTimerMinutes;
        greeks->m_american = s.greeksUseAmericanStyle ? 1 : 0;
        greeks->m_days365 = s.greeks365DaysInYear ? 1 : 0;
        greeks->m_priceChoice = s.useBidAskMeanPrice;
    }
    CSettingsPropSheet sheet(&m_window, greeksPage ? greeksPage : &ownGreeksPage);
    CGeneralPage& g = sheet.m_generalPage;
    g.m_frozenText = QString::number(s.numberOfFrozenCols);
    g.m_fontFace = s.fontFace;
    g.m_bold = s.fontBold;
    g.m_italic = s.fontItalic;
    g.m_underline = s.fontUnderline;
    g.m_strikeOut = s.fontStrikeOut;
    g.m_fontSize = s.fontSize;
    g.m_playSound = s.playAlertSound;
    g.m_decimal = s.displayDecimal;
    g.m_gridBack = s.gridBackColor;
    g.m_gridFore = s.gridForeColor;
    g.m_up = s.upTickColor;
    g.m_down = s.downTickColor;
    // The clamp keeps the split inside the list, so a stored count of 15 with 12 columns becomes
    // 12 and a negative one becomes 0. With 10 columns and 6 visible, the first six go to the
    // shown list and the other four to the available list, none lost or doubled.
    const int visible = std::clamp(s.numVisibleColumns, 0, int(s.columnList.size()));
    sheet.m_columnsPage.m_shownColumns = s.columnList.mid(0, visible);
    sheet.m_columnsPage.m_availableColumns = s.columnList.mid(visible);
    // Until here just the pages were filled, so Cancel leaves the settings untouched.
    if (sheet.DoModal() != IDOK)
        return;

    s.numberOfFrozenCols = Atoi(QStringView(g.m_frozenText)); // not a number: 0
    s.fontFace = g.m_fontFace;
    // The page holds check states as integers; a value other than 1 is stored as false.
    s.fontBold = g.m_bold == 1;
    s.fontItalic = g.m_italic == 1;
    s.fontUnderline = g.m_underline == 1;
    s.fontStrikeOut = g.m_strikeOut == 1;
    s.fontSize = g.m_fontSize;
    s.playAlertSound = g.m_playSound == 1;
    s.displayDecimal = g.m_decimal;
    if (greeks) {
        s.greeksInterestRate = Atof(QStringView(greeks->m_interestRate));
        s.greeksHistoricalVolatility = Atof(QStringView(greeks->m_volatility));
        s.greeksCalcOnRequest = greeks->m_onRequest != 0;
        s.greeksCalcAlways = greeks->m_always != 0;
        s.greeksCalcTimer = greeks->m_timer != 0;
        s.greeksTimerMinutes = greeks->m_minutes;
        s.greeksUseAmericanStyle = greeks->m_american != 0;
        s.greeks365DaysInYear = greeks->m_days365 != 0;
        s.useBidAskMeanPrice = greeks->m_priceChoice;
    }
    // The setting bar shows the same volatility, so its field must follow the setting or the two
    // would disagree.
    m_window.m_settingBar->HistoricalVolatility()->setText(QString::asprintf("%.4f", s.greeksHistoricalVolatility));
    s.gridBackColor = g.m_gridBack;
    s.gridForeColor = g.m_gridFore;
    s.upTickColor = g.m_up;
    s.downTickColor = g.m_down;
    // The unchanged colour follows the text colour, so a price that did not move looks like
    // ordinary text.
    s.unchangedColor = s.gridForeColor;
    // Joins the two lists with the shown columns in front. The visible count below relies on this
    // order, as it marks where the shown part ends.
    s.columnList = sheet.m_columnsPage.m_shownColumns + sheet.m_columnsPage.m_availableColumns;
    s.numVisibleColumns = int(sheet.m_columnsPage.m_shownColumns.size());

    // The order matters from here on. Positions are mapped from the new column list, and the save
    // precedes the load so that the reload reads the new choices. Old widths are dropped before
    // the columns are set up again, and the layout follows the new look.
    m_window.MapColumnPositions();
    m_window.SaveSettings();
    m_window.LoadSettings();
    m_window.UpdateToggleButtons();
    m_window.m_columnWidths.clear();
    m_window.SetupChainColumns();
    m_window.ApplyGridLook(*m_window.CallsGrid());
    m_window.ApplyGridLook(*m_window.PutsGrid());
    m_window.OnSize(m_window.width(), m_window.height());
    // The chain is requested last, when the columns are ready to receive it; without a symbol
    // there is nothing to ask for.
    if (!m_window.CurrentSymbol().isEmpty())
        m_window.GetData();
}

// Popups, news, help ---------------------------------------------------------

QPointer<CPopupDialog>& CChainCommands::PopupSlot(const ChainPopup& kind)
{
    // Kinds are told apart by their control number. Whatever is neither snap quote nor chart lands
    // in the time and sales slot, so a further kind needs its own test here or it would share that
    // window.
    if (kind.control == kSnapQuotePopup.control)
        return m_snapQuote;
    if (kind.control == kChartPopup.control)
        return m_chart;
    return m_timeSales;
}

CPopupDialog* CChainCommands::Popup(const ChainPopup& kind) const
{
    // The cast lets a const caller reuse PopupSlot; the slot is read and not changed. The answer
    // is null when the popup was never opened or has been deleted.
    return const_cast<CChainCommands*>(this)->PopupSlot(kind);
}

void CChainCommands::OnPopup(const ChainPopup& kind)
{
    // The symbol is the one SelectRowTexts stored last, by a selection, a right click or a double
    // click. It is empty if that row or the symbol column was missing.
    WorkspacePopup request = CPopupDialog::LinkedRequest(kind.control, latin(kind.caption), m_window.m_selectedSymbol);
    if (!kind.withHelpTopic)
        request.helpTopic.clear();
    // A closed popup is forgotten (the pointer clears), so the next command opens anew.
    CPopupDialog::OpenOrRetarget(PopupSlot(kind), request, kNoWindow);
}

void CChainCommands::OnNews()
{
    // A window is counted once, however often the command is used. The flag is set even if the
    // launch fails, which keeps the count matched with OnDestroy. The name must not change after
    // this, because OnDestroy lowers the count under the current name.
    if (!m_launchNews)
        ++newsUsers()[m_newsName];
    m_launchNews = true;
    CNewsLauncher launcher;
    if (!launcher.LaunchNews(m_newsName, m_window.CurrentSymbol()))
        Dialogs::messageBox(&m_window, latin(kNewsFailedText), QString(), MB_ICONSTOP);
}

void CChainCommands::OnHelpRequest()
{
    Corewell::ShowHelpTopic(SuiteControls::helpTopic(SuiteControl::OptionChains));
}

void CChainCommands::OnDestroy()
{
    // The time and sales popup is not in this list and is left open. The two tests differ: the
    // pointer clears when the object is deleted, while isDestroyed catches a window already torn
    // down whose object still exists.
    for (QPointer<CPopupDialog>* popup : {&m_chart, &m_snapQuote})
        if (*popup && !(*popup)->isDestroyed())
            (*popup)->DestroyWindow();
    if (m_launchNews) {
        // Clearing the flag first makes a second call harmless to the count.
        m_launchNews = false;
        // Every chain shares the news window: the last one that used it closes it.
        if (--newsUsers()[m_newsName] <= 0) {
            newsUsers().remove(m_newsName);
            CNewsLauncher launcher;
            launcher.CloseNewsApp(m_newsName);
        }
    }
}

// Display toggles -------------------------------------------------------------

void CChainCommands::OnToggleLevelOne()
{
    COptionChainsSettings& s = m_window.Settings();
    s.displayLevelOne = !s.displayLevelOne;
    m_window.Level1Grid()->setVisible(s.displayLevelOne);
    CChainStore::Write(kDisplayLevelOne, CChainStore::Flag(s.displayLevelOne));
    // Showing or hiding the level 1 grid changes the space left for the others, so the layout runs
    // again at the current size.
    m_window.OnSize(m_window.width(), m_window.height());
    m_window.UpdateToggleButtons();
}

void CChainCommands::OnToggleZeroVolume(bool calls)
{
    m_window.ApplyRowHeights();
    COptionChainsSettings& s = m_window.Settings();
    // A reference into the settings, so flipping it changes the stored flag of the chosen side
    // directly.
    bool& shown = calls ? s.displayZeroVolCalls : s.displayZeroVolPuts;
    shown = !shown;
    COptionChainsGrid& grid = calls ? static_cast<COptionChainsGrid&>(*m_window.CallsGrid())
                                    : static_cast<COptionChainsGrid&>(*m_window.PutsGrid());
    const int volume = FindGridColumn(grid, latin(kVolumeColumn));
    // Rows with volume are not touched, so a filter's effect on them stays. If the volume column
    // is missing no row changes, yet the flag is still flipped and stored.
    if (volume >= 0)
        for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
            if (CChainFilter::IsZeroVolume(grid.GetItemText(row, volume))) {
                if (shown)
                    grid.ShowRow(row);
                else
                    grid.HideRow(row);
            }
    grid.Invalidate();
    CChainStore::Write(calls ? kDisplayZeroVolCalls : kDisplayZeroVolPuts, CChainStore::Flag(shown));
    m_window.RefreshCounts(true);
    m_window.OnSize(m_window.width(), m_window.height());
    m_window.UpdateToggleButtons();
}

void CChainCommands::OnToggleCallsPutsHeader()
{
    COptionChainsSettings& s = m_window.Settings();
    s.displayCallsPutsHeader = !s.displayCallsPutsHeader;
    CChainStore::Write(kDisplayCallsPutsHeader, CChainStore::Flag(s.displayCallsPutsHeader));
    m_window.OnSize(m_window.width(), m_window.height());
    m_window.UpdateToggleButtons();
}

void CChainCommands::OnCycleCallsPuts()
{
    // (1, 0) -> (0, 1) -> (1, 1) -> (1, 0); (0, 0) stays. Stored with the settings.
    COptionChainsSettings& s = m_window.Settings();
    bool& calls = s.displayCallsGrid;
    bool& puts = s.displayPutsGrid;
    if (calls && !puts) {
        calls = false;
        puts = true;
    } else if (!calls && puts) {
        calls = true;
    } else if (calls && puts) {
        puts = false;
    }
    // Just the two flags were changed above; arranging the grids is left to the layout.
    m_window.OnSize(m_window.width(), m_window.height());
}

// The chain menu and the grids' notifications --------------------------------

void CChainCommands::SelectRowTexts(COptionChainsGrid& grid, int row, bool strike)
{
    // A missing column or a row outside the grid gives an empty text. Callers use this on purpose:
    // passing row -1 clears the remembered texts instead of keeping those of an earlier row.
    const auto text = [&grid, row](const char* column) {
        const int col = FindGridColumn(grid, latin(column));
        return col < 0 || row < 0 || row >= grid.GetRowCount() ? QString() : grid.GetItemText(row, col);
    };
    m_window.m_selectedSymbol = text(kSymbolColumn);
    m_window.m_selectedAsk = text(kAskColumn);
    m_window.m_selectedBid = text(kBidColumn);
    m_window.m_selectedLast = text(kLastColumn);
    // The right click asks for the strike, while selection changes and double clicks do not. The
    // strike therefore stays that of the last right click even after the other texts have moved
    // on.
    if (strike)
        m_selectedStrike = text(kStrikeColumn);
}

const QString& CChainCommands::SelectedSymbol() const
{
    return m_window.m_selectedSymbol;
}

CChainMenu::State CChainCommands::MenuState() const
{
    CChainMenu::State state;
    state.callsGridHasRows = m_window.CallsGrid()->GetRowCount() > 0;
    state.filterApplied = m_window.Settings().filterApplied;
    state.alertsAvailable = true;
    return state;
}

QMenu* CChainCommands::BuildChainMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::number(IDR_CHAIN_MENU));
    // The state is read once, while the menu is built. A menu kept for later would show outdated
    // greying, so each right click builds a new one.
    const CChainMenu::State state = MenuState();
    for (const CChainMenu::Item& item : CChainMenu::Items()) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(latin(item.text));
        action->setObjectName(QString::number(item.id));
        action->setEnabled(CChainMenu::IsEnabled(item.id, state));
        // Copied because the handler runs after the loop has ended.
        const int id = item.id;
        // The window's own commands run through their toolbar buttons.
        connect(action, &QAction::triggered, &m_window, [this, id, action] {
            if (OnCommand(id))
                return;
            // For ids OnCommand does not know, the first toolbar action with the same object name
            // is triggered. A disabled one does nothing, as Qt ignores trigger() on it. Leaving
            // out the menu's own action prevents it from triggering itself without end.
            for (QToolBar* bar : m_window.findChildren<QToolBar*>())
                for (QAction* command : bar->actions())
                    if (command != action && command->objectName() == action->objectName())
                        return command->trigger();
        });
    }
    return menu;
}

void CChainCommands::OnContextMenu(const QPoint& globalPos)
{
    // Both flags are replaced on each right click and stay set after the menu closes, which is
    // what OnHideSelectedRows reads.
    m_menuOnCalls = m_window.CallsGrid()->InContextMenu();
    m_menuOnPuts = m_window.PutsGrid()->InContextMenu();
    COptionChainsGrid* grid = m_menuOnCalls ? static_cast<COptionChainsGrid*>(m_window.CallsGrid())
                              : m_menuOnPuts ? static_cast<COptionChainsGrid*>(m_window.PutsGrid())
                                             : nullptr;
    if (!grid)
        return;
    // The menu comes whatever the selection: most of its commands do not
    // need a row, and those that do look at the row clicked.
    m_menuRow = grid->ClickedRow();
    // A click on a fixed row, such as header row 0, passes -1 and so empties the selected texts;
    // the commands then don't act on an option chosen earlier.
    SelectRowTexts(*grid, m_menuRow >= grid->GetFixedRowCount() ? m_menuRow : -1, true);
    // The menu is a child of the window, so without this owner each right click would leave one
    // more menu alive until the window goes.
    std::unique_ptr<QMenu> menu(BuildChainMenu(&m_window));
    emit menuShown(menu.get());
    Dialogs::execMenu(*menu, globalPos);
}

void CChainCommands::OnGridNotify(COptionChainsGrid& grid, const GridNotifyRecord& record)
{
    // With nothing selected, a negative first row empties the texts, so a cleared selection leaves
    // no old symbol behind.
    if (record.code == GVN_SELCHANGED)
        SelectRowTexts(grid, grid.GetFirstSelectedRow(), false);
    else if (record.code == NM_DBLCLK)
        OnGridDoubleClick();
}

void CChainCommands::OnGridDoubleClick()
{
    COptionChainsGrid* grid = m_window.CallsGrid()->InDoubleClick() ? static_cast<COptionChainsGrid*>(m_window.CallsGrid())
                              : m_window.PutsGrid()->InDoubleClick() ? static_cast<COptionChainsGrid*>(m_window.PutsGrid())
                                                                     : nullptr;
    // Row 0 is the header and a negative row means no cell was hit; neither names an option, so
    // the earlier texts are kept.
    if (!grid || grid->ClickedRow() <= 0)
        return;
    SelectRowTexts(*grid, grid->ClickedRow(), false);
}

} // namespace halv::optionchains
