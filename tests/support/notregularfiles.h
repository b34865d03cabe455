#pragma once

// Paths that name no regular file, as a hostile user or a slip gives them
// for a document: a pipe nobody reads or writes, devices without end (a link
// to each), a folder, a socket and a loop of links. A reader that does not
// check would hang or fail late; a writer would wait on the pipe, feed the
// device or replace the node with a file.

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

namespace halvtest {

// Binds a socket file at path; false when the path is too long for one.
inline bool MakeSocketFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

inline std::vector<std::pair<QString, QString>> NotRegularFiles(const QString& folder, const QString& suffix)
{
    QDir().mkpath(folder);
    const QString fifo = folder + QStringLiteral("/pipe") + suffix;
    const QString zero = folder + QStringLiteral("/zero") + suffix;
    const QString null = folder + QStringLiteral("/null") + suffix;
    const QString dir = folder + QStringLiteral("/folder") + suffix;
    const QString loop = folder + QStringLiteral("/loop") + suffix;
    const QString socket = folder + QStringLiteral("/socket") + suffix;
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    QFile::link(QStringLiteral("/dev/zero"), zero);
    QFile::link(QStringLiteral("/dev/null"), null);
    QDir().mkpath(dir);
    QFile::link(loop, loop);
    std::vector<std::pair<QString, QString>> paths{{QStringLiteral("pipe"), fifo},
                                                   {QStringLiteral("device"), zero},
                                                   {QStringLiteral("null device"), null},
                                                   {QStringLiteral("folder"), dir},
                                                   {QStringLiteral("link loop"), loop}};
    if (QFile::exists(socket) || MakeSocketFile(socket))
        paths.emplace_back(QStringLiteral("socket"), socket);
    return paths;
}

// What stands at path, to see that a refused write left it: its kind, and
// for a link where it leads.
inline QString NodeAt(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("pipe");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder with %1 entries")
            .arg(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size());
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("socket");
    return QStringLiteral("file of %1 bytes").arg(st.st_size);
}

// Holds a pipe's reading end open (a writer's open then succeeds at once),
// and tells whether anything was written into it.
class PipeReader {
public:
    explicit PipeReader(const QString& fifo) : m_fd(::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK)) {}
    ~PipeReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    bool isOpen() const { return m_fd >= 0; }
    QByteArray written() const
    {
        QByteArray all;
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            all.append(buffer, n);
        return all;
    }

private:
    int m_fd;
};

} // namespace halvtest
