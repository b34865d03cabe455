/*
 * Holds the document's single level-2 watch, ending the old one before the next begins.
 */
#include "controls/depth/window/l2doc.h"

#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/engine/depthstores.h"

namespace halv::depth {

CL2Doc::~CL2Doc()
{
    if (!m_symbol.isEmpty())
        m_stores.UnwatchLevel2(m_symbol.toStdString(), m_window);
}

void CL2Doc::SetSymbol(const QString& symbol, Hwnd window, bool spread)
{
    const bool same = m_symbol == symbol && m_window == window;
    if (!same && !m_symbol.isEmpty())
        m_stores.UnwatchLevel2(m_symbol.toStdString(), m_window);
    if (!same && !symbol.isEmpty())
        m_stores.WatchLevel2(symbol.toStdString(), window, spread);
    m_symbol = symbol;
    m_window = window;
    // The views are refreshed even when the watch stays, so asking again for the shown symbol
    // redraws them.
    UpdateAllViews(nullptr, depth::kHintNone);
}

} // namespace halv::depth
