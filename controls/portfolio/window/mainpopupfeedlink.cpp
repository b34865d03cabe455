// The portfolio window's feed link: the one socket of the process, its
// connection and lost-link state, and the quotes that price the lists.

#include "controls/portfolio/window/mainpopup.h"

#include "controls/portfolio/engine/feedrequest.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliolog.h"
#include "controls/portfolio/engine/quotelines.h"
#include "controls/linesocket/brxsock.h"
#include "controls/portfolio/window/mainpopupshared.h"
#include "controls/portfolio/window/portlist.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"

#include <QLabel>
#include <QTimer>

namespace halv::portfolio {

// Creates the process's feed socket, connects it, and turns what comes back into link state and
// prices. StartFeedLink defers StartConnect to the event loop; the outcome reaches WindowProc and
// goes to OnConnectResult, which offers a retry or goes on to RequestQuotes. That sends the watch
// text built by m_symbols, and the reply lines come to OnQuoteLine, which stores the price and
// refreshes the matching row and the totals. ValidateSymbols sends the same kind of text under
// another reply message, so its answer goes to OnInvalidSymbols. The message handlers that act on
// the window test m_closing first.
void MainPopUp::StartFeedLink()
{
    // With g_windowCount at 2, no socket is made. The posted wParam of 1 makes OnConnectResult
    // take the connected path, where the error number is not read, and quotes go over the process
    // socket.
    if (g_windowCount != 1) {
        postMessage(m_wnd.hwnd(), WM_FEED_CONNECT_RESULT, 1, -99);
        return;
    }
    g_socket = std::make_unique<CBrxSock>();
    g_socket->SetAcknowledge(false);
    // g_socket keeps ownership and only the raw pointer is registered, so the registration must
    // not outlive it.
    SetProcessFeedSocket(g_socket.get());
    m_ownsSocket = true;
    // After a failed Create, g_socket still holds the object, so callers must test IsConnected and
    // not just for null.
    if (!g_socket->Create()) {
        g_socket->ShowError(kSocketErrorText);
        m_link.SetAbsent();
        return;
    }
    // The window shows before the link is tried.
    QTimer::singleShot(0, this, &MainPopUp::StartConnect);
}

void MainPopUp::StartConnect()
{
    // The timer fires later, when the socket may be gone or the window closing. The state is set
    // before the attempt so that its result has the last word.
    if (g_socket && !m_closing) {
        m_link.SetConnecting();
        g_socket->StartConnect(Corewell::GetLevel1Port(), m_wnd.hwnd());
    }
}

LResult MainPopUp::WindowProc(MsgId msg, WParam wParam, LParam lParam)
{
    // lParam is text only for the two messages that pass line on; for a connect result it is an
    // error number and must not be dereferenced.
    const char* line = reinterpret_cast<const char*>(lParam);
    switch (msg) {
    case WM_FEED_CONNECT_RESULT: OnConnectResult(wParam == 1, int(lParam)); return 0;
    case WM_FEED_QUOTE_LINE: OnQuoteLine(line); return 0;
    case WM_FEED_CHECKED_SYMBOLS: OnInvalidSymbols(line); return 0;
    case WM_FEED_LINK_STATUS: OnLinkLost(); return 0;
    case WM_FEED_QUIET: m_link.SetQuiet(int(wParam)); return 0; // the link stays
    default: return 0;
    }
}

void MainPopUp::OnConnectResult(bool connected, int error)
{
    if (m_closing)
        return;
    if (!connected) {
        // If the limit were 3 and the count began at 0, three failures would ask for a retry,
        // showing 1, 2 and 3, and the fourth would give up.
        if (m_attempts >= kConnectAttempts) {
            m_link.SetAbsent();
            messageBox(this, kCannotConnectText.arg(error), kCaption, MB_OK | MB_ICONSTOP);
            return;
        }
        ++m_attempts;
        if (messageBox(this, kRetryText.arg(m_attempts), kCaption, MB_YESNO | MB_ICONSTOP) == IDYES)
            StartConnect();
        else
            m_link.SetAbsent();
        return;
    }
    // A connected result is no proof of a link, since a further window posts one to itself
    // unchecked; the socket is asked.
    if (g_socket && g_socket->IsConnected())
        m_link.SetLive();
    SendFeedRequest(kClientNameRequest, &m_wnd, WM_FEED_CLIENT_NAME_REPLY);
    if (!Corewell::IsSuiteRunning(1)) {
        messageBox(this, kLoginText, kLoginCaption, MB_OK | MB_ICONSTOP);
        return;
    }
    RequestQuotes();
}

void MainPopUp::OnLinkLost()
{
    if (m_closing)
        return;
    qCWarning(lcPortfolio) << "the feed link ended; prices stop";
    m_link.SetLost();
}

void MainPopUp::ShowLinkState()
{
    const bool stale = m_link.IsStale();
    m_linkStatus->setText(m_link.StatusText());
    m_linkStatus->setVisible(stale);
    FeedLinkState::MarkStale(m_summary, stale);
}

// Returns false without a connected socket, true when there is nothing to watch, and otherwise
// what SendFeedRequest reports.
bool MainPopUp::RequestQuotes()
{
    CBrxSock* socket = ProcessFeedSocket();
    if (!socket || !socket->IsConnected())
        return false;
    for (const auto& p : m_portfolios) {
        if (!p->m_open)
            continue;
        for (auto& i : p->m_investments)
            if (i->m_active) {
                m_symbols.AddInvestment(i.get());
                i->m_quoted = true;
            }
    }
    const QString text = m_symbols.BuildWatchText();
    if (text.isEmpty())
        return true;
    return SendFeedRequest(text.toStdString(), &m_wnd, WM_FEED_QUOTE_LINE);
}

void MainPopUp::ValidateSymbols()
{
    CBrxSock* socket = ProcessFeedSocket();
    if (!socket || !socket->IsConnected())
        return;
    const QString text = m_symbols.BuildWatchText();
    if (text.isEmpty() || !SendFeedRequest(text.toStdString(), &m_wnd, WM_FEED_CHECKED_SYMBOLS))
        return;
    // What was asked for counts as quoted, so the next filling of the lists
    // does not ask (and draw the feed's refusal box) again.
    for (const auto& p : m_portfolios)
        for (auto& i : p->m_investments)
            if (i->m_active && i->m_filed)
                i->m_quoted = true;
}

void MainPopUp::OnQuoteLine(const char* line)
{
    // Set before the checks, so even an empty or refused line counts as received.
    m_quoteReceived = true;
    if (!line || m_closing)
        return;
    const int rows = m_summary->RowCount();
    if (rows == 0 || (rows == 2 && m_summary->FindRow(kTotalsRow) >= 0))
        return;
    QString symbol, price;
    if (!ParseQuoteLine(line, symbol, price))
        return;
    // A last price that is no price leaves the one shown.
    if (!IsMarketPrice(price)) {
        qCInfo(lcPortfolio) << "a last price no market gives was refused:" << line;
        return;
    }
    // Stored before the rows are searched, so a symbol that no row shows still keeps its price.
    m_symbols.SetCurrentPrice(symbol, price);
    m_lastPrices.insert(symbol, price);
    if (!m_current)
        return;
    for (int row = 0; row < m_summary->RowCount(); ++row) {
        // Row data is either a marker or an investment's address held as an integer, so markers
        // must be skipped before the cast.
        const quint64 data = m_summary->RowData(row);
        if (IsMarkerRow(data))
            continue;
        auto* investment = reinterpret_cast<CInvestment*>(quintptr(data));
        if (investment->m_symbol != symbol)
            continue;
        investment->UpdateMarketValue();
        UpdatePriceColumns(row, m_current, investment);
        const int totals = m_summary->FindRow(kTotalsRow);
        if (totals >= 0) {
            // The totals must be recalculated before their row is redrawn.
            m_current->RecalcMarketTotals();
            UpdatePriceColumns(totals, m_current, nullptr);
        }
        break;
    }
}

void MainPopUp::OnInvalidSymbols(const char* line)
{
    if (!line || m_closing)
        return;
    const QString text = CheckedSymbolsText(line);
    if (!text.isEmpty())
        messageBox(this, text, kCaption, MB_OK | MB_ICONSTOP);
}

} // namespace halv::portfolio
