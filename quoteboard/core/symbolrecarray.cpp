/*
 * Tells apart the symbols of one hash bucket by comparing their full text, with one search serving
 * both overloads.
 */
#include "quoteboard/core/symbolrecarray.h"

namespace halv {

SYMBOL_DATA* CSymbolRecArray::Find(const QString& symbol)
{
    for (auto it = rbegin(); it != rend(); ++it)
        if (it->symbol == symbol)
            return &*it;
    return nullptr;
}

const SYMBOL_DATA* CSymbolRecArray::Find(const QString& symbol) const
{
    return const_cast<CSymbolRecArray*>(this)->Find(symbol);
}

} // namespace halv
