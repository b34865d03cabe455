/*
 * Serves scan clients on a local port: a client logs in with its first line, then sends a request
 * and gets ranked symbols back. The request is kept, answered at once and answered again at each
 * onSecond, until the client sends "x", sends another request or leaves. The server owns the
 * Client records, while the callbacks on each connection hold plain pointers to them. A record
 * must therefore outlast its connection's last callback, which the destructor and remove see to.
 */
#include "nyrolink/scanserver.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/level1server.h"
#include "nyrolink/lineconnection.h"
#include "nyrolink/nyrolinklog.h"
#include "nyrolink/scanranker.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

namespace nyro {

namespace {
constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxQueue = 1 << 20;
} // namespace

ScanServer::ScanServer(FeedService& service, QObject* parent)
    : QObject(parent), service_(service), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &ScanServer::onNewConnection);
}

ScanServer::~ScanServer()
{
    // The connections are children of this object and go only after clients_ has been destroyed;
    // without this, a close at that point would reach a client that no longer exists.
    for (auto& c : clients_)
        c->connection->onClosed = nullptr;
}

bool ScanServer::listen(QString* error)
{
    // Port 0 lets the system choose a free port, so port() has the real number only once this has
    // succeeded.
    if (server_->listen(QHostAddress::LocalHost, 0))
        return true;
    if (error)
        *error = server_->errorString();
    return false;
}

quint16 ScanServer::port() const { return server_->serverPort(); }

bool ScanServer::acceptsLogin(std::string_view line) const
{
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t comma = line.find(',');
        parts.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        line.remove_prefix(comma + 1);
    }
    // The login needs exactly five parts, of which the first and fourth are not looked at. A
    // trailing comma counts as one more, empty part.
    return parts.size() == 5 && parts[1] == Level1Server::kServiceType
        && parts[2] == service_.options().account.toStdString() && !parts[4].empty() && parts[4].front() == 'E';
}

std::string ScanServer::resultLine(const ScanRequest& request)
{
    std::string line;
    for (int index : ScanRanker::rank(service_.engine(), service_.history(), request)) {
        if (!line.empty())
            line += ',';
        line += service_.engine().universe().at(index).symbol;
    }
    line += '\n';
    return line;
}

void ScanServer::onNewConnection()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        auto client = std::make_unique<Client>();
        // The raw pointer stays good as clients_ grows, since the vector moves the unique_ptr and
        // not the Client.
        Client* c = client.get();
        c->connection = new LineConnection(socket, kMaxQueue, kMaxLine, this);
        clients_.push_back(std::move(client));
        c->connection->onLine = [this, c](std::string_view line) { handleLine(c, line); };
        c->connection->onOverlong = [c] { c->connection->abort(); };
        c->connection->onClosed = [this, c] { remove(c); };
    }
}

void ScanServer::handleLine(Client* client, std::string_view line)
{
    // Lines that still come in after an abort are ignored.
    if (!client->connection->isOpen())
        return;
    if (!client->loggedIn) {
        if (!acceptsLogin(line)) {
            qCInfo(lcNyrolink, "scan server: a login of another account was refused");
            client->connection->abort();
            return;
        }
        // A login gets no reply; the first thing a client receives is the answer to a request.
        client->loggedIn = true;
        return;
    }
    if (line == "x" || line == "x\r") {
        client->request.reset();
        return;
    }
    // Other lines are passed over and leave a running scan as it was.
    if (line.empty() || line.front() != 'w')
        return;
    // The old request is replaced before the new one is checked, so a "w" line that cannot be read
    // also ends the scan that was running.
    client->request = ScanRequest::parse(line);
    if (!client->request) {
        qCInfo(lcNyrolink, "scan server: a request it cannot read was dropped");
        return;
    }
    answer(client);
}

void ScanServer::answer(Client* client)
{
    // An empty ranking goes out as an empty line, which a client skips: the
    // answers keep their pace also when nothing qualifies.
    client->connection->send(resultLine(*client->request));
    client->connection->flush();
}

int ScanServer::activeScans() const
{
    return int(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return c->request.has_value(); }));
}

void ScanServer::onSecond()
{
    // Each client's ranking is worked out afresh, so its answer follows the quotes of the moment.
    for (auto& c : clients_)
        if (c->loggedIn && c->request && c->connection->isOpen())
            answer(c.get());
}

void ScanServer::remove(Client* client)
{
    auto it = std::find_if(clients_.begin(), clients_.end(), [client](const auto& p) { return p.get() == client; });
    if (it == clients_.end())
        return;
    // remove runs inside the connection's own onClosed, so the delete has to wait. It must also
    // come before the erase, which frees client and with it the pointer read here.
    client->connection->deleteLater();
    clients_.erase(it);
}

} // namespace nyro
