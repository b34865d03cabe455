#include "platform/printfile.h"

#include "platform/checkedfile.h"
#include "platform/dialogs.h"
#include "platform/platformlog.h"

#include <QFileInfo>
#include <QObject>
#include <QPrinter>

#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halv {

namespace {

// Qt's PDF engine opens its output by name and drops the errors of its
// writes: it is given a file in memory, where no disk can fill, by the name
// the process sees it under.
QString MemoryFileName(int fd)
{
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

// The whole of what the copy holds; false when it cannot be read.
bool ReadCopy(int fd, QByteArray& bytes)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    bytes.resize(qsizetype(st.st_size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A PDF is whole when it starts as one and its last line is the end mark,
// which its engine writes last of all.
bool IsWholePdf(const QByteArray& bytes)
{
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

} // namespace

PrintFile::PrintFile(QPrinter& printer) : m_printer(printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    m_target = printer.outputFileName();
    m_copy = ::memfd_create("halv-print", MFD_CLOEXEC);
    if (m_copy < 0)
        m_why = QObject::tr("no room in memory for the document: %1").arg(qt_error_string(errno));
    // Without a copy the printer gets a name no file can have, so that its
    // document does not start rather than write into the target unchecked.
    printer.setOutputFileName(m_copy >= 0 ? MemoryFileName(m_copy) : QStringLiteral("/dev/null/no-copy"));
}

PrintFile::~PrintFile()
{
    GiveBack();
}

void PrintFile::GiveBack()
{
    if (m_copy >= 0)
        ::close(m_copy);
    m_copy = -1;
    if (!m_target.isEmpty() && m_printer.outputFileName() != m_target)
        m_printer.setOutputFileName(m_target);
}

bool PrintFile::Commit(bool drawn)
{
    const bool printed = drawn && m_printer.printerState() != QPrinter::Error;
    if (m_target.isEmpty()) {
        if (!printed)
            m_why = QObject::tr("the printer did not take the document");
        return printed;
    }
    if (m_copy < 0) { // why was said when the copy could not be made
        GiveBack();
        return false;
    }
    QByteArray bytes;
    if (!printed)
        m_why = QObject::tr("the document could not be made");
    else if (!ReadCopy(m_copy, bytes))
        m_why = QObject::tr("the document could not be read back: %1").arg(qt_error_string(errno));
    else if (!IsWholePdf(bytes))
        m_why = QObject::tr("the document was not made whole");
    GiveBack();
    if (!m_why.isEmpty())
        return false;
    return CheckedFile::WriteWhole(m_target, CheckedFile::Mode::Replace, bytes, &m_why);
}

bool PrintFile::Finish(QWidget* parent, bool drawn, const QString& caption)
{
    const bool existed = !m_target.isEmpty() && QFileInfo::exists(m_target);
    if (Commit(drawn))
        return true;
    qCWarning(lcPrint, "printing to %s failed: %s", qUtf8Printable(m_target.isEmpty() ? QStringLiteral("the printer") : m_target),
              qUtf8Printable(m_why));
    QString text = m_target.isEmpty() ? QObject::tr("The document could not be printed.\n\n%1").arg(m_why)
                                      : QObject::tr("Cannot print to %1.\n\n%2").arg(m_target, m_why);
    if (existed && !m_why.contains(QLatin1String("left as it was")))
        text += QObject::tr("\n\nThe file was left as it was.");
    Dialogs::messageBox(parent, text, caption.isEmpty() ? QObject::tr("Print") : caption, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

} // namespace halv
