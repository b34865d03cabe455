#include "common/createappregistrykey.h"

#include <QDebug>

namespace {

void logMessage(const QString& text)
{
    qWarning().noquote() << text;
}

AppRegistryKeyMessage g_show = logMessage;

} // namespace

AppRegistryKeyMessage SetAppRegistryKeyMessage(AppRegistryKeyMessage show)
{
    const AppRegistryKeyMessage before = g_show;
    g_show = show ? show : logMessage;
    return before;
}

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
    g_show(errorWord + QStringLiteral(" Registry key unknown error"));
    return false;
}
