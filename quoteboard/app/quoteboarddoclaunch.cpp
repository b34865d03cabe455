// Charts, Time & Sales, Snap Quote and News for the focus row's symbol.

#include "quoteboard/app/quoteboarddoc.h"

#include "common/popupdialog.h"
#include "datalayer/helppage.h"
#include "feedwire/suitecontrols.h"
#include "platform/windowbus.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/app/quoteboardview.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/valuetext.h"

namespace halv {

using namespace qbapp;
using qb::Text;

namespace {

constexpr unsigned kSnapQuotePopupCommandId = 232;

} // namespace

QString CQuoteboardDoc::FocusSymbol() const
{
    if (!m_view)
        return QString();
    CQuoteboardGrid& grid = m_view->Grid();
    const int row = grid.GetFocusCell().row;
    // Leaves out the first and the last row: in a grid of 10 rows only 1 to 8 can give a symbol.
    // Elsewhere the result is empty, and callers have to allow for that.
    if (row < 1 || row > grid.GetRowCount() - 2)
        return QString();
    return tables.symbols.GetSymbolAt(row);
}

// Gives the open popup for a launch command, or null for another command, for one never opened and
// for one already gone.
CPopupDialog* CQuoteboardDoc::Popup(int command) const
{
    const QPointer<CPopupDialog>* popup = command == kChartsCommand      ? &m_chart
                                          : command == kTimeSalesCommand ? &m_timeSales
                                          : command == kSnapQuoteCommand ? &m_snapQuote
                                                                         : nullptr;
    // The QPointer turns null when the object is deleted; isDestroyed also catches a popup whose
    // window is gone while the object still exists.
    if (!popup || !*popup || (*popup)->isDestroyed())
        return nullptr;
    return popup->data();
}

// Asks each popup to close and then looks it up again, since DestroyWindow alone does not tell
// whether it went. One that stays makes the result false, but the rest are still closed.
bool CQuoteboardDoc::ClosePopups()
{
    bool gone = true;
    for (const int command : {kChartsCommand, kTimeSalesCommand, kSnapQuoteCommand}) {
        CPopupDialog* popup = Popup(command);
        if (!popup)
            continue;
        popup->DestroyWindow();
        gone = gone && !Popup(command);
    }
    return gone;
}

void CQuoteboardDoc::OnLaunch(int command)
{
    const QString symbol = FocusSymbol();
    if (command == kNewsCommand) {
        // The symbol is posted even when it is empty, so News can be opened without a focus
        // symbol.
        if (m_frame)
            WindowBus::instance().postText(m_frame->GetSafeHwnd(), WM_QB_LAUNCH_NEWS, symbol);
        if (!symbol.isEmpty())
            news.ClearNewHeadline(symbol);
        // With the headline no longer new, the refresh redraws the news cells in the read state.
        if (!symbol.isEmpty() && m_view && alertsId >= 0) {
            std::vector<int> rows;
            const uint32_t hash = CSymbolMap::Hash(symbol);
            tables.symbols.GetRows(hash, symbol, rows);
            for (int row : rows)
                m_view->ForceCellState(row, tables.columns.GetPosition(alertsId));
            RefreshSymbol(hash);
        }
        return;
    }
    struct Launch {
        const char* caption;
        SuiteControl control;
        bool ownedByView;
        bool resize;
        QPointer<CPopupDialog>* popup;
    };
    const Launch table[] = {
        {"Chart (Watch List)", SuiteControl::Chart, true, true, &m_chart},
        {"Time & Sales (Watch List)", SuiteControl::TimeAndSales, true, false, &m_timeSales},
        {"Snap Quote (Watch List)", SuiteControl::SnapQuote, false, false, &m_snapQuote},
    };
    // These indexes have to match the order of the table above.
    const int index = command == kChartsCommand ? 0 : command == kTimeSalesCommand ? 1 : command == kSnapQuoteCommand ? 2 : -1;
    if (index < 0)
        return;
    const Launch& l = table[index];
    const bool snap = command == kSnapQuoteCommand;
    // Only the snap quote takes this way; an open chart or Time & Sales window is retargeted
    // through OpenOrRetarget below.
    if (CPopupDialog* open = Popup(command); open && snap) {
        // The snap quote takes its symbol as a message, by value.
        WindowBus::instance().postText(open->GetSafeHwnd(), CPopupDialog::ChangeSymbolMessage(), symbol);
        return;
    }
    // With no symbol in focus the chart and Time & Sales get the kNoSymbol text, while the snap
    // quote gets the empty symbol.
    WorkspacePopup request = CPopupDialog::LinkedRequest(l.control, QString::fromUtf8(l.caption),
                                                         symbol.isEmpty() && !snap ? Text(kNoSymbol) : symbol);
    // The watch list's snap quote is opened under a command of its own, so
    // it keeps its place under its caption.
    if (snap)
        request.commandId = kSnapQuotePopupCommandId;
    request.resize = l.resize;
    // The chart and Time & Sales belong to the view, the snap quote to the frame.
    const Hwnd owner = l.ownedByView ? (m_view ? m_view->GetSafeHwnd() : kNoWindow) : FrameHwnd();
    CPopupDialog* popup = CPopupDialog::OpenOrRetarget(*l.popup, request, owner);
    if (!popup)
        return;
    popup->show();
    // Brings the window back to its normal size if it was minimised or maximised.
    if (command == kTimeSalesCommand)
        popup->showNormal();
}

// A toggle that also marks the list as changed; OnOpenDocument allows for both when it calls this
// to apply a file's flag.
void CQuoteboardDoc::OnRowNumbers()
{
    m_modified = true;
    showRowNumbers = !showRowNumbers;
    tables.columns.SetWidthAt(qb::kRowNumbersId, showRowNumbers ? -1 : 0);
    if (m_view) {
        // The width is read back from the column map, because the -1 stored above is a request to
        // show the column and not a size for the grid.
        m_view->Grid().SetColumnWidth(qb::kRowNumbersId, tables.columns.GetWidthAt(qb::kRowNumbersId));
        m_view->FitRowNumbers();
        m_view->Grid().Invalidate();
    }
}

void CQuoteboardDoc::OnHelp()
{
    OpenHelpPage(kHelpTopic.data());
}

} // namespace halv
