#include "testenv.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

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

void writeFeedPorts(quint16 level1, quint16 level2, quint16 lookup, quint16 admin)
{
    const QString& key = halv::kFeedStartupKey;
    const std::pair<const char*, quint16> ports[] = {
        {"Level1Port", level1}, {"Level2Port", level2}, {"LookupPort", lookup}, {"AdminPort", admin}};
    for (const auto& [name, port] : ports)
        halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, key, QString::fromLatin1(name),
                                         QString::number(port));
}

void writeRelayServer(quint16 port)
{
    const QString key = halv::kServersIPAndPortsKey + QStringLiteral("\\Server06");
    halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, key, halv::kServerIPValue,
                                     QStringLiteral("127.0.0.1"));
    halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, key, halv::kServerPortValue,
                                     QLatin1Char(' ') + QString::number(port));
}

QStringList relayArgs(const QStringList& args, quint16 port, const QString& mailbox)
{
    QStringList out = args;
    bool named = false;
    for (int i = 0; i + 1 < args.size(); ++i)
        named = named || (args[i] == QLatin1String("--server-port") && args[i + 1].startsWith(QLatin1String("5=")));
    if (!named)
        out << QStringLiteral("--server-port") << QStringLiteral("5=%1").arg(port);
    if (!args.contains(QLatin1String("--mailbox")))
        out << QStringLiteral("--mailbox") << mailbox;
    return out;
}

QByteArray readMail(const QString& mailbox, int n)
{
    QFile f(QDir(mailbox).filePath(QStringLiteral("mail-%1.txt").arg(n)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString outputDir()
{
    const QString dir = QDir::cleanPath(QStringLiteral(HALV_BIN_DIR "/../test-output"));
    QDir().mkpath(dir);
    return dir;
}

int darkestGrey(const QImage& image, const QRect& area)
{
    const QRect inside = area & image.rect();
    int darkest = 255;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

QRect areaIn(const QWidget* window, const QWidget* part)
{
    return QRect(part->mapTo(window, QPoint(0, 0)), part->size());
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

bool waitForListening(QProcess& process, int limitMs)
{
    QByteArray out;
    (void)QTest::qWaitFor([&] {
        out += process.readAllStandardOutput();
        return out.contains("listening") || process.state() == QProcess::NotRunning;
    }, limitMs);
    return out.contains("listening");
}

} // namespace halvtest
