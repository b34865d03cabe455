#pragma once

// Documents the user names (lists, portfolios) are read whole: a pipe, a
// device or a folder given as one would never end or never read, so only a
// regular file (also through links) is opened.

#include <QFile>
#include <QString>

namespace halv {

// Opens file's path for reading when it is a regular file. On failure why
// (when given) holds the cause in words a user can act on.
bool OpenRegularFile(QFile& file, QString* why = nullptr);

// Empty when path is a regular file (or none), else why it is not read,
// worded as the system words its errors.
QString NotARegularFile(const QString& path);

} // namespace halv
