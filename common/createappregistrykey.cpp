/*
 * Opens or creates a key under HKEY_CURRENT_USER and succeeds only when the reported disposition
 * is one of the two known ones.
 */
#include "common/createappregistrykey.h"

#include "platform/dialogs.h"

bool CreateAppRegistryKey(halv::HKEY* key, const QString& keyPath, const QString& errorWord)
{
    halv::RegDisposition disposition{};
    if (halv::RegCreateKeyEx(halv::HKEY_CURRENT_USER, keyPath, halv::KeyAllAccess, key,
                             &disposition)
        != halv::kRegSuccess)
        return false;
    if (disposition == halv::RegDisposition::CreatedNew
        || disposition == halv::RegDisposition::OpenedExisting)
        return true;
    // Reached only after a successful call; a failed one returns false with no message.
    halv::afxMessageBox(errorWord + QStringLiteral(" Registry key unknown error"), halv::MB_OK);
    return false;
}
