/*
 * Turns the rows of rejected symbols into comment rows, and sorts the two kinds apart again when a
 * list is written or read. No row numbers are stored with a marked symbol: its rows are found by
 * comparing annotations with the text RowText builds. Both writers rely on that match, so a row
 * goes out either under its symbol or as an annotation. The symbol map and the annotations are
 * held by reference and must outlive this object.
 */
#include "quoteboard/core/invalidsymbols.h"

#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/rowtextmap.h"
#include "quoteboard/core/symbolmap.h"
#include "quoteboard/core/valuetext.h"

#include <QHash>
#include <QSet>

namespace halv {

using namespace qb;

CInvalidSymbols::CInvalidSymbols(CSymbolMap& symbols, CRowTextMap& annotations)
    : m_symbolMap(symbols), m_annotations(annotations)
{
}

QString CInvalidSymbols::RowText(const QString& symbol)
{
    if (symbol == Text(kCommaSymbol))
        return Text(kCommaSymbolText);
    return Text(kInvalidSymbolFormat).arg(symbol);
}

QString CInvalidSymbols::MarkSymbolInvalid(const QString& symbol, const std::vector<int>& rows)
{
    if (!m_symbolMap.HasSymbol(symbol))
        return {};
    const QString text = RowText(symbol);
    for (const int row : rows) {
        m_symbolMap.RemoveSymbolRow(symbol, row);
        m_annotations.SetText(row, text);
    }
    // Marking a symbol again appends it again; the writers drop duplicates first, or its rows
    // would be written twice.
    m_symbols.append(symbol);
    return text;
}

void CInvalidSymbols::RemoveDuplicates()
{
    m_symbols.removeDuplicates();
}

QString CInvalidSymbols::WriteSymbolsText()
{
    RemoveDuplicates();
    QString text = m_symbolMap.FormatSymbols();
    // The rows of each message, in one pass: a list of thousands of invalid
    // symbols is saved in a moment, not in one pass per symbol.
    QHash<QString, QString> rowsByText;
    // With the same message on rows 3 and 7, its entry becomes "3,7," and the symbol is later
    // written as "XYZ:3,7,;".
    for (const auto& [row, annotation] : m_annotations.Texts())
        rowsByText[annotation] += QString::number(row) + QLatin1Char(',');
    // Runs backwards so that removeAt leaves the indexes still to visit unchanged; the symbol
    // marked last is therefore written first.
    for (qsizetype i = m_symbols.size() - 1; i >= 0; --i) {
        const QString rows = rowsByText.value(RowText(m_symbols[i]));
        if (rows.isEmpty()) {
            m_symbols.removeAt(i);
            continue;
        }
        text += m_symbols[i] + QLatin1Char(':') + rows + QLatin1Char(';');
    }
    return text;
}

QString CInvalidSymbols::WriteAnnotationsText()
{
    RemoveDuplicates();
    QSet<QString> invalidTexts;
    for (const QString& symbol : std::as_const(m_symbols))
        invalidTexts.insert(RowText(symbol));
    // Filters into a separate map, so the messages stay in m_annotations while the list is open.
    CRowTextMap kept;
    for (const auto& [row, annotation] : m_annotations.Texts())
        if (!invalidTexts.contains(annotation))
            kept.SetText(row, annotation);
    return kept.WriteAnnotations();
}

void CInvalidSymbols::ReadAnnotationsText(QStringView text)
{
    const QString head = QStringLiteral("#\"");
    const QString tail = Text(kInvalidSymbolTail);
    QString rest;
    bool restored = false;
    while (!text.isEmpty()) {
        const QStringView entry = TakeItem(text, QLatin1Char(';'));
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        const QStringView annotation = colon < 0 ? QStringView() : entry.mid(colon + 1);
        // The size test demands at least one character between head and tail. A match also implies
        // a colon, since an entry without one has an empty annotation.
        if (annotation.startsWith(head) && annotation.endsWith(tail)
            && annotation.size() > head.size() + tail.size()) {
            const QString symbol = annotation.mid(head.size(), annotation.size() - head.size() - tail.size())
                                       .toString();
            const int row = ItemInt(entry.left(colon));
            // Only the exact row text of a symbol without quotes is a marked row.
            if (!symbol.contains(QLatin1Char('"')) && IsListRow(row)) {
                // The row returns as an ordinary symbol row and is not added to m_symbols; only
                // MarkSymbolInvalid does that.
                m_symbolMap.AddSymbol(symbol, row, false);
                restored = true;
                continue;
            }
        }
        rest += entry;
        rest += QLatin1Char(';');
    }
    if (restored)
        m_symbolMap.RebuildRowIndex();
    m_annotations.ReadAnnotations(rest);
}

} // namespace halv
