/*
 * Helpers that list, read and plant values under one per-user settings key; they share no state
 * but that key.
 */
#pragma once

// The option chains key as the tests read it: value names in the order they
// were first written, and single texts.

#include "controls/optionchains/engine/optionchainsconstants.h"
#include "platform/registrystore.h"

#include <QStringList>

namespace chaintest {

// An empty list means either that the key could not be opened or that it holds no values.
inline QStringList valueNames()
{
    QStringList names;
    halv::HKEY key = nullptr;
    if (halv::RegOpenKeyEx(halv::HKEY_CURRENT_USER, halv::optionchains::kSettingsKey, halv::KeyRead, &key)
        != halv::kRegSuccess)
        return names;
    // No count is asked for first: the index climbs until a call does not succeed, so an error
    // also ends the list.
    for (uint32_t i = 0;; ++i) {
        QString name;
        uint32_t type = 0;
        if (halv::RegEnumValue(key, i, &name, &type, nullptr, nullptr) != halv::kRegSuccess)
            break;
        names.append(name);
    }
    halv::RegCloseKey(key);
    return names;
}

// The fallback text keeps an absent value distinct from one stored empty.
inline QString text(const char* name)
{
    return halv::RegistryStore::readString(halv::RegRoot::CurrentUser, halv::optionchains::kSettingsKey,
                                           QString::fromLatin1(name), QStringLiteral("<missing>"));
}

inline void store(const char* name, const QString& value)
{
    halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::optionchains::kSettingsKey,
                                     QString::fromLatin1(name), value);
}

} // namespace chaintest
