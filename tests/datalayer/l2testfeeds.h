#pragma once

// A scripted feed for the level-2 client tests. It serves on its own thread,
// because CL2DataStore::Connect blocks the test thread while it waits for the
// first C or O line.

#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <future>
#include <string>

// A scripted level-2 peer: greets each client with a line, records what the
// client sends (raw bytes), and writes what the test asks it to.
class FakeL2Feed : public QThread {
public:
    // The greeting goes out greetAfterMs after accepting (0: at once).
    explicit FakeL2Feed(quint16 port, std::string greeting = "O\n", int greetAfterMs = 0)
        : port_(port), greeting_(std::move(greeting)), greetAfterMs_(greetAfterMs)
    {
    }
    ~FakeL2Feed() override
    {
        quit();
        wait();
    }
    bool startServing()
    {
        auto listening = listening_.get_future();
        start();
        return listening.get();
    }
    std::string received()
    {
        QMutexLocker lock(&mutex_);
        return received_;
    }
    int clients()
    {
        QMutexLocker lock(&mutex_);
        return clients_;
    }
    void write(const std::string& text)
    {
        QMetaObject::invokeMethod(ctx_, [this, text] {
            if (socket_)
                socket_->write(text.data(), qint64(text.size()));
        });
    }
    void dropClient()
    {
        QMetaObject::invokeMethod(ctx_, [this] {
            if (socket_)
                socket_->abort();
        });
    }

protected:
    void run() override
    {
        QObject ctx;
        QTcpServer server;
        ctx_ = &ctx;
        const bool listening = server.listen(QHostAddress::LocalHost, port_);
        QObject::connect(&server, &QTcpServer::newConnection, &ctx, [&] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                socket_ = s;
                {
                    QMutexLocker lock(&mutex_);
                    ++clients_;
                }
                QObject::connect(s, &QTcpSocket::readyRead, &ctx, [this, s] {
                    const QByteArray b = s->readAll();
                    QMutexLocker lock(&mutex_);
                    received_.append(b.constData(), size_t(b.size()));
                });
                if (!greeting_.empty())
                    QTimer::singleShot(greetAfterMs_, s, [this, s] { s->write(greeting_.data(), qint64(greeting_.size())); });
            }
        });
        listening_.set_value(listening);
        if (listening)
            exec();
        socket_ = nullptr;
    }

private:
    quint16 port_;
    std::string greeting_;
    int greetAfterMs_;
    QMutex mutex_;
    std::string received_;
    int clients_ = 0;
    std::promise<bool> listening_;
    QObject* ctx_ = nullptr;
    QTcpSocket* socket_ = nullptr;
};
