// The chain window's request road: the criteria that shape a request, the
// request itself, and the lookup reply that lays out the option rows.

#include "controls/optionchains/window/optchainsmaindlg.h"

#include "controls/optionchains/engine/chainreply.h"
#include "controls/optionchains/engine/chainrequest.h"
#include "controls/optionchains/engine/criteriavalues.h"
#include "controls/optionchains/engine/optionchainslog.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/chaingreeks.h"
#include "controls/optionchains/window/criteriadialog.h"
#include "controls/optionchains/window/putsgrid.h"
#include "controls/optionchains/window/settingdlgbar.h"

#include "common/newslauncher.h"
#include "common/splitcommalist.h"
#include "feedwire/feedports.h"
#include "feedwire/feedsymbol.h"
#include "platform/dialogs.h"
#include "platform/oledatetime.h"
#include "feedwire/exchangetime.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace halv::optionchains {

// Cancelling the dialog leaves the chain and the criteria as they were. Accepting it empties the
// window first and then applies the new values; this method sends no request itself, so the rows
// stay empty until GetData brings a chain.
void COptChainsMainDlg::DisplayCriteria()
{
    CCriteriaDialog dialog(this);
    KeepAbove(dialog);
    dialog.OnInitDialog();
    if (Dialogs::execModal(dialog) != QDialog::Accepted)
        return;
    // The old chain goes with its rows: unwatched, so its lines stop, and
    // forgotten, so none that are still on the way lands anywhere.
    UnwatchAll();
    m_level1Socket.m_underlying.clear();
    // Cleared only after UnwatchAll, which reads these tokens to know which options to unwatch.
    m_replyTokens.clear();
    m_callsRows.clear();
    m_putsRows.clear();
    m_callsInfo.clear();
    m_putsInfo.clear();
    // Waiting height changes name rows by number, so left alone they would hide or show rows of
    // the next chain.
    ForgetRowHeights();
    m_busy = true;
    // GetData starts the greeks timer again, and the next changed fundamental value arms the sort
    // timer. With m_sortPending at 0, ArmSortTimer measures its cap from that new change.
    m_greeksTimer->stop();
    m_sortTimer->stop();
    m_sortPending = 0;
    m_underlyingPrice = CPriceText();
    ResetLevel1Values();
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(m_callsGrid), static_cast<COptionChainsGrid*>(m_putsGrid)}) {
        grid->SetRowCount(grid->GetFixedRowCount());
        grid->Invalidate();
    }
    ShowAlertStatus();
    LoadColumnWidths();
    SetupChainColumns();
    ApplyGridLook(*m_callsGrid);
    ApplyGridLook(*m_putsGrid);
    // The order matters: ApplySecurityType reads the security type from m_criteria, and for
    // anything but an option list it overrides the grid flags that ApplyCriteria has just copied.
    ApplyCriteria(dialog.Values());
    ApplySecurityType();
    OnSize(width(), height());
}

// The grid flags follow the criteria even when Load reports them incomplete; the caller learns of
// that from the return value.
bool COptChainsMainDlg::LoadCriteria()
{
    const bool complete = m_criteria.Load();
    m_settings.displayCallsGrid = m_criteria.showCalls;
    m_settings.displayPutsGrid = m_criteria.showPuts;
    return complete;
}

void COptChainsMainDlg::ApplyCriteria(const CCriteriaValues& dialog)
{
    // The dialog's type is tested, because m_criteria holds the old one until Apply. A historical
    // volatility is kept for equity options only.
    if (dialog.securityType != QLatin1String(kEquityOptions))
        ClearHistoricalVolatility();
    m_criteria.Apply(dialog);
    m_settings.displayCallsGrid = m_criteria.showCalls;
    m_settings.displayPutsGrid = m_criteria.showPuts;
}

