#pragma once

// Stand-ins for the feed client and the scan servers that say what a test
// tells them to, for the failures nyrolink never shows.

#include "nyrolink/scanloginaddress.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstddef>
#include <string>

namespace scantest {

// A loopback server that sends its text to each client on connect and, when
// told, closes the link after the client's first line, or answers each
// "S,REQUEST STATS" with an "S,STATS," line as a feed does.
class FakeServer : public QObject {
public:
    explicit FakeServer(std::string greeting = {}, bool closeAfterFirstLine = false)
        : m_greeting(std::move(greeting)), m_closeAfterFirstLine(closeAfterFirstLine)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                if (!m_greeting.empty())
                    s->write(m_greeting.data(), qint64(m_greeting.size()));
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_received += s->readAll().toStdString();
                    if (m_closeAfterFirstLine && m_received.find('\n') != std::string::npos)
                        s->disconnectFromHost();
                    for (std::size_t at; m_answers && (at = m_received.find("S,REQUEST STATS", m_asked)) != std::string::npos;) {
                        m_asked = at + 1;
                        s->write("S,STATS,1,2,3,4,5,6,7,8,9,10,11,12,13,14\n");
                    }
                });
            }
        });
    }
    void setGreeting(std::string greeting) { m_greeting = std::move(greeting); }
    void setAnswers(bool answers) { m_answers = answers; }
    quint16 port() const { return m_server.serverPort(); }
    const std::string& received() const { return m_received; }

private:
    QTcpServer m_server;
    std::string m_greeting;
    bool m_closeAfterFirstLine;
    bool m_answers = false;
    std::size_t m_asked = 0; // questions answered up to here
    std::string m_received;
};

// A scan server that answers each request line ("w...") with a result line
// at once and then repeats it `repeats` times, one every `everyMs`, and then
// hangs: the link stays open and nothing more comes.
class ScheduledScanServer : public QObject {
public:
    ScheduledScanServer(int repeats, int everyMs) : m_repeats(repeats)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        m_pace.setInterval(everyMs);
        connect(&m_pace, &QTimer::timeout, this, [this] {
            if (m_left-- <= 0 || !m_client) {
                m_pace.stop();
                return;
            }
            Answer();
        });
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                m_client = s;
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_received += s->readAll().toStdString();
                    for (std::size_t end; (end = m_received.find('\n', m_scanned)) != std::string::npos;
                         m_scanned = end + 1)
                        if (m_received[m_scanned] == 'w') {
                            Answer();
                            m_left = m_repeats;
                            m_pace.start();
                        }
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int sent() const { return m_sent; }
    bool hung() const { return m_sent > 0 && !m_pace.isActive(); }

private:
    void Answer()
    {
        m_client->write("IBM,MSFT,INTC\n");
        ++m_sent;
    }

    QTcpServer m_server;
    QTimer m_pace;
    QPointer<QTcpSocket> m_client;
    int m_repeats;
    int m_left = 0;
    int m_sent = 0;
    std::string m_received;
    std::size_t m_scanned = 0;
};

// The feed client's greeting: key prompt, account line, the server list
// (entry 9 as given, or none) and the key acknowledgement.
inline std::string Level1Greeting(const std::string& entry9, bool withEntry9 = true)
{
    std::string list = "S,IP";
    for (int i = 0; i < (withEntry9 ? 12 : 9); ++i)
        list += i == 9 ? "," + entry9 : ",127.0.0.1 " + std::to_string(60020 + i);
    return "S,KEY,NYRO\nS,CUST,real_time,127.0.0.1,5009,100001,5.2.0.0,\n" + list + "\nS,KEYOK\n";
}

// A scan login reply naming the scan server on scanPort. Its spare digits
// are zeros, as a server that uses none of them sends; nyrolink puts its
// level-1 port there (feedPort), which the scanner does not read.
inline std::string LoginReply(quint16 scanPort, quint16 feedPort = 0)
{
    return nyro::ScanLoginAddress::encode("127.0.0.1", scanPort, feedPort).value_or(std::string()) + "\n";
}

} // namespace scantest
