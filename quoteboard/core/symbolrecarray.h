#pragma once

// The symbols of a watch list that share one hash, each with the rows that
// show it.

#include <QString>

#include <vector>

namespace halv {

struct SYMBOL_DATA {
    QString symbol;        // without leading and trailing blanks
    std::vector<int> rows; // in the order they were added
};

class CSymbolRecArray : public std::vector<SYMBOL_DATA> {
public:
    // The entry of symbol (compared case-sensitively), searched from the
    // last; null when absent.
    SYMBOL_DATA* Find(const QString& symbol);
    const SYMBOL_DATA* Find(const QString& symbol) const;
};

} // namespace halv
