/*
 * Turns the callbacks of the lookup link into queued calls on an owner object. Open starts the
 * connect and OnConnect settles it, sending the request that SendRequest may have held meanwhile.
 * Lines, dropped lines and failures then reach the owner through its event loop. m_connecting and
 * m_queued carry the state from one step to the next.
 */
#include "controls/optionchains/window/lookupsocket.h"

#include "controls/optionchains/engine/optionchainslog.h"

#include "platform/socketerrors.h"

#include <QObject>

#include <utility>

namespace halv::optionchains {

// With a null owner nothing more is posted, since the posting functions test it first; failures
// are still logged.
void CLookupSocket::SetOwner(QObject* owner, LineHandler onLine, FailureHandler onFailure)
{
    m_owner = owner;
    m_onLine = std::move(onLine);
    m_onFailure = std::move(onFailure);
}

bool CLookupSocket::Open(unsigned int port)
{
    // The connect normally goes on in the background; its outcome comes in OnConnect.
    m_queued.clear();
    // A connect still under way reports would-block, which counts as started. If the link is up at
    // once, m_connecting stays false and SendRequest sends directly.
    if (Connect("127.0.0.1", port) || GetLastError() == kWsaEWouldBlock) {
        m_connecting = !IsConnected();
        return true;
    }
    m_connecting = false;
    PostFailure(GetLastError());
    return false;
}

bool CLookupSocket::SendLine(const QByteArray& line)
{
    return IsConnected() && Send(line.constData(), int(line.size())) == int(line.size());
}

bool CLookupSocket::SendRequest(const QByteArray& line)
{
    if (m_connecting) {
        // One request is held: a second one made while connecting replaces the first.
        m_queued = line;
        return true;
    }
    return SendLine(line);
}

void CLookupSocket::OnMessages(const LineBatch& lines)
{
    PassEach(*this, lines);
}

void CLookupSocket::OnMessage(const char* line)
{
    if (!m_owner || !m_onLine)
        return;
    // The text is copied because the call runs after this function has returned.
    QMetaObject::invokeMethod(
        m_owner, [handler = m_onLine, text = QString::fromLatin1(line)] { handler(text); }, Qt::QueuedConnection);
}

void CLookupSocket::OnConnect(int error)
{
    CNYFLookupSocket::OnConnect(error);
    m_connecting = false;
    if (error != 0) {
        m_queued.clear();
        PostFailure(error);
        return;
    }
    // The queue is emptied before the send, so the request goes out once even if sending fails.
    if (!m_queued.isEmpty() && !SendLine(std::exchange(m_queued, {})))
        PostFailure(GetLastError());
}

void CLookupSocket::OnClose(int error)
{
    CNYFLookupSocket::OnClose(error);
    m_connecting = false;
    m_queued.clear();
    PostFailure(error);
}

void CLookupSocket::OnOverlongLine()
{
    qCWarning(lcOptionChains) << "a reply line longer than" << kMaxReplyLine << "bytes was dropped";
    if (!m_owner || !m_onTooLong)
        return;
    QMetaObject::invokeMethod(m_owner, [handler = m_onTooLong] { handler(); }, Qt::QueuedConnection);
}

void CLookupSocket::PostFailure(int error)
{
    qCWarning(lcOptionChains) << "lookup link failed, error" << error;
    if (!m_owner || !m_onFailure)
        return;
    QMetaObject::invokeMethod(m_owner, [handler = m_onFailure, error] { handler(error); }, Qt::QueuedConnection);
}

} // namespace halv::optionchains