// Other types than equity options lose the level-1 grid and the commands that go with it. Going
// back to equity options enables the toggle again but does not show the grid by itself. Saving
// comes last, so the settled flags are the ones stored.
void COptChainsMainDlg::ApplySecurityType()
{
    SetChainDisplayFlags(m_criteria.IsOptionList());
    if (m_criteria.securityType == QLatin1String(kEquityOptions)) {
        m_enableToggleLevel1 = m_enableRecalcGreeks = true;
    } else {
        m_settings.displayLevelOne = false;
        m_enableToggleLevel1 = m_enableRecalcGreeks = false;
    }
    m_level1Grid->setVisible(m_settings.displayLevelOne);
    EnableCommands(true);
    UpdateToggleButtons();
    SaveSettings();
}

void COptChainsMainDlg::SetChainDisplayFlags(bool isOptionList)
{
    m_optionList = isOptionList;
    // Without an option list there is a single list, shown in the calls grid with no row hidden
    // for zero volume. An option list keeps the flags the caller has set.
    if (!isOptionList) {
        m_settings.displayZeroVolCalls = m_settings.displayZeroVolPuts = true;
        m_settings.displayCallsPutsHeader = false;
        m_settings.displayCallsGrid = true;
        m_settings.displayPutsGrid = false;
    }
    // Cycling needs both grids on view, so this is worked out after the flags above have settled.
    m_enableCycleCallsPuts = m_settings.displayCallsGrid && m_settings.displayPutsGrid;
}

void COptChainsMainDlg::DefaultCriteria()
{
    m_selectedSymbol.clear();
    m_selectedLast.clear();
    m_selectedAsk.clear();
    m_selectedBid.clear();
    m_criteria.SetDefaults(ExchangeTime::Today().year());
    // Both grids are turned on before SetChainDisplayFlags, which derives the cycle command from
    // them.
    m_settings.displayCallsGrid = m_settings.displayPutsGrid = true;
    SetChainDisplayFlags(true);
    m_enableToggleLevel1 = m_enableRecalcGreeks = true;
    EnableCommands(true);
    UpdateToggleButtons();
    SaveSettings();
}

// The edit box and the setting are emptied together, so the box never shows a volatility the
// setting has lost. ApplyFundamentalLine fills both again when the feed brings one.
void COptChainsMainDlg::ClearHistoricalVolatility()
{
    m_settingBar->HistoricalVolatility()->clear();
    m_settings.greeksHistoricalVolatility = 0.0;
}

void COptChainsMainDlg::ConnectLookup()
{
    // An owner means the link was set up earlier and is used again. OnLookupFailure takes the
    // owner away, which is what makes the next call open the link anew.
    if (!m_lookupSocket.Owner()) {
        m_lookupSocket.SetOwner(
            this, [this](const QString& line) { OnLookupLine(line); }, [this](int error) { OnLookupFailure(error); });
        // The text names the limit in units of 1,048,576: a limit of 8388608 shifted right by 20
        // reads as 8.
        m_lookupSocket.SetTooLongHandler([this] {
            if (!TakesLookupLines())
                return;
            // Nothing of the chain shows: the window says why, and the
            // request ends here, as the link goes with the line; the next
            // Get Data connects again.
            m_noSymbolsText = QString::fromLatin1(kReplyTooLongText).arg(CLookupSocket::kMaxReplyLine >> 20);
            // Set before FinishRequest, which would otherwise write its done text over the reason.
            m_noSymbolsShown = true;
            m_statusParts[0]->setText(m_noSymbolsText);
            FinishRequest();
        });
        m_lookupSocket.Open(FeedPorts::read(FeedPort::Lookup));
    }
    m_statusParts[0]->setText(QString::fromLatin1(kReadyText));
}

// The gate for lines and for the too-long handler. A hundred stray lines give one warning, until
// GetData clears m_unaskedLogged with its next request.
bool COptChainsMainDlg::TakesLookupLines()
{
    if (m_lookupRequested)
        return true;
    // What comes unasked is no reply: the chain on view stays. Said once a request.
    if (!m_unaskedLogged)
        qCWarning(lcOptionChains) << "lines on the lookup link with no request out were dropped";
    m_unaskedLogged = true;
    return false;
}

void COptChainsMainDlg::OnLookupLine(const QString& line)
{
    if (TakesLookupLines())
        OnLookupReply(line);
}

