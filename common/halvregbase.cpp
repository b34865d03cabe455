/*
 * Builds the suite's data folder path once, at construction, and reads or writes registry texts
 * through a CRegistryValue made for each call. GetFolderSetting joins both: the folder below the
 * base serves as the default of the registry read.
 */
#include "common/halvregbase.h"

#include "common/registryvalue.h"
#include "platform/folders.h"

CHalvRegBase::CHalvRegBase()
    : m_documentsFolder(halv::Folders::documentsFolder()),
      m_baseDataFolder(m_documentsFolder + QStringLiteral("/Halv"))
{
}

bool CHalvRegBase::CreateFolder(const QString& path)
{
    return halv::Folders::createFolder(path);
}

QString CHalvRegBase::GetFolderSetting(const QString& valuePath, const QString& subFolder) const
{
    // Nothing is put between the two parts, so subFolder must bring its own leading slash, as
    // "/Halv" does above.
    const QString defaultFolder = m_baseDataFolder + subFolder;
    CreateFolder(defaultFolder);
    return ReadRegString(valuePath, defaultFolder, halv::HKEY_CURRENT_USER);
}

QString CHalvRegBase::ReadRegString(const QString& valuePath, const QString& defaultText,
                                    halv::HKEY root)
{
    CRegistryValue value;
    value.SetPath(valuePath, defaultText, true, root);
    return value.Read();
}

void CHalvRegBase::WriteRegString(const QString& valuePath, const QString& text, halv::HKEY root)
{
    CRegistryValue value;
    value.SetPath(valuePath, QString(), true, root);
    value.Write(text);
}
