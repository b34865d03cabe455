#pragma once

// A level-1 peer on a thread of its own, for a store that blocks the test's
// thread while it waits for the key. Either it plays the feed itself (the key
// prompt, "S,KEYOK" on a key answer, lines the test queues) or, given an
// upstream port, it relays both ways to a real feed (any of its ports: in
// front of the lookup port it can hold a history reply back). Either way it
// records every byte the client sends, so tests can check exact lines.

#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

class L1Relay {
public:
    // upstreamPort 0: play the feed, with "S,KEYOK" after a key answer
    // when answerKey is set.
    explicit L1Relay(quint16 upstreamPort = 0, bool answerKey = true)
        : m_upstreamPort(upstreamPort), m_answerKey(answerKey)
    {
        std::promise<quint16> listening;
        auto port = listening.get_future();
        m_thread = std::thread([this, &listening] { run(listening); });
        m_port = port.get();
    }
    ~L1Relay()
    {
        m_stop = true;
        m_thread.join();
    }

    quint16 port() const { return m_port; }
    int connections() const { return m_connections.load(); }
    bool clientConnected() const { return m_clientConnected.load(); }
    // Every byte the clients sent, in order.
    std::string clientBytes() const
    {
        std::lock_guard lock(m_mutex);
        return m_fromClient;
    }
    // The complete lines the clients sent, line ends kept.
    std::vector<std::string> clientLines() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t i = 0; i < m_fromClient.size(); ++i)
            if (m_fromClient[i] == '\n') {
                lines.push_back(m_fromClient.substr(start, i + 1 - start));
                start = i + 1;
            }
        return lines;
    }
    void clearClientBytes()
    {
        std::lock_guard lock(m_mutex);
        m_fromClient.clear();
        m_keyScan = 0;
    }
    // Written to the current client by the relay's thread.
    void sendToClient(const std::string& bytes)
    {
        std::lock_guard lock(m_mutex);
        m_toClient += bytes;
    }
    // Closes the current client's connection.
    void dropClient() { m_drop = true; }
    // While held, the upstream feed's time lines ("T,") are kept back from
    // the client, so a test sees the client before the feed told it the time
    // however late the client got its other lines; let go, they follow.
    void holdTimeLines(bool hold)
    {
        holdLines(hold ? LineTest([](std::string_view line) { return line.substr(0, 2) == "T,"; }) : LineTest());
    }
    // While set, the upstream lines it picks (a whole line, its end kept) are
    // kept back from the client; cleared, they follow in their order.
    using LineTest = std::function<bool(std::string_view line)>;
    void holdLines(LineTest which)
    {
        std::lock_guard lock(m_mutex);
        m_hold = std::move(which);
    }
    // The lines kept back so far follow now; the lines picked from here on
    // are kept back still.
    void letHeldGo()
    {
        std::lock_guard lock(m_mutex);
        m_letGo = true;
    }
    // While set, the client's lines it picks (a whole line, its end kept)
    // are kept back from the upstream feed (a watch the feed then sees late);
    // cleared, they follow in their order. With an upstream port only.
    void holdClientLines(LineTest which)
    {
        std::lock_guard lock(m_mutex);
        m_holdClient = std::move(which);
    }
    // The client's lines kept back so far.
    std::string heldClientLines() const
    {
        std::lock_guard lock(m_mutex);
        return m_clientHeld;
    }
    // The lines kept back so far.
    std::string heldLines() const
    {
        std::lock_guard lock(m_mutex);
        return m_held;
    }

