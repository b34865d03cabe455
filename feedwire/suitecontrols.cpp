/*
 * Looks a control up by command id in the constexpr table, first match in table order, null for an
 * unknown id.
 */
#include "feedwire/suitecontrols.h"

namespace halv {

const SuiteControls::Entry* SuiteControls::findCommand(unsigned commandId)
{
    for (const Entry& e : kEntries)
        if (e.commandId == commandId)
            return &e;
    return nullptr;
}

} // namespace halv
