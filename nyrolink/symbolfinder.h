#pragma once

#include <string>
#include <string_view>

namespace nyro {

class Universe;

// The lookup port's symbol search, "SSS" (the line format is the symbol
// lookup server's, outside/symbollookup/symbolsearchline.h): instruments whose
// symbol starts with the text ("s") or whose name contains it ("d"), ignoring
// case, limited to the listed markets ("e") or security types ("t") named,
// sorted by symbol, at most kMaxResults of them.
class SymbolFinder {
public:
    static constexpr size_t kMaxResults = 200;

    // The whole answer to one request line, "!ENDMSG!," line included.
    static std::string answer(const Universe& universe, std::string_view line);
};

} // namespace nyro
