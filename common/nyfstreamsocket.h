#pragma once

// Asynchronous TCP client socket under every line-oriented link to the local
// feed client. Received bytes are cut into lines in one fixed buffer (the
// feed's line cutter): CR and LF end lines, empty lines are dropped, an
// unfinished line waits for the next receive, and a line too long for the
// buffer is dropped to its end. Each line goes to the virtual OnMessage.
//
// Used only on the thread that calls Create; that thread must run an event
// loop. Connect completes later in OnConnect; a lost link, and Close, are
// reported in OnClose. Errors are the platform's socket error numbers
// (platform/socketerrors.h).

#include "common/socketstatistics.h"
#include "feedwire/linecutter.h"

#include <QAbstractSocket>
#include <memory>

class QObject;
class QTcpSocket;

class CNYFStreamSocket {
public:
    static constexpr int kBufferCapacity = 4096;
    static constexpr int kSocketError = -1;

    // capacity: bytes of the receive buffer, the longest line kept plus one;
    // a longer line is skipped up to its line end.
    explicit CNYFStreamSocket(int capacity = kBufferCapacity);
    virtual ~CNYFStreamSocket();
    CNYFStreamSocket(const CNYFStreamSocket&) = delete;
    CNYFStreamSocket& operator=(const CNYFStreamSocket&) = delete;

    // Makes the socket on the calling thread. Connect does it when needed.
    bool Create();
    // Shuts sending (how 1), receiving (0) or both (2) down; pending sends
    // go out first.
    bool ShutDown(int how = 2);
    bool IsConnected() const;
    int GetLastError() const { return m_lastError; }
    int GetLastReceiveCount() const { return m_lastReceiveCount; }
    int GetBufferCapacity() const { return m_lines.Capacity(); }
    // Lines skipped because they did not fit the buffer.
    long GetOverlongLines() const { return static_cast<long>(m_lines.OverlongLines()); }
    CSocketStatistics& GetStatistics() { return *m_statistics; }
    const CSocketStatistics& GetStatistics() const { return *m_statistics; }

    // One complete line, without its line end; valid only during the call.
    virtual void OnMessage(const char* line);
    // Starts connecting; normally false with kWsaEWouldBlock, the outcome
    // follows in OnConnect. kWsaEIsConn when connected, kWsaEAlready while
    // a connect is under way.
    virtual bool Connect(const char* host, unsigned int port);
    // Cuts the count new bytes after the kept ones into lines.
    virtual void ProcessReceivedData(int count);

    // Reports OnClose(0), as a lost link would be.
    virtual void Close();
    // Bytes received or sent, or kSocketError with the error in GetLastError.
    // Receive gives 0 once the peer has closed and nothing is left. Flags are
    // accepted for the callers' sake and not used.
    virtual int Receive(void* buffer, int length, int flags = 0);
    virtual int Send(const void* buffer, int length, int flags = 0);
    virtual void OnReceive(int error);
    virtual void OnConnect(int error);
    virtual void OnClose(int error);

protected:
    int m_lastReceiveCount = 0;
    int m_lastError = 0;
    std::unique_ptr<CSocketStatistics> m_statistics;
    halv::LineCutter m_lines; // the receive buffer and its unfinished line

private:
    void attach();
    void detach();
    void onReadyRead();
    void onDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void deliverConnect(int error);
    void deliverPendingConnect();

    QObject* m_guard = nullptr;     // context of the socket's signals; one per link
    QTcpSocket* m_socket = nullptr;
    bool m_connectPending = false;  // a connect outcome not yet reported
    int m_pendingConnectError = 0;
    bool m_connectReported = false; // OnConnect(0) ran for this link
    int m_closeError = 0;
    bool m_shutdownPending = false; // shut sending down once the last bytes are out
    unsigned m_closeGeneration = 0; // counts Close calls, to notice one made in OnMessage
};
