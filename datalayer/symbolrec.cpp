/*
 * Keeps a symbol's hash beside its text, and tells the listed windows of a change by a message
 * that carries only kind and hash, so a receiver has to map the hash back to a symbol.
 */
#include "datalayer/symbolrec.h"

#include <algorithm>
#include <utility>

namespace halv {

// Members initialise in declaration order, so the hash is taken before the move empties the
// parameter.
CSymbolRec::CSymbolRec(int kind, std::string symbol)
    : m_kind(kind), m_hash(HashSymbol(symbol)), m_symbol(std::move(symbol))
{
}

CSymbolRec::~CSymbolRec() = default;

uint32_t CSymbolRec::HashSymbol(std::string_view symbol)
{
    uint32_t h = 0;
    // "AB" gives 66, then 66 * 33 + 65 = 2243; an empty symbol gives 0.
    for (auto it = symbol.rbegin(); it != symbol.rend(); ++it)
        h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*it)));
    return h;
}

size_t CSymbolRec::RemoveWindow(Hwnd window)
{
    return std::erase(m_windows, window);
}

void CSymbolRec::PostPaint(const PaintPoster& post) const
{
    const MsgId msg = PaintMessage();
    for (Hwnd window : m_windows)
        post(window, msg, static_cast<WParam>(m_kind), static_cast<LParam>(m_hash));
}

void CSymbolRec::PostPaint() const
{
    PostPaint(PostToWindow);
}

void CSymbolRec::PostToWindow(Hwnd window, MsgId msg, WParam wParam, LParam lParam)
{
    postMessage(window, msg, wParam, lParam);
}

} // namespace halv
