#pragma once

#include "scanner/doc/halvsocket.h"

#include <QString>

namespace halv::scan {

// The link to the local feed client: answers its key prompt with the
// client name, takes the account line and the server list, tells the
// document when the key is acknowledged, passes quote and fundamental lines
// on, and watches the result symbols.
class CLevel1Socket : public CHalvSocket {
    Q_OBJECT
public:
    explicit CLevel1Socket(CMarketScanDoc* doc, QObject* parent = nullptr);

    int ProcessLine(std::string_view line) override;
    void OnSystemLine(std::string_view text);
    bool Watch(const QString& symbol);
    bool Unwatch(const QString& symbol);
    QString GetServiceType() const { return m_serviceType; }
    QString GetAccountField() const { return m_accountField; }
    int LineCount() const { return m_lineCount; }
    void OnClose(int error) override;

    // The system lines, tested in this order, each by its whole literal.
    static constexpr std::string_view kKeyOk = "KEYOK";
    static constexpr std::string_view kKeyPrompt = "KEY,";
    static constexpr std::string_view kCustomerInfo = "CUST,";
    static constexpr std::string_view kServerConnected = "SERVER CONNECTED";
    static constexpr std::string_view kServerList = "IP,";

protected:
    void OnPeerClosed() override;

private:
    void CustomerInfo(std::string_view fields);

    QString m_serviceType;
    QString m_accountField;
    int m_lineCount = 0;
};

} // namespace halv::scan
