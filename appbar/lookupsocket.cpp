/*
 * Uses QTcpSocket in a blocking way, without an event loop. Connect makes the socket, Send and
 * ReceiveUntilClosed work on it, and both return false when there is none. Every wait takes its
 * limit from TimeToNextTick, which counts on one clock that the calls never restart.
 */
#include "appbar/lookupsocket.h"

#include <QTcpSocket>
#include <sys/socket.h>

// A step of 0 or less falls back to the default, which also keeps the modulo in TimeToNextTick
// from dividing by zero.
CLookupSocket::CLookupSocket(int stepMs) : m_stepMs(stepMs > 0 ? stepMs : kStepMs)
{
    m_clock.start();
}

CLookupSocket::~CLookupSocket() { Close(); }

int CLookupSocket::TimeToNextTick() const
{
    // With steps of 10000 and 23400 ms elapsed, 3400 ms of the step are used and 6600 remain. A
    // call late in a step gets only the short rest.
    const qint64 left = m_stepMs - m_clock.elapsed() % m_stepMs;
    return static_cast<int>(left < 1 ? 1 : left);
}

bool CLookupSocket::Connect(const QString& host, unsigned short port)
{
    Close();
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(host, port);
    return m_socket->waitForConnected(TimeToNextTick());
}

bool CLookupSocket::ReceiveUntilClosed(QByteArray* received, int maxBytes)
{
    received->clear();
    if (!m_socket)
        return false;
    while (received->size() < maxBytes) {
        // Buffered bytes are taken before the state is looked at, so data that arrived ahead of
        // the close is not lost.
        if (m_socket->bytesAvailable() > 0) {
            received->append(m_socket->read(maxBytes - received->size()));
            continue;
        }
        // UnknownSocketError is the value of a socket that has had no error, so it counts as an
        // orderly end here.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return m_socket->error() == QAbstractSocket::RemoteHostClosedError
                || m_socket->error() == QAbstractSocket::UnknownSocketError;
        if (!m_socket->waitForReadyRead(TimeToNextTick())) {
            if (m_socket->state() == QAbstractSocket::ConnectedState)
                return false; // the step ran out
            // A close by the peer during the wait is no failure; the next turn collects what is
            // left and then ends.
            if (m_socket->error() != QAbstractSocket::RemoteHostClosedError)
                return false;
        }
    }
    return true; // full: a receive of the remaining 0 bytes ends it
}

bool CLookupSocket::Send(const QByteArray& data)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    if (m_socket->write(data) != data.size())
        return false;
    // The write above only fills Qt's buffer; this loop hands the bytes to the system.
    while (m_socket->bytesToWrite() > 0)
        if (!m_socket->waitForBytesWritten(TimeToNextTick()))
            return false;
    return true;
}

void CLookupSocket::ShutDown()
{
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        ::shutdown(static_cast<int>(m_socket->socketDescriptor()), SHUT_RDWR);
}

void CLookupSocket::Close()
{
    // Unlike a graceful close, abort drops unsent data and returns at once.
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
}
