#pragma once

// The printed depth report as one HTML document: the symbol's level-1 quote
// and fundamentals, the bid and ask book side by side in tier colours, and
// the recent trades, each section on a page of its own. A pure function of
// the records it is given. Every value is HTML-escaped and put in place in
// one pass over its template, so a feed text that holds a "!Header!" of
// another column stays text.

#include "controls/depth/engine/l2settings.h"
#include "datalayer/fundamentalrec.h"
#include "datalayer/quoterec.h"
#include "datalayer/timeandsalesrec.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace halv {
class CL2MMIDRec;
class CL2SymbolRec;
} // namespace halv

namespace halv::depth {


struct DepthReportData {
    QString symbol;
    // Null when the level-1 store does not know the symbol.
    const sQuoteRec* quote = nullptr;
    const sFundamentalRec* fundamentals = nullptr;
    const std::vector<sTimeAndSalesRec>* trades = nullptr; // newest first
    // Null when the level-2 store does not know the symbol.
    const CL2SymbolRec* book = nullptr;
    int64_t serverTime = 0;
    bool marketOpen = true;
};

class DepthReportHtml {
public:
    static QString Build(const DepthReportData& data, const CL2Settings& settings, bool colorPrinting);

    // Replaces every "!name!" of the template whose name is a key by its
    // value, in one pass: values are never searched again. Other text,
    // unknown names included, stays as it stands.
    static QString Substitute(const QString& text, const QHash<QString, QString>& values);
    // "rrggbb" of a platform colour; white prints as black.
    static QString HtmlColor(ColorRef color);
    // The colour index of each entry of a book list: tiers 0-19 by price
    // level, Open past the 20th level, Close for closed positions.
    static std::vector<int> RowColorIndexes(const std::vector<const CL2MMIDRec*>& entries, bool bidSide,
                                            bool grayOut, bool marketOpen);
    // The book list the report uses for these sort settings.
    static int BookList(const CL2Settings& settings, bool bidSide);
    // The placeholders of the quote and fundamentals tables that no column fills.
    static const QStringList& UnmatchedPlaceholders();
};

} // namespace halv::depth
