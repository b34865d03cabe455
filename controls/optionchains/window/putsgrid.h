#pragma once

// The puts grid of the chain window (control 1003).

#include "controls/optionchains/window/optionchainsgrid.h"

namespace halv::optionchains {

class CPutsGrid : public COptionChainsGrid {
    Q_OBJECT
public:
    using COptionChainsGrid::COptionChainsGrid;

    // Prints every page, numbered on from pagesBefore of totalPages, the
    // title followed by "  - PUTS". Answers the page number last printed.
    int PrintGrid(int pagesBefore, int totalPages, const QString& title, bool continuePrinting, QPainter& painter,
                  PrintInfo& info);
};

} // namespace halv::optionchains
