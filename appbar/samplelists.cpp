#include "appbar/samplelists.h"

#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString CSampleLists::InstalledSamplesFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/halv/samples"));
}

QStringList CSampleLists::CopySampleLists(const QString& from, const QString& to)
{
    QStringList copied;
    if (from.isEmpty() || to.isEmpty())
        return copied;
    const QDir source(from);
    if (!source.exists())
        return copied;
    // A fresh setup has no data folder yet: made here, so that the samples
    // are there at the first start, not only once something else made it.
    if (!halv::Folders::createFolder(to))
        return copied;
    const QFileInfoList files =
        source.entryInfoList({QStringLiteral("*.wat")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        // A link could lead anywhere: only the folder's own files are samples.
        if (file.isSymLink())
            continue;
        const QString target = QDir(to).filePath(file.fileName());
        if (QFileInfo::exists(target))
            continue;
        if (!QFile::copy(file.absoluteFilePath(), target))
            continue;
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        copied.append(file.fileName());
    }
    return copied;
}
