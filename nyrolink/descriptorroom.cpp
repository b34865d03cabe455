#include "nyrolink/descriptorroom.h"

#include <QDir>
#include <QTcpServer>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/resource.h>

namespace nyro {

namespace {

// How long an accept that failed waits before the port takes clients again.
constexpr int kAcceptAgainMs = 1000;

} // namespace

bool DescriptorRoom::setLimit(int limit, QString* why)
{
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const rlim_t wanted = limit > 0 ? rlim_t(limit) : r.rlim_max;
    if (r.rlim_cur == wanted)
        return true;
    r.rlim_cur = r.rlim_max != RLIM_INFINITY && wanted > r.rlim_max ? r.rlim_max : wanted;
    if (::setrlimit(RLIMIT_NOFILE, &r) != 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

int DescriptorRoom::left()
{
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY || r.rlim_cur > rlim_t(INT_MAX))
        return INT_MAX;
    // Less the listing's own descriptor, which is closed again.
    const qsizetype open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size() - 1;
    if (open < 0)
        return INT_MAX; // no /proc: nothing to tell
    return int(r.rlim_cur) - int(open);
}

bool DescriptorRoom::admit(const char* what, int needs)
{
    const int room = left();
    // The new client's socket is open already: it counts as one of needs.
    if (room >= needs - 1 + kReserve)
        return true;
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    qWarning("nyrolink: a %s client was refused: the feed is at its limit of %lld open files", what,
             static_cast<long long>(r.rlim_cur));
    return false;
}

void DescriptorRoom::keepAccepting(QTcpServer* server, const char* what)
{
    QObject::connect(server, &QTcpServer::acceptError, server, [server, what](QAbstractSocket::SocketError) {
        qWarning("nyrolink: the %s port could not take a client: %s", what, qPrintable(server->errorString()));
        QTimer::singleShot(kAcceptAgainMs, server, [server] { server->resumeAccepting(); });
    });
}

} // namespace nyro
