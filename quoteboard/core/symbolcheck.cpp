/*
 * Turns raw text into a candidate symbol: separators are removed or blanked, then Check settles
 * the case and refuses what cannot be one symbol.
 */
#include "quoteboard/core/symbolcheck.h"

#include "quoteboard/core/quoteboardconstants.h"

namespace halv {

bool CSymbolCheck::Check(QString& text)
{
    text = text.trimmed();
    if (text.count(QLatin1Char(' ')) >= 2 || text.contains(QLatin1Char(',')))
        return false;
    bool hasUpper = false;
    for (const QChar c : text)
        hasUpper = hasUpper || c.isUpper();
    // One capital keeps the text as typed: "ibm" becomes "IBM", while "brK" stays.
    if (!hasUpper)
        text = text.toUpper();
    return true;
}

QString CSymbolCheck::TypedText(QString text)
{
    return text.remove(QLatin1Char(';'));
}

QString CSymbolCheck::PasteLine(QString line)
{
    for (const char c : {'\t', '\n', '\r', ':', ';'})
        line.replace(QLatin1Char(c), QLatin1Char(' '));
    return line.left(qb::kPasteLineLength);
}

} // namespace halv
