#pragma once

// A stand-in for the feed client's lookup port, on the test's own thread:
// every connection's first line is recorded, then the scripted reply goes out
// in its chunks (a short pause between them, so they arrive as separate
// receives) and the connection is closed; or, hanging, nothing is answered.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class FakeLookupFeed : public QObject {
public:
    explicit FakeLookupFeed(QList<QByteArray> chunks = {}, bool hang = false)
        : m_chunks(std::move(chunks)), m_hang(hang)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &FakeLookupFeed::accept);
    }

    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    quint16 port() const { return m_server.serverPort(); }
    void setReply(QList<QByteArray> chunks) { m_chunks = std::move(chunks); }

    const QList<QByteArray>& requests() const { return m_requests; }
    int connections() const { return m_connections; }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                if (socket->property("answered").toBool()) {
                    socket->readAll();
                    return;
                }
                QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
                const qsizetype lf = pending.indexOf('\n');
                if (lf < 0) {
                    socket->setProperty("pending", pending);
                    return;
                }
                socket->setProperty("answered", true);
                m_requests << pending.left(lf + 1);
                if (!m_hang)
                    sendFrom(socket, 0);
            });
        }
    }

    void sendFrom(QTcpSocket* socket, int index)
    {
        if (index >= m_chunks.size()) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(m_chunks[index]);
        socket->flush();
        QTimer::singleShot(30, socket, [this, socket, index] { sendFrom(socket, index + 1); });
    }

    QTcpServer m_server;
    QList<QByteArray> m_chunks;
    bool m_hang = false;
    QList<QByteArray> m_requests;
    int m_connections = 0;
};
