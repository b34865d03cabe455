/*
 * Turns the stored number into a yes or no and writes a new choice back as text.
 */
#include "appbar/autoconnect.h"

#include "appbar/appbarlog.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

using namespace halv;

namespace {
const QString kValueName = QStringLiteral("AutoConnect");
}

bool GetAutoConnect()
{
    // Only the low 16 bits count, so a stored 65536 reads as false.
    return static_cast<unsigned short>(
               RegistryStore::readNumberTextOrWriteDefault(RegRoot::CurrentUser, kFeedStartupKey, kValueName, 0))
        != 0;
}

void SetAutoConnect(unsigned short value)
{
    // A failed write is only logged; the caller is not told.
    if (RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, kValueName, QString::number(value))
        != kRegSuccess)
        qCWarning(lcAppBar, "the auto-connect choice %u was not saved", unsigned(value));
}
