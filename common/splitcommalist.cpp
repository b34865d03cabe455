/*
 * Splits text at commas into strings, or into views that point into the caller's text and so must
 * not outlive it.
 */
#include "splitcommalist.h"

#include "common/splitstring.h"

#include <algorithm>

namespace halv {

void SplitCommaList(const QString& text, QStringList& out)
{
    SplitString(QLatin1Char(','), text, out);
}

void SplitCommaList(QStringView text, std::vector<QStringView>& out)
{
    // A plain scan: a view's indexOf takes the general substring search.
    out.clear();
    const char16_t* piece = text.utf16();
    const char16_t* const end = piece + text.size();
    for (const char16_t* at = std::find(piece, end, u','); at != end; at = std::find(piece, end, u',')) {
        out.emplace_back(piece, at - piece);
        piece = at + 1;
    }
    // Only a non-empty rest is added, so "a,,b," gives "a", "" and "b".
    if (piece != end)
        out.emplace_back(piece, end - piece);
}

} // namespace halv
