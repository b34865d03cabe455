#pragma once

// Feeds for the level-2 client tests. Each serves on its own thread, because
// CL2DataStore::Connect blocks the test thread while it waits for the first
// C or O line.

#include "nyrolink/feedoptions.h"
#include "nyrolink/feedservice.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Until a feed thread has tried to listen: 1 listening, 2 failed.
inline bool waitListening(const std::atomic<int>& state)
{
    const QDeadlineTimer limit(10000);
    while (state == 0 && !limit.hasExpired())
        QThread::yieldCurrentThread();
    return state == 1;
}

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
        start();
        return waitListening(state_);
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
        state_ = listening ? 1 : 2;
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
    std::atomic<int> state_{0};
    QObject* ctx_ = nullptr;
    QTcpSocket* socket_ = nullptr;
};

// nyrolink's servers, with a manual clock, on a thread of their own.
class NyrolinkThread : public QThread {
public:
    explicit NyrolinkThread(const nyro::FeedOptions& options) : options_(options) {}
    ~NyrolinkThread() override { stopServing(); }
    bool startServing()
    {
        start();
        return waitListening(state_);
    }
    void stopServing()
    {
        quit();
        wait();
    }
    // Runs f on the feed's thread and waits for it.
    void call(const std::function<void(nyro::FeedService&)>& f)
    {
        QMetaObject::invokeMethod(ctx_, [&] { f(*service_); }, Qt::BlockingQueuedConnection);
    }

protected:
    void run() override
    {
        QObject ctx;
        nyro::FeedService service(options_);
        ctx_ = &ctx;
        service_ = &service;
        const bool ok = service.start() == nyro::FeedService::StartResult::Ok;
        state_ = ok ? 1 : 2;
        if (ok)
            exec();
        service_ = nullptr;
    }

private:
    nyro::FeedOptions options_;
    std::atomic<int> state_{0};
    QObject* ctx_ = nullptr;
    nyro::FeedService* service_ = nullptr;
};
