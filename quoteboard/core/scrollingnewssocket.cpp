#include "quoteboard/core/scrollingnewssocket.h"

#include "quoteboard/core/newsmessages.h"
#include "quoteboard/core/quoteboardlog.h"

#include "feedwire/feedports.h"
#include "feedwire/suiteconstants.h"
#include "platform/windowbus.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <cstdint>

namespace halv {

namespace {
constexpr int kConnectLimitMs = 3000;
constexpr char kHello[] = "S,SET CLIENT NAME,HalvNyro News\nS,NEWSON\n";
}

CScrollingNewsSocket::CScrollingNewsSocket(QObject* parent)
    : QObject(parent), m_message(ScrollNewsMessage()), m_cutter(kBufferBytes, LineCutter::EmptyLines::Drop),
      m_guard([this](int) {
          // Not inside the guard's own report: the close takes the guard's clocks down.
          QMetaObject::invokeMethod(this, [this] { Drop(); }, Qt::QueuedConnection);
      })
{
    // A quiet feed is asked, never dropped: the list closes on a lost link only.
    m_guard.AskWhenQuiet([] { return std::string(kRequestStatsLine); },
                         [this](int seconds) { m_link.SetQuiet(seconds); });
    // The list's quotes have a link of their own: this one is named.
    m_link.SetLinkName(QStringLiteral("headline link"));
}

CScrollingNewsSocket::~CScrollingNewsSocket()
{
    m_guard.Attach(nullptr);
}

void CScrollingNewsSocket::AddWindow(Hwnd window)
{
    m_windows.push_back(window);
}

bool CScrollingNewsSocket::ConnectNews()
{
    if (m_connected)
        return true;
    delete m_socket;
    m_socket = new QTcpSocket(this);
    const quint16 port = FeedPorts::read(FeedPort::Level1);
    m_socket->connectToHost(QHostAddress::LocalHost, port);
    if (!m_socket->waitForConnected(kConnectLimitMs)) {
        qCWarning(lcQuoteboard, "news stream: no connection to port %u: %s", unsigned(port),
                  qUtf8Printable(m_socket->errorString()));
        m_socket->deleteLater();
        m_socket = nullptr;
        m_link.SetDown();
        return false;
    }
    m_connected = true;
    m_link.SetLive();
    m_cutter.Reset();
    m_guard.Attach(m_socket);
    connect(m_socket, &QTcpSocket::readyRead, this, &CScrollingNewsSocket::OnReceive);
    connect(m_socket, &QTcpSocket::disconnected, this, &CScrollingNewsSocket::Drop);
    // The hello goes out with its NUL byte.
    m_guard.Write(kHello, sizeof kHello);
    return true;
}

void CScrollingNewsSocket::Close()
{
    if (!m_socket)
        return;
    m_guard.Attach(nullptr);
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
    m_connected = false;
}

void CScrollingNewsSocket::OnReceive()
{
    const QByteArray bytes = m_socket->readAll();
    Receive(bytes.constData(), bytes.size());
}

void CScrollingNewsSocket::Receive(const char* data, qsizetype size)
{
    // A line longer than the buffer is a fault of the feed: nothing after it
    // is taken, and the link goes, as when the feed closes it.
    const std::uint64_t overlong = m_cutter.OverlongLines();
    m_cutter.Feed(data, size_t(size), [this, overlong](const char* line, size_t length) {
        if (m_cutter.OverlongLines() != overlong)
            return false;
        if (length == 0 || line[0] != 'N')
            return true;
        const QString text = QString::fromLatin1(line, qsizetype(length));
        for (Hwnd window : m_windows)
            if (!WindowBus::instance().postText(window, m_message, text))
                qCWarning(lcQuoteboard, "headline not delivered to window %llu", qulonglong(window));
        return true;
    });
    if (m_cutter.OverlongLines() != overlong) {
        qCWarning(lcQuoteboard, "news stream: the feed sent a line longer than %d bytes: the link is dropped",
                  kBufferBytes - 2);
        Drop();
    }
}

void CScrollingNewsSocket::Drop()
{
    if (!m_socket)
        return;
    qCWarning(lcQuoteboard, "news stream: the link is lost; headlines stop");
    Close();
    m_link.SetLost();
}

} // namespace halv
