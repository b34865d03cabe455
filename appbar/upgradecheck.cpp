/*
 * Finds the service's current version in two conversations over one socket. The first upgrade host
 * that accepts a connection sends a reply naming the version server; the socket is then closed and
 * connected to that server, which is asked for the version. CUpgradeHosts supplies the order of
 * the tries and CUpgradeReply reads both replies.
 */
#include "appbar/upgradecheck.h"

#include "appbar/lookupsocket.h"
#include "appbar/upgradehosts.h"
#include "appbar/upgradereply.h"
#include "feedwire/suiteconstants.h"

namespace halv {

namespace {
constexpr int kReplyLimit = 2047; // a 2048-byte buffer with its NUL
const QByteArray kVersionRequestLine = QByteArray(kVersionRequest) + "\r\n";
} // namespace

std::optional<QString> CUpgradeCheck::ServiceVersion(CLookupSocket& socket)
{
    bool connected = false;
    // Only a failed connection moves on to the next pair. Once a host has accepted, an unusable
    // reply ends the check instead of trying the others.
    for (const auto& [host, port] : CUpgradeHosts::Read().Attempts())
        if ((connected = socket.Connect(host, port)))
            break;
    QByteArray reply;
    if (!connected || !socket.ReceiveUntilClosed(&reply, kReplyLimit))
        return std::nullopt;
    // The same socket object makes the second connection, so the first has to be ended before
    // Connect is called again.
    socket.ShutDown();
    socket.Close();
    const auto server = CUpgradeReply::VersionServer(reply);
    if (!server || !socket.Connect(server->host, server->port))
        return std::nullopt;
    std::optional<QString> version;
    // A reply in which no version is found gives an empty string, whereas a failed send or receive
    // leaves nullopt.
    if (socket.Send(kVersionRequestLine) && socket.ReceiveUntilClosed(&reply, kReplyLimit))
        version = CUpgradeReply::Version(reply);
    socket.ShutDown();
    socket.Close();
    return version;
}

} // namespace halv
