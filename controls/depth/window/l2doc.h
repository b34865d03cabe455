#pragma once

// The level-2 side of a depth window: the book it watches in the level-2
// store for the frame's window.

#include "controls/depth/window/depthdocument.h"

namespace halv::depth {

class CL2Doc : public CDepthDocument {
public:
    using CDepthDocument::CDepthDocument;
    ~CL2Doc() override;

    // Moves the watch to symbol (none for an empty one). The book already
    // watched is not watched a second time.
    void SetSymbol(const QString& symbol, Hwnd window, bool spread);
};

} // namespace halv::depth
