#pragma once

// The level-1 side of a depth window: the symbol it watches in the level-1
// store (quote, fundamentals, trades) for the frame's window.

#include "controls/depth/window/depthdocument.h"

namespace halv::depth {

class CL1Doc : public CDepthDocument {
public:
    using CDepthDocument::CDepthDocument;
    ~CL1Doc() override;

    // Watches symbol for window. The first symbol names the client on both
    // links; a different one ends the previous watch. The symbol already
    // watched is not watched a second time.
    void SetSymbol(const QString& symbol, Hwnd window);

private:
    bool m_named = false;
};

} // namespace halv::depth
