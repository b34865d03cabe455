#pragma once

// The portfolio files to reopen at the next start, in order.

#include <QString>
#include <QStringList>

namespace halv::portfolio {

class CFileAccess {
public:
    // Appends path unless the list holds it already (exact comparison).
    void AddFile(const QString& path);
    void RemoveFile(const QString& path);
    void Clear() { m_files.clear(); }
    int Count() const { return int(m_files.size()); }
    bool IsEmpty() const { return m_files.isEmpty(); }
    const QStringList& Files() const { return m_files; }

private:
    QStringList m_files;
};

} // namespace halv::portfolio
