#include "platform/regularfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halv {

namespace {

QString KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a special file");
}

QString ReadRefusal(const QString& kind)
{
    if (kind.isEmpty())
        return {};
    // Worded as the system words its errors: the callers put the path before it.
    return QStringLiteral("Is %1, not a file").arg(kind);
}

} // namespace

QString NonRegularKind(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0)
        return KindOf(st.st_mode);
    // A name that is missing (a link to nothing included) may be made; any
    // other failure is the open's to report.
    return errno == ELOOP ? QStringLiteral("a loop of links") : QString();
}

QString NotARegularFile(const QString& path)
{
    return ReadRefusal(NonRegularKind(path));
}

QString NotAWriteTarget(const QString& path)
{
    const QString kind = NonRegularKind(path);
    if (kind.isEmpty())
        return {};
    return QStringLiteral("%1 is %2, not a file; it was left as it was").arg(path, kind);
}

bool OpenRegularFile(QFile& file, QString* why)
{
    const QString notRegular = NotARegularFile(file.fileName());
    if (!notRegular.isEmpty()) {
        if (why)
            *why = notRegular;
        return false;
    }
    if (file.open(QIODevice::ReadOnly))
        return true;
    if (why)
        *why = file.errorString();
    return false;
}

bool OpenRegularFileToAppend(const QString& path, QFile& file, QString* why)
{
    if (const QString kind = NonRegularKind(path); !kind.isEmpty()) {
        if (why)
            *why = ReadRefusal(kind);
        return false;
    }
    // O_NONBLOCK: an open of a pipe put in the path's place after the check
    // fails at once (no reader) or succeeds at once, never waits; the kind is
    // then checked on the descriptor itself.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                          0666);
    const auto failed = [&](const QString& cause) {
        if (why)
            *why = cause;
        return false;
    };
    if (fd < 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(QString::fromLocal8Bit(std::strerror(error)));
    }
    if (const QString kind = KindOf(st.st_mode); !kind.isEmpty()) {
        ::close(fd);
        return failed(ReadRefusal(kind));
    }
    // A regular file's writes never wait; the flag is dropped so the
    // descriptor behaves as any file's.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return failed(file.errorString());
}

} // namespace halv
