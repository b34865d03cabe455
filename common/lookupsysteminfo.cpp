#include "common/lookupsysteminfo.h"

#include "common/commonlog.h"
#include "feedwire/feedports.h"
#include "feedwire/linecutter.h"
#include "feedwire/socketsendguard.h"
#include "platform/leadingnumber.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::string_view kEndMarker = "!ENDMSG!";
constexpr std::string_view kSyntaxError = "!SYNTAX_ERROR!";
// Table lines are short; a longer one is dropped to its end.
constexpr int kLineCapacity = 4096;

// The framework tokenizer's rule: runs of separators count as one, and
// separators at the start are skipped.
void Tokenize(std::string_view line, char separator, std::vector<std::string_view>& out)
{
    out.clear();
    size_t pos = 0;
    while (pos < line.size()) {
        const size_t start = line.find_first_not_of(separator, pos);
        if (start == std::string_view::npos)
            break;
        size_t end = line.find(separator, start);
        if (end == std::string_view::npos)
            end = line.size();
        out.push_back(line.substr(start, end - start));
        pos = end;
    }
}

} // namespace

CLookupSystemInfo::CLookupSystemInfo() = default;

CLookupSystemInfo::~CLookupSystemInfo()
{
    CloseSocket();
}

void CLookupSystemInfo::CloseSocket()
{
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
}

bool CLookupSystemInfo::SendRequest(const std::string& request, unsigned short port)
{
    CloseSocket();
    m_deadline = QDeadlineTimer(m_timeLimitMs);
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!m_socket->waitForConnected(int(m_deadline.remainingTime()))) {
        CloseSocket();
        return false;
    }
    // The bound and the stall clock of every feed link; the time limit
    // stays for a feed that takes the request and never answers.
    halv::SocketSendGuard guard(nullptr);
    guard.SetStallAfter(m_sendStallAfter.load());
    guard.Attach(m_socket.get(), halv::SocketSendGuard::Mode::Blocking);
    const bool sent = guard.Write(request.data(), qint64(request.size())) == qint64(request.size())
                      && guard.WaitSent(m_deadline);
    if (!sent) {
        if (guard.Stalled())
            qCWarning(halv::lcCommon, "the feed takes nothing of %zu bytes sent to its lookup port: the request is given up",
                      guard.Waiting());
        CloseSocket();
        return false;
    }
    return true;
}

void CLookupSystemInfo::ReadReply()
{
    if (!m_socket)
        return;
    std::string collected;
    bool ended = false;
    for (;;) {
        if (m_socket->bytesAvailable() == 0) {
            if (m_socket->state() != QAbstractSocket::ConnectedState || m_deadline.hasExpired())
                break;
            if (!m_socket->waitForReadyRead(int(m_deadline.remainingTime()))
                && m_socket->bytesAvailable() == 0)
                break; // closed, failed or out of time
        }
        const QByteArray chunk = m_socket->read(kReceiveChunk);
        if (chunk.isEmpty())
            break;
        collected.append(chunk.constData(), size_t(chunk.size()));

        // A refusal before the end marker wins: a feed that ends its
        // "!SYNTAX_ERROR!" line with "!ENDMSG!" must not leave the error text
        // behind as a table line.
        const size_t end = collected.find(kEndMarker);
        const std::string_view body = std::string_view(collected).substr(0, end);
        if (body.find(kSyntaxError) != std::string_view::npos) {
            m_reply.clear();
            ended = true;
            break;
        }
        if (end != std::string::npos) {
            const size_t first = body.find_first_not_of("\r\n");
            if (first != std::string_view::npos)
                m_reply.append(body.substr(first));
            ended = true;
            break;
        }
    }
    if (!ended)
        m_reply.append(collected);
    CloseSocket();
}

bool CLookupSystemInfo::Fetch(const std::string& request)
{
    m_reply.clear();
    const unsigned short chosen = m_port.load();
    const unsigned short port = chosen ? chosen : halv::FeedPorts::read(halv::FeedPort::Lookup);
    if (!SendRequest(request, port))
        return false;
    ReadReply();
    return true;
}

void CLookupSystemInfo::ParseReply(std::string_view reply,
                                   const std::function<void(int code, Fields fields)>& take)
{
    std::vector<std::string_view> tokens;
    // Only whole lines count: a reply cut short loses its unfinished one.
    halv::LineCutter lines(kLineCapacity, halv::LineCutter::EmptyLines::Drop);
    lines.Feed(reply.data(), reply.size(), [&](const char* line, size_t length) {
        Tokenize(std::string_view(line, length), ',', tokens);
        if (tokens.empty())
            return true;
        const long code = halv::Atoi(tokens.front());
        if (code >= 0 && code < kEntries)
            take(int(code), Fields(tokens).subspan(1));
        return true;
    });
}
