#pragma once

// The status bar's two texts: the row counts with a passing text and the
// enabled alerts, and the greeks settings in force.

#include "controls/optionchains/engine/optionchainssettings.h"

#include <QString>

namespace halv::optionchains {

class CGreeksStatus {
public:
    static QString CountsText(int calls, int puts, const QString& text, int enabledAlerts);
    static QString GreeksText(const COptionChainsSettings& settings);
    // "on request", "always", "every N minute(s)" or empty.
    static QString ModeText(const COptionChainsSettings& settings);
};

} // namespace halv::optionchains
