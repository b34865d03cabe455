/*
 * Accepts loopback connections, gathers each request until the client shuts its sending side, then
 * checks the first line and stores the rest as a numbered file. The server passes each raw
 * descriptor to serve, which reads it through a notifier and gives the complete bytes to handle;
 * handle chooses the answer and calls file when a mailbox is set. All of it runs in event loop
 * callbacks.
 */
#include "nyrolink/mailrelay.h"

#include "nyrolink/nyrolinklog.h"
#include "platform/checkedfile.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nyro {

// Hands each accepted descriptor to the relay.
class MailRelayServer : public QTcpServer {
public:
    explicit MailRelayServer(MailRelay* relay) : QTcpServer(relay), relay_(relay) {}

protected:
    // Overriding this means Qt makes no socket object for the connection, so the descriptor is the
    // relay's to close, which finish does in serve.
    void incomingConnection(qintptr fd) override
    {
        ::fcntl(int(fd), F_SETFL, ::fcntl(int(fd), F_GETFL) | O_NONBLOCK);
        relay_->serve(fd);
    }

private:
    MailRelay* relay_;
};

MailRelay::MailRelay(std::string credentials, QString mailbox, QObject* parent)
    : QObject(parent), credentials_(std::move(credentials)), mailbox_(std::move(mailbox)),
      server_(new MailRelayServer(this))
{
}

bool MailRelay::listen(quint16 port, QString* error)
{
    if (server_->listen(QHostAddress::LocalHost, port))
        return true;
    if (error)
        *error = server_->errorString();
    return false;
}

quint16 MailRelay::port() const { return server_->serverPort(); }

std::string MailRelay::handle(std::string_view request)
{
    const size_t lf = request.find('\n');
    std::string_view first = request.substr(0, lf);
    // Lines ending in CRLF and in a bare LF both match the credentials.
    if (!first.empty() && first.back() == '\r')
        first.remove_suffix(1);
    // Without a newline the first line is not complete, so the request is refused even if its text
    // matches.
    if (lf == std::string_view::npos || first != credentials_)
        return "E,!REFUSED!\r\n";
    if (!mailbox_.isEmpty() && !file(request.substr(lf + 1)))
        return "E,!REFUSED!\r\n";
    return "OK\r\n";
}

bool MailRelay::file(std::string_view mail)
{
    QDir dir(mailbox_);
    if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
        qCWarning(lcNyrolink, "mail not filed: the mailbox %s cannot be made", qUtf8Printable(mailbox_));
        return false;
    }
    // The counter starts at 1 in each run, so this passes mails left by earlier ones: with mail-1
    // and mail-2 present it stops at 3. The write below uses Replace mode, so a taken number must
    // be skipped first.
    while (dir.exists(QStringLiteral("mail-%1.txt").arg(next_)))
        ++next_;
    const QString name = dir.filePath(QStringLiteral("mail-%1.txt").arg(next_));
    // Readers of the mailbox only ever see whole mails: a mail the disk
    // cannot take whole is not filed, and its sender is told so.
    QString why;
    if (!halv::CheckedFile::WriteWhole(name, halv::CheckedFile::Mode::Replace,
                                       QByteArray(mail.data(), qsizetype(mail.size())), &why)) {
        qCWarning(lcNyrolink, "mail not filed as %s: %s", qUtf8Printable(name), qUtf8Printable(why));
        return false;
    }
    // Only a filed mail uses up its number; after a failed write the next mail tries the same one.
    ++next_;
    return true;
}

void MailRelay::serve(qintptr fd)
{
    // A plain descriptor, not a QTcpSocket: the request ends where the client
    // shuts its sending side, and the answer still has to reach it then.
    auto* request = new QByteArray;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    auto* limit = new QTimer(notifier);
    limit->setSingleShot(true);
    // Each connection must end here exactly once, since this frees the buffer and closes the
    // descriptor. The timer and notifier are stopped first so neither fires again, and the
    // notifier is deleted later because this runs inside a slot of it or of its child timer.
    auto finish = [notifier, limit, request, fd](const std::string& answer) {
        limit->stop();
        notifier->setEnabled(false);
        if (!answer.empty())
            (void)::send(int(fd), answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(int(fd));
        delete request;
        notifier->deleteLater();
    };
    connect(limit, &QTimer::timeout, notifier, [finish] { finish({}); });
    connect(notifier, &QSocketNotifier::activated, this, [this, fd, request, finish] {
        char buf[4096];
        const ssize_t n = ::recv(int(fd), buf, sizeof buf, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n > 0) {
            request->append(buf, n);
            // Exactly 65536 bytes are still kept; one more drops the request.
            if (request->size() > kMaxBytes)
                finish({}); // unfiled
            return;
        }
        if (n < 0) {
            finish({});
            return;
        }
        finish(handle(std::string_view(request->constData(), size_t(request->size()))));
    });
    // Arriving data does not restart the timer, so the limit covers the whole request and not the
    // gaps between reads.
    limit->start(kLimitMs);
}

} // namespace nyro
