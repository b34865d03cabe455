#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <string_view>

class QTcpServer;

namespace nyro {

// The service's upgrade hosts and its version server, on 127.0.0.1.
//
// The upgrade hosts listen on the two fixed ports 60020 and 5020 (tests,
// whose machine may have those taken, name others in HKEY_CURRENT_USER
// "Software\Halv\HalvNyro\Upgrade" "FirstPort" and "SecondPort", where the
// main program reads them too). Each answers a connection with six lines,
// the sixth the version server's address in the service's scrambled form
// (UpgradeAddress), and closes.
//
// The version server listens on a port of the system's choosing and answers
// "v,halvnyro" with "halvnyro,<version>" and closes.
class UpgradeServer : public QObject {
    Q_OBJECT
public:
    UpgradeServer(const QString& suiteVersion, QObject* parent = nullptr);

    // The version server, and each upgrade port that is free. False with a
    // message when no upgrade port or no version server could listen; what
    // listens keeps serving.
    bool listen(QString* error);

    quint16 firstPort() const;
    quint16 secondPort() const;
    quint16 versionPort() const;
    // The sixth line the upgrade hosts send.
    std::string addressLine() const;
    // The reply of the version server to one request line.
    std::string versionReply(std::string_view request) const;

    // The ports the upgrade hosts use: the settings, or 60020 and 5020.
    static quint16 configuredPort(const QString& valueName, quint16 fallback);

private:
    void serveUpgrade(QTcpServer* server);
    void serveVersion();

    QString version_;
    QTcpServer* first_;
    QTcpServer* second_;
    QTcpServer* versionServer_;
};

} // namespace nyro
