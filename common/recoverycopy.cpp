/*
 * Tries each distinct folder in turn, picks a free recovery name there and leaves the actual
 * saving to the caller's write function, stopping at its first success.
 */
#include "common/recoverycopy.h"

#include <QDir>
#include <QFileInfo>

namespace halv {

namespace {
const QString kRecoveryName = QStringLiteral("%1 (recovered)");
const QString kRecoveryNameNumbered = QStringLiteral("%1 (recovered %2)");
} // namespace

RecoveryCopy::Outcome RecoveryCopy::Keep(const QStringList& folders, const QString& base, const QString& extension,
                                         const QString& own, const Write& write)
{
    const QString ownPath = own.isEmpty() ? QString() : QFileInfo(own).absoluteFilePath();
    QStringList tried;
    Outcome out;
    for (const QString& given : folders) {
        const QString folder = QFileInfo(given).absoluteFilePath();
        if (tried.contains(folder))
            continue;
        tried << folder;
        QString path;
        // The empty path forces a first pass. With base "list" and extension "wat", taken names
        // lead from "list (recovered).wat" to "list (recovered 2).wat". ownPath is tested
        // separately because the document's own file may no longer exist on disk.
        for (int n = 1; path.isEmpty() || QFileInfo::exists(path) || path == ownPath; ++n)
            path = QDir(folder).absoluteFilePath((n == 1 ? kRecoveryName.arg(base)
                                                         : kRecoveryNameNumbered.arg(base).arg(n))
                                                 + QLatin1Char('.') + extension);
        out.tried = path;
        if (write(path, &out.why)) {
            out.kept = path;
            // Drops the refusal an earlier folder may have left.
            out.why.clear();
            return out;
        }
    }
    return out;
}

} // namespace halv
