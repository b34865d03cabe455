#include "datalayer/symbolrec.h"

#include <utility>

namespace halv {

CSymbolRec::CSymbolRec(int kind, std::string symbol)
    : m_kind(kind), m_hash(HashSymbol(symbol)), m_symbol(std::move(symbol))
{
}

CSymbolRec::~CSymbolRec() = default;

uint32_t CSymbolRec::HashSymbol(std::string_view symbol)
{
    uint32_t h = 0;
    for (auto it = symbol.rbegin(); it != symbol.rend(); ++it)
        h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*it)));
    return h;
}

} // namespace halv
