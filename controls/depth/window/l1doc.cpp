/*
 * Keeps one level-1 watch per document in the shared stores, moves it when the symbol or window
 * changes, ends it on destruction, and refreshes the views after each change.
 */
#include "controls/depth/window/l1doc.h"

#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/engine/depthstores.h"

namespace halv::depth {

CL1Doc::~CL1Doc()
{
    if (!m_symbol.isEmpty())
        m_stores.UnwatchLevel1(m_symbol.toStdString(), m_window);
}

void CL1Doc::SetSymbol(const QString& symbol, Hwnd window)
{
    const bool same = m_symbol == symbol && m_window == window && !symbol.isEmpty();
    m_stores.SetTradeCapacity(depth::kTradeCapacity);
    if (!same)
        m_stores.WatchLevel1(symbol.toStdString(), window);
    if (!m_named) {
        m_stores.SetClientNames(depth::kClientName);
        m_named = true;
    } else if (!same && !m_symbol.isEmpty()) {
        // The old watch is ended by the symbol and window it was made with, so both fields change
        // only afterwards.
        m_stores.UnwatchLevel1(m_symbol.toStdString(), m_window);
    }
    m_symbol = symbol;
    m_window = window;
    UpdateAllViews(nullptr, depth::kHintNone);
}

} // namespace halv::depth
