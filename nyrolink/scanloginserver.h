#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QTcpServer;

namespace nyro {

// The service's scan login server, on entry 9 of the "S,IP" server list.
// On connect it sends one line, the scan server's address and port
// (ScanLoginAddress), and reads nothing; the client closes the link.
class ScanLoginServer : public QObject {
    Q_OBJECT
public:
    // scanPort: the port of the scan server, asked at each connect;
    // feedPort: the level-1 port of the feed it belongs to (its mark).
    ScanLoginServer(std::function<quint16()> scanPort, std::function<quint16()> feedPort,
                    QObject* parent = nullptr);

    bool listen(quint16 port, QString* error);
    quint16 port() const;
    // The line a client gets, with its line end.
    std::string replyLine() const;

private:
    void onNewConnection();

    std::function<quint16()> scanPort_;
    std::function<quint16()> feedPort_;
    QTcpServer* server_;
};

} // namespace nyro
