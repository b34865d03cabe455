#pragma once

// The blocking socket of the upgrade check. A clock of fixed steps (10 s)
// starts with the socket; every blocking call gives up at the next step's
// end, so no call waits longer than one step and a slow peer cannot hold the
// monitor thread for ever.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <memory>

class QTcpSocket;

class CLookupSocket {
public:
    static constexpr int kStepMs = 10000;

    explicit CLookupSocket(int stepMs = kStepMs);
    ~CLookupSocket();
    CLookupSocket(const CLookupSocket&) = delete;
    CLookupSocket& operator=(const CLookupSocket&) = delete;

    // Makes a new socket (closing the old one) and connects.
    bool Connect(const QString& host, unsigned short port);
    // Receives until the peer closes, at most maxBytes in all; false when
    // the link failed or a step ran out first.
    bool ReceiveUntilClosed(QByteArray* received, int maxBytes);
    bool Send(const QByteArray& data);
    void ShutDown();
    void Close();

    // Milliseconds to the end of the current step.
    int TimeToNextTick() const;

private:
    std::unique_ptr<QTcpSocket> m_socket;
    QElapsedTimer m_clock;
    int m_stepMs;
};
