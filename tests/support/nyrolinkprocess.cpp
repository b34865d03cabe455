/*
 * Starts a nyrolink process on known ports and drives it from a test over two local sockets. The
 * constructor writes the ports to the registry and launches the program; waitListening() then
 * tells when it is ready for the commands. Headlines and clock steps share one socket on the level
 * 1 port, while releasing history uses another on the lookup port. Each socket connects on first
 * use and again after a drop.
 */
#include "nyrolinkprocess.h"

#include "sessionbus.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTest>

namespace halvtest {

NyrolinkProcess::NyrolinkProcess(const QStringList& extraArgs)
    : NyrolinkProcess(Ports{freePort(), freePort(), freePort(), freePort()}, extraArgs)
{
}

NyrolinkProcess::NyrolinkProcess(const Ports& ports, const QStringList& extraArgs)
    : level1(ports.level1), level2(ports.level2), lookup(ports.lookup), admin(ports.admin),
      relay(ports.relay ? ports.relay : freePort())
{
    static int made = 0;
    // Numbered per test process, so a second instance files its mails in mailbox-2, apart from the
    // first one's.
    mailbox = QDir(tempRoot()).filePath(QStringLiteral("mailbox-%1").arg(++made));
    writeFeedPorts(level1, level2, lookup, admin);
    writeRelayServer(relay);
    // Must come before start(), which is when the child process modifier is applied.
    dieWithParent(process);
    process.start(binPath(QStringLiteral("nyrolink")),
                  QStringList{"--level1-port", QString::number(level1), "--level2-port", QString::number(level2),
                              "--lookup-port", QString::number(lookup), "--admin-port", QString::number(admin)}
                      + relayArgs(extraArgs, relay, mailbox));
}

bool NyrolinkProcess::news(const std::string& symbols, const std::string& text)
{
    if (stepper_.state() != QAbstractSocket::ConnectedState) {
        stepper_.connectToHost(QHostAddress::LocalHost, level1);
        if (!stepper_.waitForConnected(5000))
            return false;
    }
    const QByteArray line = QByteArray("X,NEWS,") + symbols.c_str() + ',' + text.c_str() + "\r\n";
    stepper_.write(line);
    QByteArray seen;
    return QTest::qWaitFor([&] {
        seen += stepper_.readAll();
        return seen.contains("X,NEWSED,");
    }, 10000);
}

QByteArray NyrolinkProcess::mail(int n) const
{
    return readMail(mailbox, n);
}

NyrolinkProcess::~NyrolinkProcess()
{
    process.kill();
    process.waitForFinished(5000);
}

bool waitForListening(QProcess& process, int limitMs)
{
    QByteArray out;
    (void)QTest::qWaitFor([&] {
        // Reading drains the output, so the text is gathered across rounds, and a later call
        // cannot see a "listening" already taken here.
        out += process.readAllStandardOutput();
        return out.contains("listening") || process.state() == QProcess::NotRunning;
    }, limitMs);
    return out.contains("listening");
}

bool NyrolinkProcess::waitListening(int limitMs)
{
    return waitForListening(process, limitMs);
}

bool NyrolinkProcess::step(int seconds)
{
    if (stepper_.state() != QAbstractSocket::ConnectedState) {
        stepper_.connectToHost(QHostAddress::LocalHost, level1);
        if (!stepper_.waitForConnected(5000))
            return false;
    }
    stepper_.write(QByteArray("X,STEP,") + QByteArray::number(seconds) + "\r\n");
    // flush() is false when nothing was left to write, so an empty buffer counts as well. True
    // means the bytes left the socket's buffer, not that the clock has moved.
    return stepper_.flush() || stepper_.bytesToWrite() == 0;
}

bool NyrolinkProcess::releaseHistory()
{
    if (releaser_.state() != QAbstractSocket::ConnectedState) {
        releaser_.connectToHost(QHostAddress::LocalHost, lookup);
        if (!releaser_.waitForConnected(5000))
            return false;
    }
    releaser_.write("X,RELEASE\r\n");
    return releaser_.flush() || releaser_.bytesToWrite() == 0;
}

} // namespace halvtest