// Reached from the socket's error handler and from GetData when sending fails. The owner is
// dropped in either case; the status text changes only if a request was waiting.
void COptChainsMainDlg::OnLookupFailure(int error)
{
    qCInfo(lcOptionChains) << "lookup link down, error" << error;
    // A request that cannot be answered must not keep its requesting text;
    // the next Get Data connects again.
    m_lookupSocket.SetOwner(nullptr, {}, {});
    if (!m_lookupRequested)
        return;
    m_lookupRequested = false;
    m_statusParts[0]->setText(QString::fromLatin1(kLookupFailedText));
    SetWaitCursor(false);
    UpdateToggleButtons();
    EnableCommands(true);
}

// Checks the symbol, watches it on the level-1 link, empties the rows and sends the lookup
// request. The chain itself arrives later through OnLookupReply. The exits for a refused or empty
// symbol put the cursor, toggles and commands back before they return.
void COptChainsMainDlg::GetData()
{
    UnwatchAll();
    m_level1Timer->start(kLevel1Period);
    m_selectedSymbol = SymbolBox()->currentText();
    // The feed's lines are split at commas, so a text with one is not taken as a symbol. This
    // comes before ResetLevel1Values, so the values on view stay.
    if (m_selectedSymbol.contains(u',')) {
        m_statusParts[0]->setText(QString::fromLatin1(kReadyText));
        SetWaitCursor(false);
        UpdateToggleButtons();
        EnableCommands(true);
        return;
    }
    ResetLevel1Values();
    // In capitals from here on, so the underlying's own lines are known.
    m_selectedSymbol = m_selectedSymbol.trimmed().toUpper();
    if (m_selectedSymbol.isEmpty()) {
        SetWaitCursor(false);
        UpdateToggleButtons();
        EnableCommands(true);
        SetSymbol(m_selectedSymbol);
        return;
    }
    // The symbol is checked as Latin-1 bytes, where a character outside that set is no longer
    // itself; the replacement character is therefore looked for in the QString. The log leaves the
    // symbol's text out.
    if (!IsSafeFeedSymbol(m_selectedSymbol.toLatin1().toStdString()) || m_selectedSymbol.contains(QChar(0xFFFD))) {
        qCInfo(lcOptionChains) << "symbol refused";
        m_statusParts[0]->setText(QString::fromLatin1(kUnsafeFeedSymbolText));
        SetWaitCursor(false);
        UpdateToggleButtons();
        EnableCommands(true);
        return;
    }
    // A link that failed or was lost is made again by the next request.
    if (!m_level1Socket.IsOpening()) {
        // Set before Open, so that a failed Open has the last word with the link shown as down.
        m_level1Link.SetConnecting();
        if (!m_level1Socket.Open(FeedPorts::read(FeedPort::Level1)))
            OnLevel1LinkDown();
    }
    // The socket learns its underlying and its owner before the watch goes out, so the first lines
    // have somewhere to go.
    m_level1Socket.m_underlying = m_selectedSymbol;
    m_level1Socket.m_owner = this;
    m_level1Socket.WatchSymbol(m_selectedSymbol);
    if (m_launchNews) {
        CNewsLauncher news;
        // This exit lies before the busy flag and the disabled commands, so neither needs undoing.
        if (!news.ChangeNewsSymbol(QString::fromLatin1(kNewsName), m_selectedSymbol)) {
            Dialogs::messageBox(this, QString::fromLatin1(kNewsFailedText), QString(), MB_OK | MB_ICONSTOP);
            return;
        }
    }
    // Stays set until DisplayReplyLine has laid out a chain.
    m_busy = true;
    m_greeks->RestartTimer(*m_greeksTimer);
    EnableCommands(false);
    if (m_criteria.securityType != QLatin1String(kEquityOptions))
        ClearHistoricalVolatility();
    m_statusParts[0]->setText(QString::fromLatin1(kRetrievingText));
    // Painted at once, since a plain update would wait until this method returns to the event
    // loop.
    m_statusParts[0]->repaint();
    SetWaitCursor(true);
    for (COptionChainsGrid* grid : {static_cast<COptionChainsGrid*>(m_callsGrid), static_cast<COptionChainsGrid*>(m_putsGrid)})
        grid->SetRowCount(grid->GetFixedRowCount());
    // The maps go with the rows: a late update for the old chain then finds no entry and is
    // dropped.
    m_callsRows.clear();
    m_putsRows.clear();
    ForgetRowHeights();
    if (!m_currentSymbol.isEmpty())
        UnwatchAll();
    LoadAlerts(m_selectedSymbol);
    // Added at the top only if the list lacks it in exactly this spelling, so repeated requests
    // add no duplicates.
    if (!m_currentSymbol.isEmpty()
        && SymbolBox()->findText(m_currentSymbol, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        SymbolBox()->insertItem(0, m_currentSymbol);
    SaveSettings();
    // A count left from an earlier choice must not reach Build, which is handed the whole
    // criteria.
    if (!m_criteria.nearMonths)
        m_criteria.nearMonthCount = 0;
    const QByteArray request = CChainRequest::Build(m_criteria, m_selectedSymbol);
    m_statusParts[0]->setText(CChainRequest::RequestingText(m_criteria.securityType));
    ConnectLookup();
    // Set a second time because ConnectLookup ends by writing the ready text over it.
    m_statusParts[0]->setText(CChainRequest::RequestingText(m_criteria.securityType));
    if (request.size() > 4) {
        // Raised before sending: OnLookupFailure returns early when no request is out, and a
        // failed send would then leave the requesting text standing.
        m_lookupRequested = true;
        m_unaskedLogged = false;
        if (!m_lookupSocket.SendRequest(request))
            OnLookupFailure(m_lookupSocket.GetLastError());
    }
    // The cursor waits with the request, until its reply ends or fails.
    SetWaitCursor(m_lookupRequested);
    UpdateToggleButtons();
    EnableCommands(true);
    SetSymbol(m_selectedSymbol);
}

void COptChainsMainDlg::OnLookupReply(const QString& line)
{
    m_statusParts[0]->setText(QString::fromLatin1(kDisplayingText));
    // The end line is not split, so m_replyTokens still holds the chain's symbols afterwards and
    // UnwatchAll can find them.
    const bool end = line.contains(QLatin1String(CChainReply::kEndMarker));
    if (!end)
        SplitCommaList(line, m_replyTokens);
    const CChainReply::Kind kind = CChainReply::Classify(line);
    if (kind == CChainReply::Kind::NoSymbols) {
        m_noSymbolsText = CChainRequest::NoSymbolsText(m_criteria.securityType);
        if (!m_noSymbolsText.isEmpty())
            m_statusParts[0]->setText(m_noSymbolsText);
        // The answer closes the request at once; whatever follows it counts as unasked in
        // TakesLookupLines.
        m_lookupRequested = false;
        m_noSymbolsShown = true;
        SetWaitCursor(false);
        UpdateToggleButtons();
        EnableCommands(true);
        return;
    }
    // A first field of "E" ends the request just as the end marker does. The empty test guards
    // front(), which needs at least one token.
    if ((!m_replyTokens.isEmpty() && m_replyTokens.front() == QLatin1String("E")) || end) {
        FinishRequest();
        return;
    }
    m_noSymbolsShown = false;
    DisplayReplyLine();
}

// Shared by the end of a reply and the too-long handler. m_noSymbolsShown is cleared last, because
// it decides which text the pane gets.
void COptChainsMainDlg::FinishRequest()
{
    m_lookupRequested = false;
    SetWaitCursor(false);
    UpdateToggleButtons();
    EnableCommands(true);
    // The end marker that follows a no-symbols answer leaves its text.
    if (!m_noSymbolsShown)
        m_statusParts[0]->setText(QString::fromLatin1(kReplyDoneText));
    else if (!m_noSymbolsText.isEmpty())
        m_statusParts[0]->setText(m_noSymbolsText);
    m_noSymbolsShown = false;
}

// One line carries a whole chain: calls, a token with a colon, then puts. For two calls, the
// separator and one put, the calls take rows 1 and 2, the put takes row 1 of its own grid, and the
// row counts end at 3 and 2. A further line replaces the chain.
void COptChainsMainDlg::DisplayReplyLine()
{
    // GetData calls UnwatchAll after watching the new symbol; if that is m_currentSymbol as well,
    // its watch has been taken back and is set again here.
    if (m_criteria.securityType == QLatin1String(kEquityOptions))
        m_level1Socket.WatchSymbol(m_currentSymbol);
    LoadColumnWidths();
    SetupChainColumns();
    ApplyGridLook(*m_callsGrid);
    ApplyGridLook(*m_putsGrid);
    const int columns = int(m_settings.columnList.size()) + kExtraColumns;
    // Room for the worst case, a row for each token below row 0, so no write in the loop falls
    // outside the grid. Ten calls, a separator and ten puts give 22 rows in each grid, cut to 11
    // afterwards.
    const int rows = int(m_replyTokens.size()) + 1;
    m_callsGrid->SetColumnCount(columns);
    m_putsGrid->SetColumnCount(columns);
    m_callsGrid->SetRowCount(rows);
    m_putsGrid->SetRowCount(rows);

    // The rows start over, and so must the maps that name them: an entry
    // left from an earlier line would send its updates into another row.
    ForgetRowHeights();
    m_callsRows.clear();
    m_putsRows.clear();
    m_callsInfo.clear();
    m_putsInfo.clear();
    COptionChainsGrid* target = m_callsGrid;
    RowMap* rowMap = &m_callsRows;
    InfoMap* infoMap = &m_callsInfo;
    int next = 1;
    int callsEnd = 1;
    const int symbolColumn = ColumnOf(kPosSymbol);
    int repeated = 0;
    for (const QString& token : std::as_const(m_replyTokens)) {
        if (CChainReply::IsOptionSymbol(token)) {
            // One row per symbol: a second row of the same symbol would take
            // every update from the first one.
            if (m_callsRows.contains(token) || m_putsRows.contains(token)) {
                ++repeated;
                continue;
            }
            target->SetItemText(next, symbolColumn, token);
            // The maps keep the row as text. The display code starts at 0 until ApplyOptionUpdate
            // reads one from an update line.
            const QString row = QString::number(next);
            rowMap->insert(token, row);
            infoMap->insert(token, SymbolInfo{row, 0});
            ++next;
            // Watched after both maps know the symbol, so its first update finds its row.
            m_level1Socket.WatchSymbol(token);
        } else if (token.contains(u':') && target == m_callsGrid) {
            // A second separator is skipped: puts never start over.
            callsEnd = next;
            // Grid, maps and row counter switch together; a put entered in the calls' maps would
            // send its updates to a call's row.
            target = m_putsGrid;
            rowMap = &m_putsRows;
            infoMap = &m_putsInfo;
            next = 1;
        }
    }
    if (repeated > 0)
        qCWarning(lcOptionChains) << "chain reply names" << repeated << "option symbols more than once; each has one row";
    // One row per symbol: tokens that were skipped leave no empty rows.
    if (target == m_callsGrid)
        callsEnd = next;
    m_callsGrid->SetRowCount(callsEnd);
    // With no separator in the line there are no puts, and only row 0 is left.
    m_putsGrid->SetRowCount(target == m_putsGrid ? next : 1);
    UpdateStatusText(QString());
    m_busy = false;
    ApplyGridLook(*m_callsGrid);
    ApplyGridLook(*m_putsGrid);
    if (QWidget* host = Host())
        host->setWindowTitle(m_currentSymbol.isEmpty() ? QString::fromLatin1(kCaptionAlone)
                                                       : m_currentSymbol + QLatin1String(kCaptionSuffix));
}

// Works from the tokens of the last split reply, so it has to run before they are cleared or
// replaced. It picks options by the same test as DisplayReplyLine, which skips separators and
// other tokens.
void COptChainsMainDlg::UnwatchAll()
{
    if (!m_currentSymbol.isEmpty())
        m_level1Socket.UnwatchSymbol(m_currentSymbol);
    for (const QString& token : std::as_const(m_replyTokens))
        if (CChainReply::IsOptionSymbol(token))
            m_level1Socket.UnwatchSymbol(token);
}

} // namespace halv::optionchains
