/*
 * Runs one line-based TCP link of the scanner. ConnectTo waits in a nested event loop, SendLine
 * queues bytes through the send guard, and received bytes pass through the cutter to the
 * subclass's ProcessLine. Failures after the connect end in the document's ExitProgram, while a
 * failed connect only returns false. A handler may close or delete the object in the middle of a
 * call, so the methods hold a QPointer to themselves and test it and m_closing after handing out
 * lines.
 */
#include "scanner/doc/halvsocket.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/doc/scanlog.h"
#include "scanner/engine/errortext.h"
#include "scanner/engine/scanconstants.h"

#include "platform/dialogs.h"
#include "platform/socketerrors.h"
#include "platform/straightread.h"

#include <QEventLoop>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace halv::scan {

CHalvSocket::CHalvSocket(CMarketScanDoc* doc, QObject* parent)
    : QObject(parent), m_pDoc(doc), m_socket(new QTcpSocket(this)),
      m_cutter(kSocketBufferBytes, LineCutter::EmptyLines::Drop, LineCutter::LineEnds::LfOnly)
{
    PrepareStraightRead(*m_socket);
    connect(m_socket, &QTcpSocket::readyRead, this, &CHalvSocket::OnReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &CHalvSocket::OnSocketError);
    m_sendGuard.Attach(m_socket);
}

CHalvSocket::~CHalvSocket()
{
    // Set before the flush and the abort, with the signals blocked, so neither can call back into
    // an object that is being destroyed.
    m_closing = true;
    m_socket->blockSignals(true);
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->flush();
    m_socket->abort();
}

void CHalvSocket::ShowSocketError(int code)
{
    const QString text = ErrorText(code);
    if (!text.isEmpty())
        Dialogs::afxMessageBox(QStringLiteral("Socket Error - %1\n\nThe program is going to exit!").arg(text),
                               MB_OK | MB_ICONERROR);
}

// Hands the code back, so SendLine can show it and pass it to ExitProgram in one step.
int CHalvSocket::ReportSocketError(int code)
{
    ShowSocketError(code);
    return code;
}

void CHalvSocket::ExitProgram(int code)
{
    if (m_pDoc)
        m_pDoc->ExitProgram(code);
    else
        qCWarning(lcScanner, "a link without a document failed with %d", code);
}

bool CHalvSocket::ConnectTo(const QString& address, int port, int bufferSize, bool noLinger)
{
    Q_UNUSED(noLinger); // the system's default close: nothing waits for unsent bytes either way
    // Only tells the user and goes on: a port outside 1 to 65535 is turned down further below.
    if (address.isEmpty() || port <= 0 || address == QLatin1String("0"))
        Dialogs::afxMessageBox(QStringLiteral("We passed bad ip address.  IP %1; port %2").arg(address).arg(port));
    if (m_bConnected)
        return false;

    // Handlers that run in the nested loop may delete this object, so no member is touched after
    // the loop until this pointer has been tested.
    QPointer<CHalvSocket> self(this);
    int error = 0;
    if (port <= 0 || port > 65535) {
        error = kWsaEAddrNotAvail;
    } else {
        m_connecting = true;
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(m_socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
        connect(m_socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        // The range check above keeps the cast from wrapping: 65537 would otherwise become port 1.
        m_socket->connectToHost(address, quint16(port));
        limit.start(kBlockingLimitMs);
        // A connect that is already settled has sent its quit before exec, where it is lost. The
        // loop would then run on until the time limit, so it is entered only while the attempt is
        // still open.
        if (m_socket->state() != QAbstractSocket::ConnectedState && m_socket->state() != QAbstractSocket::UnconnectedState)
            loop.exec(); // other links and the window go on meanwhile
        if (!self)
            return false;
        m_connecting = false;
        if (m_socket->state() == QAbstractSocket::ConnectedState) {
            m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, bufferSize);
            m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, bufferSize);
            m_bConnected = true;
            return true;
        }
        // An unconnected socket means that the attempt failed and left its own error. In any other
        // state it was the timer that ended the loop, and the result counts as timed out.
        error = m_socket->state() == QAbstractSocket::UnconnectedState ? socketErrorFromQt(m_socket->error())
                                                                       : kWsaETimedOut;
        m_socket->abort();
    }
    qCInfo(lcScanner, "no link to %s:%d (%d)", qPrintable(address), port, error);
    Dialogs::afxMessageBox(QStringLiteral("Communications Error - We were unable to establish communications with "
                                          "the server at TCP/IP address %1 : %2; Socket error %3\n")
                               .arg(address)
                               .arg(port)
                               .arg(ErrorText(error)),
                           MB_OK | MB_ICONERROR);
    // No ExitProgram here: whether a failed connect ends the program is left to the caller, which
    // gets false.
    ReportSocketError(error);
    return false;
}

