#include "platform/regularfile.h"

#include <QFileInfo>
#include <QSaveFile>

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

QString ReadOnlyRefusal(const QString& path)
{
    return QStringLiteral("%1 is read-only").arg(path);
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

QString ReadOnlyTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    const auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (info.isWritable() && (info.permissions() & anyWrite))
        return {};
    return ReadOnlyRefusal(path);
}

int OpenRegularDescriptor(const QString& path, int flags, QString* why, struct stat* st)
{
    const auto failed = [&](const QString& cause, int error) {
        if (why)
            *why = cause;
        errno = error;
        return -1;
    };
    // O_NONBLOCK: the open of a pipe fails at once (a write without a
    // reader) or succeeds at once, never waits; the kind is then read from
    // the descriptor. Links are followed: a link to a file is a file.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        // A socket, a loop of links or a pipe without a reader fails to
        // open: named for what it is.
        const QString kind = error == ENOENT ? QString() : NonRegularKind(path);
        return failed(kind.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : ReadRefusal(kind), error);
    }
    struct stat own {};
    if (::fstat(fd, &own) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(QString::fromLocal8Bit(std::strerror(error)), error);
    }
    if (const QString kind = KindOf(own.st_mode); !kind.isEmpty()) {
        ::close(fd);
        return failed(ReadRefusal(kind), EINVAL);
    }
    // A regular file's reads and writes never wait; the flag is dropped so
    // the descriptor behaves as any file's.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (st)
        *st = own;
    return fd;
}

bool OpenRegularFile(QFile& file, QString* why)
{
    // Checked by name first, so that a device given as the path is never
    // opened; then on the descriptor, for one put there after the check.
    const QString path = file.fileName();
    if (const QString notRegular = NotARegularFile(path); !notRegular.isEmpty()) {
        if (why)
            *why = notRegular;
        return false;
    }
    const int fd = OpenRegularDescriptor(path, O_RDONLY, why);
    if (fd < 0)
        return false;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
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
    // The superuser's open would succeed: the mark is checked, as every save does.
    if (const QString readOnly = ReadOnlyTarget(path); !readOnly.isEmpty()) {
        if (why)
            *why = readOnly;
        return false;
    }
    struct stat st {};
    const int fd = OpenRegularDescriptor(path, O_WRONLY | O_APPEND | O_CREAT, why, &st);
    if (fd < 0)
        return false;
    // A file made read-only between the check and the open is refused as well.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        ::close(fd);
        if (why)
            *why = ReadOnlyRefusal(path);
        return false;
    }
    if (file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    if (why)
        *why = file.errorString();
    return false;
}

bool CommitSave(QSaveFile& file, QString* why)
{
    // The copy is a new file of its own, made exclusively beside the target,
    // and the rename replaces the target's name, never writing into what
    // stands there. What stands there is checked last, so that a pipe, a
    // device or a socket put in its place while the copy was written is not
    // replaced by a file.
    if (const QString notFile = NotAWriteTarget(file.fileName()); !notFile.isEmpty()) {
        // A cancelled commit removes the copy.
        file.cancelWriting();
        file.commit();
        if (why)
            *why = notFile;
        return false;
    }
    if (file.commit())
        return true;
    if (why)
        *why = file.errorString();
    return false;
}

} // namespace halv
