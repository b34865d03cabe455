/*
 * Serves a line protocol on a loopback port that reports the feed's service state and switches it.
 * Each accepted socket becomes a LineConnection kept in clients_, and its callbacks lead lines
 * into handleLine and take it off the list when it closes. All status text comes from statusLine,
 * built afresh from the service and its engine, whether for a greeting, an answer or a broadcast
 * to the whole list.
 */
#include "nyrolink/adminserver.h"

#include "nyrolink/descriptorroom.h"
#include "nyrolink/feedservice.h"
#include "nyrolink/lineconnection.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

namespace nyro {

AdminServer::AdminServer(FeedService& service, QObject* parent)
    : QObject(parent), service_(service), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &AdminServer::onNewConnection);
    DescriptorRoom::keepAccepting(server_, "admin");
}

bool AdminServer::listen(quint16 port, QString* error)
{
    // Binds the loopback address alone, so programs on other machines cannot connect.
    if (server_->listen(QHostAddress::LocalHost, port))
        return true;
    if (error)
        *error = server_->errorString();
    return false;
}

quint16 AdminServer::port() const { return server_->serverPort(); }

// With 3 clients and 120 watched symbols the tail reads ",Connected,3,120,nyrolink," when the
// options name neither product nor version. The comma before the line end is part of the format.
std::string AdminServer::statusLine() const
{
    // "S,STATUS,<date time>,Connected,<level-1 clients>,<watched symbols>,<product> <version>,"
    std::string s = "S,STATUS,";
    const SessionClock& c = service_.engine().clock();
    c.appendDateCompact(s);
    s += ' ';
    SessionClock::appendTime(s, c.timeOfDayUs(), false);
    s += service_.serviceConnected() ? ",Connected," : ",Not Connected,";
    s += std::to_string(service_.level1ClientCount());
    s += ',';
    s += std::to_string(service_.engine().watchedCount());
    s += ',';
    const FeedOptions& o = service_.options();
    s += o.product.isEmpty() ? std::string("nyrolink") : o.product.toStdString();
    if (!o.version.isEmpty())
        s += ' ' + o.version.toStdString();
    s += ",\n";
    return s;
}

void AdminServer::broadcastStatus()
{
    const std::string line = statusLine();
    for (LineConnection* c : clients_) {
        c->send(line);
        c->flush();
    }
}

void AdminServer::onNewConnection()
{
    while (QTcpSocket* sock = server_->nextPendingConnection()) {
        auto* conn = new LineConnection(sock, 1 << 20, 4096, this);
        clients_.push_back(conn);
        conn->onLine = [this, conn](std::string_view line) { handleLine(conn, line); };
        conn->onOverlong = [conn] { conn->send("E,!LINE_TOO_LONG!,\n"); };
        // Taking conn off the list first keeps broadcastStatus from reaching a closed connection.
        // The deletion is deferred because this runs inside a callback that conn itself holds.
        conn->onClosed = [this, conn] {
            clients_.erase(std::remove(clients_.begin(), clients_.end(), conn), clients_.end());
            conn->deleteLater();
        };
        // A new client learns the state at once, without asking for it.
        conn->send(statusLine());
        conn->flush();
    }
}

void AdminServer::handleLine(LineConnection* conn, std::string_view line)
{
    // Trailing blanks go first because the commands below are compared whole: "S,CONNECT " would
    // otherwise be a syntax error.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    // Accepted without an answer, so that clients which name themselves get no error line.
    if (line.substr(0, 18) == "S,SET CLIENT NAME,")
        return;
    if (line == "S,CONNECT") {
        if (service_.serviceConnected())
            conn->send(statusLine()); // already up: just say so
        else
            service_.setServiceConnected(true);
        return;
    }
    // Mirrors S,CONNECT: a status line is sent from here when nothing changes, while a real change
    // goes to the service and this method itself sends nothing.
    if (line == "S,DISCONNECT") {
        if (!service_.serviceConnected())
            conn->send(statusLine());
        else
            service_.setServiceConnected(false);
        return;
    }
    if (line == "S,REQUEST STATUS") {
        conn->send(statusLine());
        return;
    }
    // The X commands work under a manual clock. Without one, or when the service refuses the
    // arguments, control falls through to the syntax error at the end.
    if (line.substr(0, 7) == "X,STEP," && service_.manualClock()) {
        std::string reply;
        if (service_.runSteps(line.substr(7), &reply)) {
            conn->send(reply);
            return;
        }
    }
    if (line.substr(0, 7) == "X,NEWS," && service_.manualClock()) {
        std::string reply;
        if (service_.publishNews(line.substr(7), &reply)) {
            conn->send(reply);
            return;
        }
    }
    conn->send("E,!SYNTAX_ERROR!,\n");
}

} // namespace nyro