bool CHalvSocket::SendLine(std::string_view text, const QString& shownAs)
{
    if (!m_bConnected || text.empty())
        return false;
    // Shows shownAs in place of the line when it is given, so a login does not appear in the box.
    // The error text is cut at 1024 characters.
    const auto refuse = [&](int code) {
        const QString named = shownAs.isEmpty() ? QString::fromUtf8(text.data(), qsizetype(text.size())) : shownAs;
        Dialogs::afxMessageBox(QStringLiteral("The command string '%1' could not be executed because of this error: %2")
                                   .arg(named, ErrorText(code).left(1024)));
    };
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        // The link went away under us: the line cannot go out.
        refuse(kWsaENotConn);
        // Later lines now fail the first test of this method, so the box is shown once and not for
        // each line.
        m_bConnected = false;
        return false;
    }
    // Handed to the socket and not waited for: a loop run here would let
    // user commands and other handlers in while a caller walks its lists.
    // The guard keeps what waits for the peer bounded, and the stall clock.
    const qint64 written = m_sendGuard.Write(text.data(), qint64(text.size()));
    // A short write has two causes. After a stall only the flag is cleared here; other errors are
    // shown and end the program at once.
    if (written != qint64(text.size())) {
        if (m_sendGuard.Stalled()) {
            m_bConnected = false; // nothing more goes out; the failed link is said once, from the event loop
            return false;
        }
        const int code = ReportSocketError(socketErrorFromQt(m_socket->error()));
        ExitProgram(code);
        return false;
    }
    return m_bConnected;
}

void CHalvSocket::OnStalled()
{
    m_bConnected = false; // nothing more goes out on it
    if (m_closing)
        return;
    // From here on OnSocketError returns early and ReadLines stops, so the end of the link is told
    // once.
    m_closing = true;
    OnSendStall(kWsaEConnAborted);
}

void CHalvSocket::OnSendStall(int error)
{
    // Goes through the virtual OnClose, so CLevel1Socket sees kWsaEConnAborted and ends without a
    // box.
    OnClose(error);
}

void CHalvSocket::Close()
{
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->flush(); // a last line (the logoff) goes to the kernel before the close
    // Nothing sets this back and the signals stay blocked, so a closed object cannot serve again:
    // the document deletes it and makes a new one.
    m_closing = true;
    m_bConnected = false;
    m_sendGuard.Attach(nullptr);
    m_socket->blockSignals(true);
    m_socket->abort();
    m_cutter.Reset();
}

// Does one turn of reading. The inner block ends the wake before a postponed close is handled,
// because OnPeerClosedRead enters this method again to fetch the last lines.
void CHalvSocket::OnReadyRead()
{
    QPointer<CHalvSocket> self(this);
    {
        const StraightReadTurn::Wake wake = m_turn.Enter();
        if (!wake)
            return; // the read under way goes on; the turn makes this wake up after it
        m_reading = true;
        ReadLines();
        if (!self)
            return;
        m_reading = false;
    }
    // The wake is over, so the close reads what came with it first.
    if (std::exchange(m_closedWhileReading, false) && !m_closing)
        OnPeerClosedRead();
}

void CHalvSocket::ReadLines()
{
    QPointer<CHalvSocket> self(this);
    while (self && !m_closing) {
        const int room = m_cutter.Room();
        const qint64 n = ReadStraight(*m_socket, m_cutter.ReceiveAt(), room);
        if (n <= 0)
            return;
        const std::uint64_t overlong = m_cutter.OverlongLines();
        const bool whole = m_cutter.Cut(int(n), [&](const char* line, size_t length) {
            ProcessLine(std::string_view(line, length));
            return !self.isNull() && !m_closing;
        });
        // whole is tested first: when a handler stopped the cutting, this object and its cutter
        // may be gone. The count is compared per read, so several dropped lines give one warning.
        if (whole && m_cutter.OverlongLines() != overlong)
            qCWarning(lcScanner, "a line longer than %d bytes was dropped", kMaxLine);
        if (self && !m_closing)
            OnLinesRead();
        if (!self)
            return;
        if (!whole || StraightReadDrained(*m_socket, n, room) || m_turn.Spent())
            return; // stopped, drained, or the rest in the next turn
    }
}

void CHalvSocket::OnReceiveBytes(const char* data, size_t size)
{
    QPointer<CHalvSocket> self(this);
    m_cutter.Feed(data, size, [&](const char* line, size_t length) {
        ProcessLine(std::string_view(line, length));
        return !self.isNull() && !m_closing;
    });
    if (self && !m_closing)
        OnLinesRead();
}

void CHalvSocket::OnSocketError()
{
    if (m_connecting || m_closing)
        return; // ConnectTo reports its own failure
    // A close by the peer still lets the lines already received be processed; other errors go
    // straight to OnClose.
    const QAbstractSocket::SocketError e = m_socket->error();
    if (e == QAbstractSocket::RemoteHostClosedError) {
        if (m_reading)
            m_closedWhileReading = true; // said once the read under way is done
        else
            OnPeerClosedRead();
        return;
    }
    m_closing = true;
    OnClose(socketErrorFromQt(e));
}

void CHalvSocket::OnPeerClosedRead()
{
    QPointer<CHalvSocket> self(this);
    OnReadyRead(); // lines that came with the close
    if (!self || m_closing)
        return;
    // Set only after the read, since ReadLines hands out nothing once it is true.
    m_closing = true;
    m_bConnected = false;
    OnPeerClosed();
}

void CHalvSocket::OnPeerClosed() { OnClose(0); }

void CHalvSocket::OnScanLinkClose(int error)
{
    if (error != 0) {
        // Named with its class, so a subclass whose OnClose calls this helper does not end up here
        // again.
        CHalvSocket::OnClose(error);
        return;
    }
    qCInfo(lcScanner, "a scan server closed its link");
    Dialogs::afxMessageBox(kScanLinkClosedText);
    m_bConnected = false;
    ExitProgram(0);
}

void CHalvSocket::OnClose(int error)
{
    ShowSocketError(error);
    m_bConnected = false;
    ExitProgram(error);
}

} // namespace halv::scan
