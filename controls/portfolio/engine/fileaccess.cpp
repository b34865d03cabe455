/*
 * Adds and removes paths in m_files, where each path stands at most once.
 */
#include "controls/portfolio/engine/fileaccess.h"

namespace halv::portfolio {

void CFileAccess::AddFile(const QString& path)
{
    if (!m_files.contains(path))
        m_files.append(path);
}

void CFileAccess::RemoveFile(const QString& path)
{
    m_files.removeAll(path);
}

} // namespace halv::portfolio
