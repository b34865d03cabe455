#include "quoteboard/core/listfilestamp.h"

#include "quoteboard/core/quoteboardconstants.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <vector>

namespace halv {

CListFileStamp CListFileStamp::Of(const QString& path)
{
    CListFileStamp stamp;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return stamp;
    // The stamp never leaves the process and only tells whether the bytes
    // changed: QHash's own hash, chained over the chunks, does that at a
    // small part of a cryptographic hash's cost on a large list.
    std::vector<char> chunk(size_t(qb::kReadChunk));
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
