/*
 * Spawns programs as direct children and collects their exit statuses without blocking the event
 * loop. start() records a child with a process descriptor, whose notifier calls reap() once the
 * child ends; where no descriptor can be had, one shared timer calls reap() every second instead.
 * reap() tests the recorded children with waitpid, drops those that ended and emits finished().
 */
#include "appbar/ownedprocesses.h"

#include "appbar/appbarlog.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace halv {

namespace {
constexpr int kPollMs = 1000;

// Gives -1 with errno set on failure, also where the headers lack the call; start() then falls
// back to the timer.
int openPidDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}
} // namespace

OwnedProcesses::OwnedProcesses(QObject* parent) : QObject(parent), m_poll(new QTimer(this))
{
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &OwnedProcesses::reap);
}

OwnedProcesses::~OwnedProcesses()
{
    // The children go on without us; what ended already is reaped now.
    reap();
    for (Child& c : m_children)
        if (c.pidfd >= 0)
            ::close(c.pidfd);
}

bool OwnedProcesses::start(const QString& program, const QStringList& arguments, qint64* pid, int* error)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> texts;
    texts.push_back(path);
    for (const QString& a : arguments)
        texts.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    // The pointers lead into texts, so texts is filled first and must outlive the spawn call.
    for (QByteArray& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own: the bar's terminal and process group signals
    // are not the feed client's.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int rc = ::posix_spawn(&child, path.constData(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number itself.
    if (rc != 0) {
        *error = rc;
        return false;
    }
    *pid = child;
    Child c;
    c.pid = child;
    c.pidfd = openPidDescriptor(child);
    if (c.pidfd >= 0) {
        c.notifier = new QSocketNotifier(c.pidfd, QSocketNotifier::Read, this);
        connect(c.notifier, &QSocketNotifier::activated, this, &OwnedProcesses::reap);
    } else if (!m_poll->isActive()) {
        m_poll->start();
    }
    m_children.push_back(c);
    return true;
}

void OwnedProcesses::reap()
{
    bool anyPolled = false;
    for (size_t i = 0; i < m_children.size();) {
        Child& c = m_children[i];
        int status = 0;
        const pid_t r = ::waitpid(c.pid, &status, WNOHANG);
        if (r == 0 || (r < 0 && errno == EINTR)) {
            anyPolled = anyPolled || c.pidfd < 0;
            ++i;
            continue;
        }
        if (r < 0)
            qCWarning(lcAppBar, "process %lld could not be waited for: errno %d", static_cast<long long>(c.pid), errno);
        if (c.notifier) {
            // Disabled before the descriptor is closed, or the event loop would go on watching a
            // number the system may give to another file.
            c.notifier->setEnabled(false);
            c.notifier->deleteLater(); // it may be the one calling
        }
        if (c.pidfd >= 0)
            ::close(c.pidfd);
        // Copied because c no longer means this child after the erase. The erase comes before the
        // signal, so a slot may call start() and running() no longer counts this child.
        const qint64 pid = c.pid;
        m_children.erase(m_children.begin() + std::ptrdiff_t(i));
        if (r > 0)
            emit finished(pid, status);
    }
    if (!anyPolled)
        m_poll->stop();
}

} // namespace halv
