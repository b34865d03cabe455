#include "scanner/doc/level1socket.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/doc/scanlog.h"
#include "scanner/engine/scanlines.h"
#include "scanner/engine/splitfields.h"

#include "datalayer/l1datasocket.h"
#include "feedwire/feedsymbol.h"
#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/socketerrors.h"

#include <QDateTime>

namespace halv::scan {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

CLevel1Socket::CLevel1Socket(CMarketScanDoc* doc, QObject* parent) : CHalvSocket(doc, parent)
{
    // A quiet feed is asked, never dropped: the scanner ends on a lost link
    // only. An unanswered question greys the grid; the next line brings it back.
    AskWhenQuiet([] { return std::string(kRequestStatsLine); }, [this](int seconds) {
        if (m_pDoc)
            m_pDoc->Level1LinkState().SetQuiet(seconds);
    });
}

int CLevel1Socket::ProcessLine(std::string_view line)
{
    if (!m_pDoc)
        return 1;
    if (line.empty() || m_pDoc->IsSuspended())
        return 1;
    ++m_lineCount;
    const char kind = line.front();
    if (kind == 'T')
        return 1;
    if (kind != 'S' && kind != 'Q' && kind != 'P' && kind != 'F')
        return 0;
    const std::string_view rest = line.size() > 2 ? line.substr(2) : std::string_view();
    if (kind == 'S') {
        OnSystemLine(rest);
        return 1;
    }
    const std::string_view symbol = rest.substr(0, rest.find(','));
    if (symbol.empty())
        return 1;
    if (kind == 'F')
        m_pDoc->OnFundamentalUpdate(symbol, rest);
    else
        m_pDoc->OnLevel1Update(symbol, rest);
    return 1;
}

void CLevel1Socket::OnSystemLine(std::string_view text)
{
    if (StartsWith(text, kKeyOk)) {
        m_pDoc->Level1LinkState().SetLive();
        m_pDoc->PostLevel1ConnectStatus();
    } else if (StartsWith(text, kKeyPrompt)) {
        SendLine(ScanLines::ClientNameAndKeyAnswer(CL1DataSocket::KeyAnswer()), QStringLiteral("S,KEY"));
    } else if (StartsWith(text, kCustomerInfo)) {
        CustomerInfo(text.substr(kCustomerInfo.size()));
    } else if (StartsWith(text, kServerConnected)) {
        m_pDoc->RewatchAll();
    } else if (StartsWith(text, kServerList)) {
        m_pDoc->ParseScanServerList(QString::fromLatin1(text.substr(kServerList.size())));
    }
}

void CLevel1Socket::CustomerInfo(std::string_view fields)
{
    QStringList parts;
    SplitFields(parts, 0, QString::fromLatin1(fields), QLatin1Char(','));
    m_serviceType = parts.value(0);
    m_accountField = parts.value(3);
}

bool CLevel1Socket::Watch(const QString& symbol)
{
    // A symbol from the scan server that could add a feed command is refused.
    if (!m_bConnected || !IsSafeFeedSymbol(symbol.toStdString()))
        return false;
    SendLine(ScanLines::Watch(symbol));
    return true;
}

bool CLevel1Socket::Unwatch(const QString& symbol)
{
    if (!m_bConnected || !IsSafeFeedSymbol(symbol.toStdString()))
        return false;
    SendLine(ScanLines::Unwatch(symbol));
    return true;
}

void CLevel1Socket::OnClose(int error)
{
    if (m_pDoc)
        m_pDoc->Level1LinkState().SetDown();
    if (error == kWsaEConnAborted) {
        // Ends without a box; the log keeps why.
        qCWarning(lcScanner, "the level-1 link was aborted (%d): the program ends", error);
        m_bConnected = false;
        ExitProgram(error);
        return;
    }
    CHalvSocket::OnClose(error);
}

void CLevel1Socket::OnPeerClosed()
{
    // The window says so at once; then the program ends, as on every other
    // failure of this link, instead of showing a grid that no longer moves.
    if (m_pDoc)
        m_pDoc->Level1LinkState().SetDown();
    qCInfo(lcScanner, "the feed client closed the level-1 link");
    Dialogs::messageBox(nullptr,
                        QStringLiteral("Remote socket closed at %1\n")
                            .arg(QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm"))),
                        QStringLiteral("Socket Error"), MB_OK | MB_SYSTEMMODAL);
    ExitProgram(0);
}

} // namespace halv::scan
