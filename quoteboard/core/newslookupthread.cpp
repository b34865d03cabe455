/*
 * Sends one request over a local TCP connection, gathers the answer until its end word appears,
 * cuts the XML out and posts it to the main window. The waits block and share a single deadline,
 * so a slow connection leaves less time for the reply. A failure on the way logs a warning and
 * ends the run with nothing posted.
 */
#include "quoteboard/core/newslookupthread.h"

#include "quoteboard/core/newsmessages.h"
#include "quoteboard/core/quoteboardlog.h"

#include "feedwire/feedports.h"
#include "platform/windowbus.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

namespace halv {

namespace {
constexpr char kProtocolLine[] = "S,CURRENT PROTOCOL,5.2\r\n";
constexpr char kEndMarker[] = "\r\n!ENDMSG!,\r\n";
constexpr char kEndWord[] = "!ENDMSG!";
} // namespace

CNewsLookupThread::CNewsLookupThread(const QString& symbols, Hwnd mainWindow, QObject* parent)
    : QThread(parent), m_symbols(symbols), m_mainWindow(mainWindow), m_message(SymbolCountNewsMessage()),
      m_port(FeedPorts::read(FeedPort::Lookup))
{
}

QByteArray CNewsLookupThread::Request(const QString& symbols, const QString& day)
{
    return QByteArray("S,SET CLIENT NAME,HalvNyro QUOTEBOARD\r\nS,SET PROTOCOL,5.2\r\n") + "NSC,"
        + symbols.toLatin1() + ",x,," + day.toLatin1() + "\r\n";
}

QString CNewsLookupThread::CutReply(const QByteArray& reply)
{
    QByteArray text = reply;
    const qsizetype protocol = text.indexOf(kProtocolLine);
    // Whatever came before the protocol line goes with it. sizeof counts the literal's closing
    // zero, hence the -1.
    if (protocol >= 0)
        text.remove(0, protocol + qsizetype(sizeof kProtocolLine - 1));
    const qsizetype end = text.indexOf(kEndMarker);
    if (end >= 0)
        text.truncate(end);
    return QString::fromUtf8(text);
}

void CNewsLookupThread::run()
{
    // Set before the first return, so a failed run reports the same code as a successful one.
    m_exitCode = kExitCode;
    QDeadlineTimer deadline(kLimitMs);
    QTcpSocket socket;
    const quint16 port = m_port;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        qCWarning(lcQuoteboard, "story counts: no connection to port %u", unsigned(port));
        return;
    }
    socket.write(Request(m_symbols, QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    // write only fills the buffer, and no event loop runs on this thread to send it, so the
    // waiting itself pushes the bytes out.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) {
            qCWarning(lcQuoteboard, "story counts: request not sent");
            return;
        }
    QByteArray reply;
    qsizetype searched = 0; // the marker is looked for in what came since, and across the seam
    while (reply.indexOf(kEndWord, searched) < 0) {
        // The end word has 8 bytes, so at most 7 of them can already stand at the end of what
        // came: after 100 bytes the next search starts at 93.
        searched = qMax<qsizetype>(0, reply.size() - qsizetype(sizeof kEndWord - 2));
        // Checked after the search, so a large reply that has its end word is still accepted.
        if (reply.size() > kMaxReplyBytes) {
            qCWarning(lcQuoteboard, "story counts: a reply past %lld bytes without its end was given up",
                      static_cast<long long>(kMaxReplyBytes));
            return;
        }
        // The time can run out between the two checks; the wait is then 1 ms.
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            qCWarning(lcQuoteboard, "story counts: no whole reply for %s", qUtf8Printable(m_symbols.left(60)));
            return;
        }
        reply += socket.readAll();
    }
    if (!WindowBus::instance().postText(m_mainWindow, m_message, CutReply(reply)))
        qCWarning(lcQuoteboard, "story counts not delivered to the main window");
}

CNewsLookupThread* StartNewsLookup(const QString& symbols, Hwnd mainWindow)
{
    auto* thread = new CNewsLookupThread(symbols, mainWindow);
    // Connected before the start, so that a quick end is not missed. The object deletes itself, so
    // the caller must not delete it or rely on the returned pointer once the thread has ended.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

} // namespace halv
