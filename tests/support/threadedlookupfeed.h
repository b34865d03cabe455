#pragma once

// A stand-in for the feed client's lookup port on a thread of its own, for
// callers that block the test's thread while they wait for the answer (the
// lookup tables fetched by a dialog's constructor). Each connection's first
// line (without its line end) is recorded and answered with answer(line),
// then the connection is closed.

#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ThreadedLookupFeed {
public:
    using Answer = std::function<std::string(const std::string& line)>;

    explicit ThreadedLookupFeed(Answer answer) : m_answer(std::move(answer))
    {
        std::promise<quint16> listening;
        auto port = listening.get_future();
        m_thread = std::thread([this, &listening] { run(listening); });
        m_port = port.get();
    }
    ~ThreadedLookupFeed()
    {
        m_stop = true;
        m_thread.join();
    }

    quint16 port() const { return m_port; }
    std::vector<std::string> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void run(std::promise<quint16>& listening)
    {
        QTcpServer server;
        listening.set_value(server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0);
        while (!m_stop) {
            if (!server.waitForNewConnection(20))
                continue;
            QTcpSocket* socket = server.nextPendingConnection();
            QByteArray in;
            while (!in.contains('\n') && socket->waitForReadyRead(2000))
                in += socket->readAll();
            std::string line = in.left(in.indexOf('\n')).toStdString();
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(line);
            }
            const std::string reply = m_answer(line);
            socket->write(reply.data(), qint64(reply.size()));
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(2000)) {
            }
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(1000);
            delete socket;
        }
    }

    Answer m_answer;
    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};
