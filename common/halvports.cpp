/*
 * Hands a port's value name and numeric default to FeedPorts::read; the default text is not used.
 */
#include "common/halvports.h"

#include "feedwire/feedports.h"

#include <QString>

CHalvPorts::~CHalvPorts() = default;

unsigned short CHalvPorts::GetPort(const char* valueName, const char* /*defaultText*/,
                                   unsigned short defaultPort)
{
    return halv::FeedPorts::read(QString::fromLatin1(valueName), defaultPort);
}
