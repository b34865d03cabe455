/*
 * Turns the scan login server's line into the next connection step: a well-formed line is decoded
 * by the document, a malformed one ends the program.
 */
#include "scanner/doc/scanloginsocket.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/scanloginreply.h"

#include "platform/dialogs.h"

namespace halv::scan {

CScanLoginSocket::CScanLoginSocket(CMarketScanDoc* doc, QObject* parent) : CHalvSocket(doc, parent) {}

int CScanLoginSocket::ProcessLine(std::string_view line)
{
    if (!m_pDoc || line.empty() || m_pDoc->IsSuspended())
        return 0;
    if (!ScanLoginReply::IsWellFormed(line)) {
        Dialogs::afxMessageBox(
            QStringLiteral("Communications Error - Scan's login server message not in the expected format."));
        // Cleared before the exit starts, so the link no longer counts as connected while the
        // program ends.
        m_bConnected = false;
        ExitProgram(0);
        return 1;
    }
    m_pDoc->DecodeScanServerAddress(line);
    // Posted after the decoding, so the queued step finds the address already stored.
    m_pDoc->PostScansLoginConnectStatus();
    return 1;
}

void CScanLoginSocket::OnClose(int error)
{
    OnScanLinkClose(error);
}

} // namespace halv::scan
