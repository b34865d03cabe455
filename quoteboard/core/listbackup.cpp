#include "quoteboard/core/listbackup.h"

#include "platform/folders.h"
#include "platform/regularfile.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/valuetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace halv {

bool CListBackup::CountEvent(uint32_t& runCounts, bool autoBackup, uint32_t interval)
{
    if (m_events < qb::kUncountedListEvents) {
        ++m_events;
    } else {
        ++runCounts;
    }
    return autoBackup && runCounts >= interval;
}

namespace {

constexpr qint64 kCopyBlock = 64 * 1024;

// One list into the backup folder: a new copy beside the old one, each step
// checked, renamed over it only when whole. What stands at the name and is
// no file (a pipe, a device, a socket, a folder) is left as it is.
QString CopyList(const QString& src, const QString& dst)
{
    if (const QString notFile = NotAWriteTarget(dst); !notFile.isEmpty())
        return notFile;
    QFile in(src);
    QString why;
    if (!OpenRegularFile(in, &why))
        return QStringLiteral("cannot read %1: %2").arg(src, why);
    QSaveFile out(dst);
    // Unbuffered: a write that fails (a full disk) fails here, not unseen
    // inside the commit.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QStringLiteral("cannot write %1: %2").arg(dst, out.errorString());
    for (;;) {
        const QByteArray block = in.read(kCopyBlock);
        if (block.isEmpty()) {
            if (in.error() != QFileDevice::NoError || !in.atEnd()) {
                out.cancelWriting();
                return QStringLiteral("cannot read %1: %2").arg(src, in.errorString());
            }
            break;
        }
        // A write may take a part (a disk that fills): the rest is written
        // again, and the write that takes nothing says why.
        for (qint64 done = 0; done < block.size();) {
            const qint64 n = out.write(block.constData() + done, block.size() - done);
            if (n <= 0) {
                const QString error = out.errorString();
                out.cancelWriting();
                return QStringLiteral("cannot write %1: %2; the old copy was left as it was").arg(dst, error);
            }
            done += n;
        }
    }
    if (!CommitSave(out, &why))
        return QStringLiteral("cannot replace %1: %2").arg(dst, why);
    return {};
}

} // namespace

bool CListBackup::CopyLists(const QString& from, const QString& to, QString* error)
{
    auto fail = [&](const QString& why) {
        qCWarning(lcQuoteboard, "backup: %s", qUtf8Printable(why));
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo source(from);
    const QFileInfo target(to);
    if (!target.isDir())
        return fail(QStringLiteral("no backup folder %1").arg(to));
    if (source.exists() && source.canonicalFilePath() == target.canonicalFilePath())
        return fail(QStringLiteral("the backup folder is the lists folder %1").arg(to));
    const QDir in(from);
    const QDir out(to);
    // A list that cannot be copied keeps the others from nothing: each is
    // tried, and every failure is told.
    QStringList failures;
    for (const QString& name : Folders::filesWithExtension(from, qb::Text(qb::kListFileSuffix))) {
        const QString src = in.filePath(name);
        if (!QFileInfo(src).isFile())
            continue;
        if (const QString why = CopyList(src, out.filePath(name)); !why.isEmpty())
            failures << why;
    }
    if (!failures.isEmpty())
        return fail(failures.join(QLatin1Char('\n')));
    return true;
}

} // namespace halv
