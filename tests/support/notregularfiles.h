#pragma once

// Paths that name no regular file, as a hostile user or a slip gives them
// for a document: a pipe nobody writes, a device without end, a folder and
// a loop of links. A reader that does not check would hang or fail late.

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace halvtest {

inline std::vector<std::pair<QString, QString>> NotRegularFiles(const QString& folder, const QString& suffix)
{
    QDir().mkpath(folder);
    const QString fifo = folder + QStringLiteral("/pipe") + suffix;
    const QString zero = folder + QStringLiteral("/zero") + suffix;
    const QString dir = folder + QStringLiteral("/folder") + suffix;
    const QString loop = folder + QStringLiteral("/loop") + suffix;
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    QFile::link(QStringLiteral("/dev/zero"), zero);
    QDir().mkpath(dir);
    QFile::link(loop, loop);
    return {{QStringLiteral("pipe"), fifo}, {QStringLiteral("device"), zero}, {QStringLiteral("folder"), dir},
            {QStringLiteral("link loop"), loop}};
}

} // namespace halvtest