private:
    void run(std::promise<quint16>& listening)
    {
        QTcpServer server;
        listening.set_value(server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0);
        QTcpSocket* client = nullptr;
        QTcpSocket* upstream = nullptr;
        while (!m_stop) {
            if (!client) {
                if (!server.waitForNewConnection(10))
                    continue;
                client = server.nextPendingConnection();
                ++m_connections;
                m_clientConnected = true;
                if (m_upstreamPort) {
                    upstream = new QTcpSocket;
                    upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
                    upstream->waitForConnected(5000);
                } else {
                    client->write("S,KEY,NYRO\n");
                }
            }
            client->waitForReadyRead(5);
            const QByteArray in = client->readAll();
            std::string out;
            {
                std::lock_guard lock(m_mutex);
                m_fromClient.append(in.constData(), size_t(in.size()));
                if (!m_upstreamPort && m_answerKey)
                    scanForKey(out);
                out += m_toClient;
                m_toClient.clear();
            }
            if (upstream) {
                std::string up;
                {
                    std::lock_guard lock(m_mutex);
                    passClient(std::string_view(in.constData(), size_t(in.size())), up);
                }
                if (!up.empty()) {
                    upstream->write(up.data(), qint64(up.size()));
                    upstream->flush();
                }
                upstream->waitForReadyRead(in.isEmpty() ? 5 : 1);
                const QByteArray back = upstream->readAll();
                std::lock_guard lock(m_mutex);
                passUpstream(std::string_view(back.constData(), size_t(back.size())), out);
            }
            if (!out.empty()) {
                client->write(out.data(), qint64(out.size()));
                client->flush();
            }
            const bool gone = client->state() != QAbstractSocket::ConnectedState
                || (upstream && upstream->state() != QAbstractSocket::ConnectedState);
            if (m_drop.exchange(false) || gone) {
                client->abort();
                delete client;
                client = nullptr;
                delete upstream;
                upstream = nullptr;
                m_clientConnected = false;
            }
        }
        delete client;
        delete upstream;
    }

    // Under the lock: upstream bytes for the client, time lines kept back
    // while held (whole lines only: a line cut between reads waits).
    void passUpstream(std::string_view back, std::string& out)
    {
        if (std::exchange(m_letGo, false)) {
            out += m_held;
            m_held.clear();
        }
        if (!m_hold) {
            out += m_held;
            out += m_partial;
            m_held.clear();
            m_partial.clear();
            out.append(back);
            return;
        }
        m_partial.append(back);
        size_t start = 0;
        for (size_t end; (end = m_partial.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string_view line(m_partial.data() + start, end + 1 - start);
            (m_hold(line) ? m_held : out).append(line);
        }
        m_partial.erase(0, start);
    }

    // Under the lock: client bytes for the upstream feed, its lines picked
    // kept back while held (whole lines only: a line cut between reads waits).
    void passClient(std::string_view in, std::string& up)
    {
        if (!m_holdClient) {
            up += m_clientHeld;
            up += m_clientPartial;
            m_clientHeld.clear();
            m_clientPartial.clear();
            up.append(in);
            return;
        }
        m_clientPartial.append(in);
        size_t start = 0;
        for (size_t end; (end = m_clientPartial.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string_view line(m_clientPartial.data() + start, end + 1 - start);
            (m_holdClient(line) ? m_clientHeld : up).append(line);
        }
        m_clientPartial.erase(0, start);
    }

    // Under the lock: answers each new key line with the acknowledgement.
    void scanForKey(std::string& out)
    {
        for (size_t end; (end = m_fromClient.find('\n', m_keyScan)) != std::string::npos; m_keyScan = end + 1)
            if (m_fromClient.compare(m_keyScan, 6, "S,KEY,") == 0)
                out += "S,KEYOK\n";
    }

    quint16 m_upstreamPort;
    bool m_answerKey;
    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_drop{false};
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_clientConnected{false};
    mutable std::mutex m_mutex;
    std::string m_fromClient;
    std::string m_toClient;
    size_t m_keyScan = 0;
    LineTest m_hold;
    std::string m_partial; // upstream bytes after the last whole line, while lines are looked at
    std::string m_held;    // lines kept back
    bool m_letGo = false;  // the lines kept back go with the next pass
    LineTest m_holdClient;
    std::string m_clientPartial; // client bytes after its last whole line, while lines are looked at
    std::string m_clientHeld;    // client lines kept back
};
