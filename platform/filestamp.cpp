#include "platform/filestamp.h"

#include "platform/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <vector>

namespace halv {

namespace {

constexpr qint64 kReadChunk = 64 * 1024;

} // namespace

FileStamp FileStamp::Of(const QString& path)
{
    FileStamp stamp;
    QFile file(path);
    if (!OpenRegularFile(file))
        return stamp;
    // The stamp never leaves the process and only tells whether the bytes
    // changed: QHash's own hash, chained over the chunks, does that at a
    // small part of a cryptographic hash's cost on a large file.
    std::vector<char> chunk(size_t(kReadChunk), '\0');
    size_t hash = 0;
    for (;;) {
        const qint64 n = file.read(chunk.data(), qint64(chunk.size()));
        if (n < 0)
            return stamp;
        if (n == 0)
            break;
        hash = qHashBits(chunk.data(), size_t(n), hash);
    }
    const QFileInfo info(path);
    stamp.m_size = info.size();
    stamp.m_modified = info.lastModified();
    stamp.m_hash = QByteArray::number(quint64(hash), 16);
    return stamp;
}

} // namespace halv
