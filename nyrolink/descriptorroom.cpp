#include "nyrolink/descriptorroom.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <mutex>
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

namespace {

// The descriptors open now, from /proc (read straight: a listing through
// the toolkit looks at each entry, milliseconds for some hundreds); -1
// without /proc.
int openNow()
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int open = 0;
    while (const dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.')
            ++open;
    ::closedir(dir);
    return open - 1; // less the listing's own descriptor
}

int limitNow()
{
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY || r.rlim_cur > rlim_t(INT_MAX))
        return INT_MAX;
    return int(r.rlim_cur);
}

// The last listing, and what clients admitted since may hold: an admit far
// from the limit counts on it, and lists again only when that leaves too
// little room or the listing is a second old (clients that left give theirs
// back). A refusal is always made on a listing of its own.
struct Listing {
    std::mutex lock;
    QElapsedTimer age;
    int open = -1;
    int addedSince = 0;
};
Listing& listing()
{
    static Listing l;
    return l;
}
constexpr qint64 kListAgainMs = 1000;

} // namespace

int DescriptorRoom::left()
{
    const int limit = limitNow();
    if (limit == INT_MAX)
        return INT_MAX;
    const int open = openNow();
    if (open < 0)
        return INT_MAX; // no /proc: nothing to tell
    return limit - open;
}

bool DescriptorRoom::admit(const char* what, int needs)
{
    const int limit = limitNow();
    if (limit == INT_MAX)
        return true;
    Listing& l = listing();
    {
        const std::lock_guard<std::mutex> hold(l.lock);
        // The new client's socket is open already, but not in a listing made before it.
        if (l.open >= 0 && l.age.isValid() && l.age.elapsed() < kListAgainMs &&
            limit - (l.open + l.addedSince) >= needs + kReserve) {
            l.addedSince += needs;
            return true;
        }
        l.open = openNow();
        l.addedSince = 0;
        l.age.start();
        if (l.open < 0)
            return true; // no /proc: nothing to tell
        // The new client's socket is open already: it counts as one of needs.
        if (limit - l.open >= needs - 1 + kReserve) {
            l.addedSince = needs - 1;
            return true;
        }
    }
    qWarning("nyrolink: a %s client was refused: the feed is at its limit of %d open files", what, limit);
    return false;
}

void DescriptorRoom::keepAccepting(QTcpServer* server, const char* what)
{
    server->setListenBacklogSize(kListenBacklog);
    QObject::connect(server, &QTcpServer::acceptError, server, [server, what](QAbstractSocket::SocketError) {
        qWarning("nyrolink: the %s port could not take a client: %s", what, qPrintable(server->errorString()));
        QTimer::singleShot(kAcceptAgainMs, server, [server] { server->resumeAccepting(); });
    });
}

} // namespace nyro
