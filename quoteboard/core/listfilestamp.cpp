#include "quoteboard/core/listfilestamp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace halv {

CListFileStamp CListFileStamp::Of(const QString& path)
{
    CListFileStamp stamp;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return stamp;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return stamp;
    const QFileInfo info(path);
    stamp.m_size = info.size();
    stamp.m_modified = info.lastModified();
    stamp.m_hash = hash.result();
    return stamp;
}

} // namespace halv
