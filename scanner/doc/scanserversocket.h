#pragma once

#include "scanner/doc/halvsocket.h"

#include <QString>

namespace halv::scan {

// The link to the scan server: the login line, scan requests and the
// ranked result lines, which come as often as the server likes (on every
// change, or never again): its silence is no fault, and only the send
// guards hold the link.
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
};

} // namespace halv::scan
