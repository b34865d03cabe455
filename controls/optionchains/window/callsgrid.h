#pragma once

// The calls grid of the chain window (control 1002).

#include "controls/optionchains/window/optionchainsgrid.h"

namespace halv::optionchains {

class CCallsGrid : public COptionChainsGrid {
    Q_OBJECT
public:
    using COptionChainsGrid::COptionChainsGrid;

    // Prints every page, numbered from 1 of totalPages; the title gains
    // " - CALLS" for option lists ("o", "fo"). Answers the pages printed.
    int PrintGrid(const QString& typeCode, int totalPages, const QString& title, bool continuePrinting,
                  QPainter& painter, PrintInfo& info);
};

} // namespace halv::optionchains
