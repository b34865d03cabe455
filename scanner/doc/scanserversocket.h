#pragma once

#include "scanner/doc/halvsocket.h"

#include <QString>

namespace halv::scan {

// The link to the scan server: the login line, scan requests and the
// ranked result lines. A server that answers a request again on a schedule
// (a second line with no request between) and then sends nothing for
// kReceiveIdleMs has hung: the link has failed.
class CScanServerSocket : public CHalvSocket {
    Q_OBJECT
public:
    explicit CScanServerSocket(CMarketScanDoc* doc, QObject* parent = nullptr);

    bool SendLogin(const QString& loginId, const QString& serviceType, const QString& account,
                   const QString& clientVersion, const QString& fifthValue);
    int SendScanRequest(const QString& loginId, int rowCount, int exchangeMask, int direction, int fieldCode,
                        const QString& criteria);
    int ProcessLine(std::string_view line) override;
    void OnClose(int error) override;

protected:
    void OnLinesRead() override;

private:
    int m_linesSinceRequest = 0; // result lines since the last request, at most 2 counted
};

} // namespace halv::scan
