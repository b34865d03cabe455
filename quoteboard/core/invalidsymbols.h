#pragma once

// Symbols the feed did not know. Their rows become comment rows that name the
// symbol as invalid; the file keeps them as symbols ("Symbols="), so that the
// rows get their message again when the list is opened.

#include <QString>
#include <QStringList>

#include <vector>

namespace halv {

class CRowTextMap;
class CSymbolMap;

class CInvalidSymbols {
public:
    CInvalidSymbols(CSymbolMap& symbols, CRowTextMap& annotations);

    // The comment text of a row whose symbol is invalid.
    static QString RowText(const QString& symbol);

    // Takes the symbol out of rows and gives them its row text; "" when the
    // list does not hold the symbol.
    QString MarkSymbolInvalid(const QString& symbol, const std::vector<int>& rows);
    void RemoveDuplicates();
    // The complete "Symbols=" value: the symbol rows, then each invalid symbol
    // that still has rows showing its message. A symbol without any leaves
    // the list.
    QString WriteSymbolsText();
    // The complete "Annotations=" value, without the invalid rows.
    QString WriteAnnotationsText();
    // Reads "Annotations="; older files keep invalid rows there, which go
    // back to the symbol rows.
    void ReadAnnotationsText(QStringView text);

    const QStringList& Symbols() const { return m_symbols; }
    void RemoveAll() { m_symbols.clear(); }

private:
    CSymbolMap& m_symbolMap;
    CRowTextMap& m_annotations;
    QStringList m_symbols; // in the order they were marked
};

} // namespace halv
