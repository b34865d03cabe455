#include "scanner/doc/scanserversocket.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/scanlines.h"

#include "platform/dialogs.h"

namespace halv::scan {

// No silence limit: a server may send only when the order changes, and the
// values it ranks come over the level-1 link, which has one.
CScanServerSocket::CScanServerSocket(CMarketScanDoc* doc, QObject* parent) : CHalvSocket(doc, parent) {}

bool CScanServerSocket::SendLogin(const QString& loginId, const QString& serviceType, const QString& account,
                                  const QString& clientVersion, const QString& fifthValue)
{
    if (!m_bConnected)
        return false;
    // A failure names the line, not the login it carries.
    if (!SendLine(ScanLines::Login(loginId, serviceType, account, clientVersion, fifthValue),
                  QStringLiteral("scan login"))) {
        m_bConnected = false;
        return false;
    }
    return true;
}

int CScanServerSocket::SendScanRequest(const QString& loginId, int rowCount, int exchangeMask, int direction,
                                       int fieldCode, const QString& criteria)
{
    if (m_bConnected) {
        SendLine(ScanLines::ScanRequest(loginId, rowCount, exchangeMask, direction, fieldCode, criteria),
                 QStringLiteral("scan request"));
    }
    return 0;
}

int CScanServerSocket::ProcessLine(std::string_view line)
{
    if (m_pDoc && !line.empty() && !m_pDoc->IsSuspended())
        m_pDoc->TakeScanResult(line);
    return 1;
}

void CScanServerSocket::OnLinesRead()
{
    // A burst of lists costs the feed only what changed over the batch.
    if (m_pDoc)
        m_pDoc->SendWatchChanges();
}

void CScanServerSocket::OnClose(int error)
{
    OnScanLinkClose(error);
}

} // namespace halv::scan
