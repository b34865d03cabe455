#pragma once

// Base of the level-1 and level-2 symbol records: the record kind and the
// symbol hash are what a paint message carries to the windows.

#include <cstdint>
#include <string>
#include <string_view>

namespace halv {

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
    const std::string& symbol() const { return m_symbol; }

private:
    int m_kind;
    uint32_t m_hash;
    std::string m_symbol;
};

} // namespace halv
