/*
 * Runs the level-1 link from connect to routed line. Open starts the connect, OnConnect sends the
 * hello and then whatever SendText queued, and from then on ReadPending is called to pull bytes
 * into the line cutter. Complete lines go to RouteLine, which keeps the system and time lines and
 * passes the rest to HandleLine for the owner window. m_connected gates the reading, while
 * m_connecting decides whether text is sent or queued.
 */
#include "controls/optionchains/window/nyrolinksocket.h"

#include "controls/optionchains/engine/optionchainsconstants.h"
#include "controls/optionchains/engine/optionchainslog.h"
#include "controls/optionchains/window/optchainsmaindlg.h"

#include "outside/grid/gridctrl.h"
#include "platform/socketerrors.h"
#include "feedwire/exchangetime.h"
#include "feedwire/suiteconstants.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace halv::optionchains {

CNyroLinkSocket::CNyroLinkSocket()
    : m_pending(kReceiveBufferSize, LineCutter::EmptyLines::Drop, LineCutter::LineEnds::LfOnly)
{
    // A quiet feed is asked, never dropped; the window greys while the
    // question goes unanswered and comes back at the next line.
    AskWhenQuiet([] { return std::string(kRequestStatsLine); }, [this](int seconds) {
        // The owner is looked up at each call, because it is set after construction and cleared
        // before the window closes the link.
        if (m_owner)
            m_owner->Level1Link().SetQuiet(seconds);
    });
}

bool CNyroLinkSocket::Open(unsigned int port)
{
    // What an earlier link left behind goes first: half a line still in m_pending would be joined
    // to the first bytes of the new link.
    m_connected = 0;
    m_pending.Reset();
    m_queued.clear();
    if (Connect("127.0.0.1", port) || GetLastError() == kWsaEWouldBlock) {
        m_connecting = true;
        return true;
    }
    qCWarning(lcOptionChains) << "level-1 link could not start, error" << GetLastError();
    return false;
}

bool CNyroLinkSocket::IsOpening() const
{
    return m_connecting || m_connected != 0 || IsConnected();
}

void CNyroLinkSocket::OnConnect(int error)
{
    CNYFStreamSocket::OnConnect(error);
    // Cleared before the hello, because SendText queues instead of sending while this is set.
    m_connecting = false;
    if (error != 0) {
        m_queued.clear();
        // No hello on a link that is not there: the window says so instead.
        qCWarning(lcOptionChains) << "level-1 link refused, error" << error;
        if (m_owner)
            m_owner->OnLevel1LinkDown();
        return;
    }
    // The hello goes ahead of the queued text, so symbols watched during the connect are asked for
    // after the update fields are selected.
    SendText(QByteArray(kSetProtocol));
    SendText(QByteArray(kSetClientName));
    SendText(QByteArray(kSelectUpdateFields));
    if (!m_queued.isEmpty())
        SendText(std::exchange(m_queued, {}));
    // Set before the owner is told, so that IsLinked is already true inside OnLevel1LinkUp.
    m_connected = 1;
    if (m_owner)
        m_owner->OnLevel1LinkUp();
}

void CNyroLinkSocket::OnClose(int error)
{
    CNYFStreamSocket::OnClose(error);
    m_connecting = false;
    m_queued.clear();
    // Taken before the flag is cleared: the owner hears of a loss here if the link had been up,
    // while a refused connect is reported by OnConnect.
    const bool was = m_connected != 0;
    m_connected = 0;
    m_pending.Reset();
    if (was) {
        qCWarning(lcOptionChains) << "level-1 link lost, error" << error;
        if (m_owner)
            m_owner->OnLevel1LinkDown();
    }
}

void CNyroLinkSocket::OnReceive(int /*error*/) {}

