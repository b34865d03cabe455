#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <string_view>

class QTcpServer;
class QTcpSocket;

namespace nyro {

// The service's mail relay, on 127.0.0.1. Each connection is one request,
// read to its end: the first line is "<login>,<account>", the rest the mail
// (address, subject and body lines). An accepted request is filed without
// its first line, exactly as received, as "<mailbox>/mail-<n>.txt" when a
// mailbox is given; nothing is sent anywhere. The answer is "OK" or
// "E,!REFUSED!" (also for a mail that could not be filed whole, which is
// then not filed at all), then the relay closes. A request past kMaxBytes or
// kLimitMs is dropped unfiled.
class MailRelay : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 64 * 1024;
    static constexpr int kLimitMs = 10000;

    MailRelay(std::string credentials, QString mailbox, QObject* parent = nullptr);

    bool listen(quint16 port, QString* error);
    quint16 port() const;
    // The answer to one whole request; files it when accepted.
    std::string handle(std::string_view request);

    // One accepted connection, read to its end.
    void serve(qintptr fd);

private:
    bool file(std::string_view mail);

    std::string credentials_;
    QString mailbox_;
    QTcpServer* server_;
    int next_ = 1;
};

} // namespace nyro
