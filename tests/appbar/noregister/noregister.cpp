// A control library without the register entry: it can make no control known
// by itself, so a registration passes it over.
#include "platform/controlplugin.h"

HALV_CONTROL_EXPORT halv::HostedControl* HalvCreateControl(const char*, QWidget*)
{
    return nullptr;
}
