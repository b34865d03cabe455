#pragma once

#include "nyrolink/marketengine.h"
#include "nyrolink/scanrequest.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTcpServer;

namespace nyro {

class FeedService;
class LineConnection;

// The service's scan server, on a loopback port of the system's choosing
// (the scan login server names it). A client's first line is its login,
// "<login>,<service type>,<account>,<client version>,E<value>"; only the
// service type and account that level-1's "S,CUST," issues are served, any
// other link is closed. Each request line ("w...", ScanRequest) is answered
// with the ranked symbols, best first, joined by commas (none: an empty
// line), and again every second, simulated or, while the clock stands, real,
// until the next request or the log-off line "x".
class ScanServer : public QObject, public EngineListener {
    Q_OBJECT
public:
    explicit ScanServer(FeedService& service, QObject* parent = nullptr);
    ~ScanServer() override;

    bool listen(QString* error);
    quint16 port() const;

    // Whether a login line carries what this feed issued.
    bool acceptsLogin(std::string_view line) const;
    // The answer to a request: the ranked symbols and the line end.
    std::string resultLine(const ScanRequest& request);
    // Clients with a scan being answered.
    int activeScans() const;

    void onUpdate(int) override {}
    void onHeadline(const Headline&) override {}
    void onSecond() override;

private:
    struct Client {
        LineConnection* connection = nullptr;
        bool loggedIn = false;
        std::optional<ScanRequest> request;
    };

    void onNewConnection();
    void handleLine(Client* client, std::string_view line);
    void answer(Client* client);
    void remove(Client* client);

    FeedService& service_;
    QTcpServer* server_;
    std::vector<std::unique_ptr<Client>> clients_;
};

} // namespace nyro
