#pragma once

// The suite's data folder below the user's documents folder, and single text
// values of the registry addressed by one full path.

#include "platform/registrystore.h"

#include <QString>

class CHalvRegBase {
public:
    CHalvRegBase();
    virtual ~CHalvRegBase() = default;

    QString GetBaseFolder() const { return m_baseDataFolder; }

    static bool CreateFolder(const QString& path);

    // The folder named by the value, or base folder + subFolder when the value
    // cannot be read. The default folder is created first in either case; a
    // folder the registry names is not.
    QString GetFolderSetting(const QString& valuePath, const QString& subFolder) const;

    static QString ReadRegString(const QString& valuePath, const QString& defaultText,
                                 halv::HKEY root = halv::HKEY_CURRENT_USER);
    // Always writes, as REG_SZ, creating the key when missing.
    static void WriteRegString(const QString& valuePath, const QString& text,
                               halv::HKEY root = halv::HKEY_CURRENT_USER);

protected:
    QString m_documentsFolder;
    QString m_baseDataFolder;
};
