/*
 * Finds the documents folder, creates folder paths level by level and matches file names by their
 * ending. Nothing is cached, so each call asks the environment or the file system again.
 */
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace halv {

QString Folders::documentsFolder()
{
    // A variable set to an empty string counts as unset.
    const QString named = qEnvironmentVariable("HALV_DOCUMENTS");
    if (!named.isEmpty())
        return named;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool Folders::createFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;

    QString work = path;
    // Leaves exactly one '/' at the end, so each component in the loop ends at a slash.
    while (work.endsWith(QLatin1Char('/')))
        work.chop(1);
    work.append(QLatin1Char('/'));

    // The root is what precedes the first '/': empty for an absolute path.
    const qsizetype first = work.indexOf(QLatin1Char('/'));
    // "/x/y" gives an empty built and rest "x/y/"; the loop then tries "/x" and "/x/y".
    QString built = work.left(first);
    QString rest = work.mid(first + 1);

    QDir dir;
    bool failed = false;
    while (!rest.isEmpty() && !failed) {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        const QString component = rest.left(slash);
        rest.remove(0, slash + 1);
        if (component.isEmpty())
            continue; // a doubled '/'
        built += QLatin1Char('/') + component;
        if (QFileInfo(built).isDir())
            continue;
        failed = !dir.mkdir(built);
    }
    // A failure on the last folder is a failure too, though nothing is left.
    return rest.isEmpty() && !failed;
}

bool Folders::hasExtension(const QString& fileName, const QString& extension)
{
    // Compares plain text, so the dot matters: "wat" would also match "swat".
    return fileName.endsWith(extension, Qt::CaseInsensitive);
}

QStringList Folders::filesWithExtension(const QString& folder, const QString& extension)
{
    QStringList names;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        if (hasExtension(name, extension))
            names.append(name);
    return names;
}

} // namespace halv
