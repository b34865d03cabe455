#pragma once

// What the formula table needs of its document: the symbol rows, the column
// set, the extent of the list and the live values of the watched symbols.

#include <QString>

namespace halv {

class CColumnMap;
class CSymbolMap;

class CFormulaDocument {
public:
    virtual ~CFormulaDocument() = default;
    virtual const CSymbolMap& FormulaSymbols() const = 0;
    virtual const CColumnMap& FormulaColumns() const = 0;
    // The highest row that holds a symbol, an annotation or a formula.
    virtual int LastUsedRow() const = 0;
    virtual int TrailingRows() const = 0;
    // A catalogue row's value for the symbol; 0.0 without a feed connection.
    virtual double GetQuoteValue(const QString& symbol, int catalogRow) const = 0;
    virtual double GetFundamentalValue(const QString& symbol, int catalogRow) const = 0;
};

} // namespace halv
