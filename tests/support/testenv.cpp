#include "testenv.h"

#include <QDir>
#include <QMutex>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>

#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace halvtest {

namespace {

// Ports are handed out below the kernel's ephemeral range, so that no
// outgoing connection of any process can take one before the test listens
// on it, and each is reserved for this process's lifetime by a lock on its
// byte in a file shared by all test processes, so that tests running in
// parallel never get the same one.
constexpr int kFirstPort = 20000;
constexpr int kPortCount = 12000;

int reservationFile()
{
    static const int fd = ::open(QDir::temp().filePath(QStringLiteral("halvtest-ports.lock")).toLocal8Bit().constData(),
                                 O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    return fd;
}

bool lockPort(quint16 port, bool wait)
{
    const int fd = reservationFile();
    if (fd < 0)
        return true; // no shared file: the listen check alone
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = port;
    lock.l_len = 1;
    // Held until the process ends.
    return ::fcntl(fd, wait ? F_SETLKW : F_SETLK, &lock) == 0;
}

// Other processes' tries fail at once.
bool reserve(quint16 port)
{
    return lockPort(port, false);
}

} // namespace

QString tempRoot()
{
    static QTemporaryDir dir;
    return dir.path();
}

QString binPath(const QString& program)
{
    return QStringLiteral(HALV_BIN_DIR) + QLatin1Char('/') + program;
}

QString outputDir()
{
    const QString dir = QDir::cleanPath(QStringLiteral(HALV_BIN_DIR "/../test-output"));
    QDir().mkpath(dir);
    return dir;
}

void holdDefaultPorts()
{
    // Below the range freePort() hands out, so the two never meet.
    for (quint16 port : {5009, 9100, 9200, 9300})
        lockPort(port, true);
}

quint16 freePort()
{
    static QMutex mutex;
    static std::set<quint16> handedOut; // a process's own locks always succeed
    QMutexLocker lock(&mutex);
    for (int tries = 0; tries < kPortCount; ++tries) {
        const auto port = quint16(kFirstPort + QRandomGenerator::global()->bounded(kPortCount));
        if (handedOut.count(port) || !reserve(port))
            continue;
        handedOut.insert(port);
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

} // namespace halvtest
