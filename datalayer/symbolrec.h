#pragma once

// Base of the level-1 and level-2 symbol records: the record kind and the
// symbol hash are what a paint message carries to the windows on the
// record's list.

#include "datalayer/datalayermessages.h"
#include "platform/smalltext.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halv {

// Delivers one paint message; the stores post through it (postMessage by
// default) so that a benchmark can count paints instead of queueing them.
using PaintPoster = std::function<void(Hwnd, MsgId, WParam, LParam)>;

class CSymbolRec {
public:
    enum Kind : int { kLevel1 = 1, kLevel2 = 2 };

    CSymbolRec(int kind, std::string symbol);
    virtual ~CSymbolRec();

    // h = h * 33 + c over the symbol from its last byte to its first, each
    // byte taken as a signed char, in unsigned 32-bit arithmetic. Windows key
    // their rows by it, so it must not change.
    static uint32_t HashSymbol(std::string_view symbol);

    int kind() const { return m_kind; }
    uint32_t hash() const { return m_hash; }
    std::string_view symbol() const { return m_symbol.view(); }

    // The windows to tell of a change, in registration order; a window may
    // stand in it more than once.
    const std::vector<Hwnd>& Windows() const { return m_windows; }
    void AddWindow(Hwnd window) { m_windows.push_back(window); }
    // Removes every occurrence; the number removed.
    size_t RemoveWindow(Hwnd window);
    bool HasWindows() const { return !m_windows.empty(); }

    // The paint message (kind, hash) to every window of the list, in order;
    // without a poster it goes through postMessage.
    void PostPaint(const PaintPoster& post) const;
    void PostPaint() const;
    // postMessage as a PaintPoster: the stores' default.
    static void PostToWindow(Hwnd window, MsgId msg, WParam wParam, LParam lParam);

private:
    int m_kind;
    uint32_t m_hash;
    SmallText m_symbol; // half a std::string: every watched symbol has one
    std::vector<Hwnd> m_windows;
};

} // namespace halv
