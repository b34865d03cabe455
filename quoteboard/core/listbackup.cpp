#include "quoteboard/core/listbackup.h"

#include "platform/folders.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/valuetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    for (const QString& name : Folders::filesWithExtension(from, qb::Text(qb::kListFileSuffix))) {
        const QString src = in.filePath(name);
        if (!QFileInfo(src).isFile())
            continue;
        const QString dst = out.filePath(name);
        const QString part = dst + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(src, part))
            return fail(QStringLiteral("cannot copy %1 to %2").arg(src, to));
        QFile::remove(dst);
        if (!QFile::rename(part, dst)) {
            QFile::remove(part);
            return fail(QStringLiteral("cannot replace %1").arg(dst));
        }
    }
    return true;
}

} // namespace halv
