#include "controls/optionchains/window/lookupsocket.h"

#include "controls/optionchains/engine/optionchainslog.h"

#include "platform/socketerrors.h"

#include <QObject>

namespace halv::optionchains {

void CLookupSocket::SetOwner(QObject* owner, LineHandler onLine, FailureHandler onFailure)
{
    m_owner = owner;
    m_onLine = std::move(onLine);
    m_onFailure = std::move(onFailure);
}

bool CLookupSocket::Open(unsigned int port)
{
    // The connect normally goes on in the background; its outcome comes in OnConnect.
    if (Connect("127.0.0.1", port) || GetLastError() == kWsaEWouldBlock)
        return true;
    PostFailure(GetLastError());
    return false;
}

bool CLookupSocket::SendLine(const QByteArray& line)
{
    return IsConnected() && Send(line.constData(), int(line.size())) == int(line.size());
}

void CLookupSocket::OnMessage(const char* line)
{
    if (!m_owner || !m_onLine)
        return;
    QMetaObject::invokeMethod(
        m_owner, [handler = m_onLine, text = QString::fromLatin1(line)] { handler(text); }, Qt::QueuedConnection);
}

void CLookupSocket::OnConnect(int error)
{
    CNYFLookupSocket::OnConnect(error);
    if (error != 0)
        PostFailure(error);
}

void CLookupSocket::OnClose(int error)
{
    CNYFLookupSocket::OnClose(error);
    PostFailure(error);
}

void CLookupSocket::PostFailure(int error)
{
    qCWarning(lcOptionChains) << "lookup link failed, error" << error;
    if (!m_owner || !m_onFailure)
        return;
    QMetaObject::invokeMethod(m_owner, [handler = m_onFailure, error] { handler(error); }, Qt::QueuedConnection);
}

} // namespace halv::optionchains