bool CNyroLinkSocket::ReadPending(int /*unused*/)
{
    if (!m_connected || IsDropping())
        return true;
    QElapsedTimer clock;
    clock.start();
    int taken = 0;
    for (;;) {
        // Tested before each receive, so a tick can pass its byte budget by at most one receive.
        if (taken >= m_tickBytes || clock.elapsed() >= m_tickMs)
            return false; // the rest at the next tick
        const int room = std::min(m_pending.Room(), kReceiveBufferSize - 1);
        const int n = Receive(m_pending.ReceiveAt(), room);
        if (n <= 0) {
            // Would-block just means that nothing more has arrived, so it ends the tick and leaves
            // the link open.
            if (n < 0 && GetLastError() != kWsaEWouldBlock && m_connected)
                Close(); // reported through OnClose
            return true;
        }
        taken += n;
        // The count is compared after the cut, which is how an overlong line in this batch is
        // noticed.
        const std::uint64_t overlong = m_pending.OverlongLines();
        // Handling a line can close the link, so the callback reports after each one whether it is
        // still up.
        m_pending.Cut(n, [this](const char* line, std::size_t length) {
            RouteLine(line, length);
            return m_connected != 0;
        });
        if (!m_connected)
            return true;
        if (m_pending.OverlongLines() != overlong) {
            LineTooLong(kReceiveBufferSize - 2); // reported through OnClose, as a lost link
            return true;
        }
    }
}

void CNyroLinkSocket::RouteLine(const char* line, std::size_t length)
{
    if (length == 0)
        return;
    switch (line[0]) {
    case 'S':
        // The key prompt is not answered; the feed serves without it.
        if (length == std::strlen(kKeyOk) && std::memcmp(line, kKeyOk, length) == 0)
            m_connected = 1;
        return;
    case 'T':
        // The feed's clock: the day expiries are counted from.
        ExchangeTime::ReportFeedTime(std::string_view(line, length));
        return;
    default:
        HandleLine(QString::fromLatin1(line, qsizetype(length)));
    }
}

void CNyroLinkSocket::HandleLine(const QString& line)
{
    // The search starts past the kind letter and its comma. In "Q,IBM,..." the comma is found at 5
    // and the symbol is the 3 characters from 2. An empty symbol gives 2 and a missing comma -1,
    // and both lines are dropped.
    const qsizetype comma = line.indexOf(u',', 2);
    if (comma <= 2 || !m_owner)
        return;
    // Looked for where its first letter is: price lines hardly hold one.
    const QLatin1String notFound(kNotFound);
    for (qsizetype at = line.indexOf(notFound.front(), comma); at >= 0; at = line.indexOf(notFound.front(), at + 1))
        if (QStringView(line).mid(at).startsWith(notFound)) {
            m_owner->OnSymbolNotFound();
            return;
        }
    const QStringView symbol = QStringView(line).mid(2, comma - 2);
    const QChar kind = line[0];
    if (symbol == m_underlying) {
        if (kind == u'P' || kind == u'Q') {
            QString tick;
            qsizetype from = 0;
            for (int index = 0;; ++index) {
                const qsizetype end = line.indexOf(u',', from);
                if (end < 0)
                    break; // what follows the last comma is no token
                const QString token = line.mid(from, end - from);
                from = end + 1;
                if (index == kFieldTick) {
                    // Held back, since whether the tick is passed on depends on the contents
                    // field, which must come later in the line.
                    tick = token;
                } else if (index == kFieldMessageContents) {
                    // For a Q line whose contents hold O, C or E, the held tick is passed on and
                    // the contents are not. Otherwise the contents are passed on and the tick is
                    // left out.
                    const bool trade = kind == u'Q'
                        && (token.contains(u'O') || token.contains(u'C') || token.contains(u'E'));
                    if (trade)
                        m_owner->OnUnderlyingUpdate(kFieldTick, tick);
                    else
                        m_owner->OnUnderlyingUpdate(index, token);
                } else {
                    m_owner->OnUnderlyingUpdate(index, token);
                }
            }
            m_owner->Level1Grid()->Invalidate();
        }
        // The underlying's line goes on to the option rows whatever its kind; for other symbols
        // the kind must be P, Q or F.
        m_owner->OnOptionUpdate(line);
        return;
    }
    if (kind == u'P' || kind == u'Q' || kind == u'F')
        m_owner->OnOptionUpdate(line);
}

bool CNyroLinkSocket::SendText(const QByteArray& text)
{
    if (m_connecting) {
        // Appended, not replaced, so several watches made while connecting go out in their order.
        m_queued += text;
        return true;
    }
    return Send(text.constData(), int(text.size())) == int(text.size());
}

bool CNyroLinkSocket::WatchSymbol(const QString& symbol)
{
    return SendText("w" + symbol.toLatin1() + "\n");
}

bool CNyroLinkSocket::UnwatchSymbol(const QString& symbol)
{
    return SendText("r" + symbol.toLatin1() + "\n");
}

} // namespace halv::optionchains
