#pragma once

// What a file was when this process last read or wrote it: its size, its
// modification time and a hash of its bytes. Another program's save changes
// at least one of them, so a save can ask before it overwrites.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace halv {

class FileStamp {
public:
    // The file at path now; an empty stamp when it cannot be read.
    static FileStamp Of(const QString& path);

    bool IsEmpty() const { return m_hash.isEmpty(); }
    bool operator==(const FileStamp&) const = default;

private:
    int64_t m_size = -1;
    QDateTime m_modified;
    QByteArray m_hash;
};

} // namespace halv
