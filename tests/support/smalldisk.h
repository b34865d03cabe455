#pragma once

// A full disk for a test: a child process mounts a small file system of its
// own (tmpfs) in a mount namespace of its own, so nothing outlives it, and
// runs the test's steps there. Where it cannot mount (no privilege), the
// test is skipped.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

#include <fcntl.h>

#include <algorithm>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace halvtest {

// The status of a child that could not mount its file system.
inline constexpr int kNoSmallDisk = 77;

// Runs steps() in a child with a tmpfs of size (as mount takes it, "64k")
// mounted at mountPoint, made first. steps returns 0 when all went well,
// else the number of the step that failed (below kNoSmallDisk). Returns
// that status, kNoSmallDisk when nothing could be mounted, or -1 when the
// child did not end normally.
template <class Steps>
int OnSmallDisk(const QString& mountPoint, const char* size, Steps&& steps)
{
    if (!QDir().mkpath(mountPoint))
        return -1;
    const QByteArray where = mountPoint.toLocal8Bit();
    const QByteArray options = QByteArray("size=") + size;
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) != 0)
            _exit(kNoSmallDisk);
        _exit(steps());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A program run on a small disk of its own: the child mounts it, runs
// prepare() there (0 when all went well) and becomes program, with its
// standard error into errors. The caller talks to it while it runs, reads
// what it wrote through ProcRootPath, and ends it with kill and waitpid.
// Nothing of Qt's event loop runs in the child, whose threads stayed behind
// at the fork. Returns the child's pid, or -1.
template <class Prepare>
pid_t StartOnSmallDisk(const QString& mountPoint, const char* size, Prepare&& prepare, const QString& program,
                       const QStringList& arguments, const QString& errors)
{
    if (!QDir().mkpath(mountPoint))
        return -1;
    const QByteArray where = mountPoint.toLocal8Bit();
    const QByteArray options = QByteArray("size=") + size;
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString& a : arguments)
        words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const QByteArray errorPath = errors.toLocal8Bit();
    const pid_t child = fork();
    if (child != 0)
        return child;
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) != 0)
        _exit(kNoSmallDisk);
    if (const int failed = prepare())
        _exit(failed);
    const int fd = ::open(errorPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (fd < 0 || quiet < 0 || dup2(fd, 2) < 0 || dup2(quiet, 1) < 0)
        _exit(1);
    execv(argv[0], argv.data());
    _exit(1);
}

// A file as the process pid sees it, in its own mounts.
inline QString ProcRootPath(pid_t pid, const QString& path)
{
    return QStringLiteral("/proc/%1/root%2").arg(pid).arg(path);
}

// How much a write puts on a disk that is full, for the tests of every
// writer: sizes below and above one buffer (Qt's 16 KiB, the 64 KiB a
// checked file holds), on a disk full from the start (room 0) or one that
// fills inside the write's last block. room is a multiple of the block size
// (FillDiskLeaving); every case fits a disk of kFullDiskSize.
struct FullDiskCase {
    const char* name;
    qint64 size;
    qint64 room;
};
inline constexpr FullDiskCase kFullDiskCases[] = {
    {"300BytesFull", 300, 0},
    {"16KiBLess1Full", 16 * 1024 - 1, 0},
    {"16KiBMore1Full", 16 * 1024 + 1, 0},
    {"16KiBMore1FillingInside", 16 * 1024 + 1, 12 * 1024},
    {"64KiBLess1FillingInside", 64 * 1024 - 1, 60 * 1024},
    {"64KiBMore1FillingInside", 64 * 1024 + 1, 64 * 1024},
    {"1MBFillingInsideTheLastBlock", 1058576, 1056768},
};
inline constexpr const char* kFullDiskSize = "4m";

// An old file for those cases: rows filling one whole block, so that what
// an append adds needs blocks of its own, as a copy does.
inline QByteArray OldFileOfWholeBlocks()
{
    QByteArray rows = "Symbol,Last\r\n";
    while (rows.size() < 4096)
        rows += "IBM,120.5\r\n";
    rows.truncate(4096);
    return rows;
}

// Writes bytes as the whole file at path.
inline bool WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// Fills what is left of the file system at folder with a file of that name.
inline bool FillDisk(const QString& folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(512, 'x');
    while (filler.write(block) == block.size()) {
    }
    return true;
}

// Fills the file system at folder with a file of that name up to room bytes
// (a multiple of the block size): a write of more than room is taken in
// part, then fails.
inline bool FillDiskLeaving(const QString& folder, qint64 room)
{
    struct statvfs disk {};
    if (statvfs(folder.toLocal8Bit().constData(), &disk) != 0)
        return false;
    qint64 rest = qint64(disk.f_bavail) * qint64(disk.f_frsize) - room;
    QFile filler(folder + QStringLiteral("/filler"));
    if (rest < 0 || !filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    for (qint64 n = 0; rest > 0; rest -= n)
        if ((n = filler.write(block.constData(), std::min<qint64>(rest, block.size()))) <= 0)
            return false;
    return true;
}

} // namespace halvtest
