#include "platform/regularfile.h"

#include <QFileInfo>

namespace halv {

QString NotARegularFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return {};
    if (info.isDir())
        return QStringLiteral("Is a folder, not a file");
    return QStringLiteral("Not a regular file (a device, a pipe or a socket)");
}

bool OpenRegularFile(QFile& file, QString* why)
{
    const QString notRegular = NotARegularFile(file.fileName());
    if (!notRegular.isEmpty()) {
        if (why)
            *why = notRegular;
        return false;
    }
    if (file.open(QIODevice::ReadOnly))
        return true;
    if (why)
        *why = file.errorString();
    return false;
}

} // namespace halv
