#pragma once

#include <QObject>
#include <string>
#include <vector>

class QTcpServer;

namespace nyro {

class FeedService;
class LineConnection;

// The admin port: reports whether the feed is connected to the service
// (",Connected," / ",Not Connected,") and takes "S,CONNECT" / "S,DISCONNECT".
class AdminServer : public QObject {
    Q_OBJECT
public:
    AdminServer(FeedService& service, QObject* parent = nullptr);

    bool listen(quint16 port, QString* error);
    quint16 port() const;
    void broadcastStatus();
    std::string statusLine() const;

private:
    void onNewConnection();
    void handleLine(LineConnection* conn, std::string_view line);

    FeedService& service_;
    QTcpServer* server_;
    std::vector<LineConnection*> clients_;
};

} // namespace nyro
