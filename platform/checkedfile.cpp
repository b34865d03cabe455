#include "platform/checkedfile.h"

#include "platform/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halv {

namespace {

// Worded as Qt words its file errors, so a full disk reads the same in every locale.
QString SystemError(int error)
{
    return qt_error_string(error);
}

} // namespace

CheckedFile::CheckedFile(const QString& path, Mode mode) : m_path(path), m_mode(mode), m_copy(path) {}

CheckedFile::~CheckedFile()
{
    if (isOpen())
        Cancel();
}

bool CheckedFile::Fail(const QString& why)
{
    // The first cause is the one to tell: later steps fail because of it.
    if (!m_failed) {
        m_failed = true;
        m_why = why;
        setErrorString(why);
    }
    return false;
}

QString CheckedFile::Refusal(const QString& path)
{
    // Either is left as it stands, by every write.
    if (QString notFile = NotAWriteTarget(path); !notFile.isEmpty())
        return notFile;
    return ReadOnlyTarget(path);
}

bool CheckedFile::Open()
{
    if (isOpen())
        return true;
    m_failed = m_refused = false;
    m_why.clear();
    m_held.clear();
    if (const QString refusal = Refusal(m_path); !refusal.isEmpty()) {
        m_refused = true;
        return Fail(refusal);
    }
    if (m_mode == Mode::Replace) {
        // Unbuffered: every write below reaches the copy's descriptor, checked.
        if (!m_copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return Fail(m_copy.errorString());
    } else {
        QString why;
        struct stat st {};
        m_existed = true;
        m_appendFd = OpenRegularDescriptor(m_path, O_WRONLY | O_APPEND, &why, &st);
        if (m_appendFd < 0 && errno == ENOENT) {
            // Made here, so a failed append removes it again; a link to
            // nothing (EEXIST) gets its file made as before.
            m_appendFd = OpenRegularDescriptor(m_path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, &why, &st);
            m_existed = m_appendFd >= 0 ? false : errno == EEXIST;
            if (m_appendFd < 0 && errno == EEXIST)
                m_appendFd = OpenRegularDescriptor(m_path, O_WRONLY | O_APPEND | O_CREAT, &why, &st);
        }
        if (m_appendFd < 0)
            return Fail(why);
        m_before = st.st_size;
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

int CheckedFile::Descriptor() const
{
    return m_mode == Mode::Replace ? m_copy.handle() : m_appendFd;
}

qint64 CheckedFile::readData(char* /*data*/, qint64 /*maxSize*/)
{
    return -1;
}

qint64 CheckedFile::writeData(const char* data, qint64 size)
{
    if (m_failed)
        return -1;
    // A block of its own size goes out as it is, not copied first.
    if (m_held.isEmpty() && size >= kHoldBytes)
        return WriteOut(data, size) ? size : -1;
    m_held.append(data, size);
    if (m_held.size() >= kHoldBytes && !WriteHeld())
        return -1;
    return size;
}

bool CheckedFile::WriteOut(const char* data, qint64 size)
{
    const int fd = Descriptor();
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? SystemError(errno)
                              : QStringLiteral("only %1 of %2 bytes could be written").arg(done).arg(size));
        // A write the disk took in part is followed by one that fails with the cause.
        done += n;
    }
    return true;
}

bool CheckedFile::WriteHeld()
{
    if (!WriteOut(m_held.constData(), m_held.size()))
        return false;
    m_held.clear();
    return true;
}

bool CheckedFile::Commit()
{
    if (!isOpen())
        return Fail(QStringLiteral("%1 was not opened for writing").arg(m_path));
    const int fd = Descriptor();
    bool ok = !m_failed && WriteHeld();
    // A file system that cannot sync this file (EINVAL) has nothing to sync.
    if (ok && ::fsync(fd) != 0 && errno != EINVAL)
        ok = Fail(SystemError(errno));
    if (!ok) {
        Cancel();
        return false;
    }
    if (m_mode == Mode::Replace) {
        // The copy is synced: its close cannot lose data; the rename is
        // checked, and so is a node put in the target's place meanwhile.
        QString why;
        if (!CommitSave(m_copy, &why)) {
            m_refused = !NotAWriteTarget(m_path).isEmpty();
            Fail(why);
            QIODevice::close();
            return false;
        }
    } else {
        m_appendFd = -1;
        if (::close(fd) != 0) {
            Fail(SystemError(errno));
            // The descriptor is gone: the file is put back by its name.
            if (m_existed ? ::truncate(QFile::encodeName(m_path).constData(), m_before) != 0
                          : ::unlink(QFile::encodeName(m_path).constData()) != 0)
                m_why += QStringLiteral("; what was added could not be taken back: ") + SystemError(errno);
            setErrorString(m_why);
            QIODevice::close();
            return false;
        }
    }
    QIODevice::close();
    return true;
}

void CheckedFile::TakeBack()
{
    if (m_appendFd < 0)
        return;
    const bool back = m_existed ? ::ftruncate(m_appendFd, m_before) == 0
                                : ::unlink(QFile::encodeName(m_path).constData()) == 0;
    const int error = errno;
    ::close(m_appendFd);
    m_appendFd = -1;
    if (!m_failed)
        return;
    m_why += back ? QStringLiteral("; the file was left as it was")
                  : QStringLiteral("; what was added could not be taken back: ") + SystemError(error);
    setErrorString(m_why);
}

void CheckedFile::Cancel()
{
    m_held.clear();
    if (m_mode == Mode::Replace) {
        if (m_copy.isOpen()) {
            // A cancelled commit removes the copy.
            m_copy.cancelWriting();
            m_copy.commit();
        }
    } else {
        TakeBack();
    }
    if (isOpen())
        QIODevice::close();
}

bool CheckedFile::WriteWhole(const QString& path, Mode mode, const QByteArray& bytes, QString* why, bool* refused)
{
    CheckedFile file(path, mode);
    const bool ok = file.Open() && file.write(bytes) == bytes.size() && file.Commit();
    if (!ok) {
        file.Cancel();
        if (why)
            *why = file.ErrorString();
    }
    if (refused)
        *refused = file.Refused();
    return ok;
}

} // namespace halv
