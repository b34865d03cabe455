#pragma once

// Documents the user names (lists, portfolios, exports, the settings file)
// are read and written whole: a pipe, a device, a socket or a folder given as
// one would never end, never read, block the window or take bytes meant for a
// file, and a save would replace it with a file. Only a regular file (also
// through links), or for a write a name that does not exist yet, is opened.
// The check by name keeps devices from being opened at all; what is opened
// is checked again on its descriptor, and a save's target again just before
// the save's copy is renamed over it, for a node put there in between.

#include <QFile>
#include <QString>

#include <sys/stat.h>

class QSaveFile;

namespace halv {

// What path names when it is neither a regular file (also through links) nor
// missing: "a folder", "a named pipe (FIFO)", "a character device", "a block
// device", "a socket" or "a loop of links". Empty otherwise.
QString NonRegularKind(const QString& path);

// Empty when path is a regular file (or none), else why it is not read,
// worded as the system words its errors.
QString NotARegularFile(const QString& path);

// Empty when a save or an export may write path: it does not exist yet or is
// a regular file. Otherwise why not, with the path and what it is.
QString NotAWriteTarget(const QString& path);

// Empty unless path is an existing file that a write must leave alone: one
// with no write bit at all (the read-only mark, which binds the superuser
// too) or one this user may not write. Otherwise "<path> is read-only".
QString ReadOnlyTarget(const QString& path);

// A descriptor (close-on-exec) on what path names, opened with the open(2)
// flags given, when that is a regular file; -1 otherwise, why (when given)
// worded as NotARegularFile words it or as the system's error, and errno the
// open's or EINVAL. The kind is read from the descriptor itself, so a node
// put in the path's place after an earlier check is not taken, and the open
// never waits on a pipe. st (when given) receives the file's status.
int OpenRegularDescriptor(const QString& path, int flags, QString* why = nullptr, struct stat* st = nullptr);

// Opens file's path for reading when it is a regular file. On failure why
// (when given) holds the cause in words a user can act on. The file is
// opened on its descriptor (see OpenRegularDescriptor).
bool OpenRegularFile(QFile& file, QString* why = nullptr);

// Opens path into file (unbuffered) to add to its end, creating it when
// missing, when it is a regular file; the same refusals, a read-only file
// too (see ReadOnlyTarget), and never waits on a pipe, even one put in the
// path's place after the check. The file is opened on its descriptor: its
// fileName() is empty.
bool OpenRegularFileToAppend(const QString& path, QFile& file, QString* why = nullptr);

// Commits a save: file's new copy, written beside its target, is renamed
// over the target when that is still a regular file or missing, checked at
// the last moment. A pipe, a device, a socket or a folder put in the
// target's place while the copy was written is left as it is, the copy is
// dropped and why (when given) says so as NotAWriteTarget does.
bool CommitSave(QSaveFile& file, QString* why = nullptr);

} // namespace halv
