/*
 * Renders one symbol's quote and fundamental records as text without a list or window: columns and
 * settings made on the spot supply each column's name, precision and format, and the cell text
 * functions do the rest.
 */
#include "quoteboard/core/newlistcells.h"

#include "quoteboard/core/celltext.h"
#include "quoteboard/core/columncatalog.h"
#include "quoteboard/core/columnmap.h"
#include "quoteboard/core/settings.h"

namespace halv {

using namespace qb;

QStringList NewListCellLines(const QString& symbol, const sQuoteRec& quote, const sFundamentalRec& fundamentals)
{
    // A new list: the columns in id order, so a column's grid position is its id.
    const CColumnMap columns;
    const CSettings settings(&columns);
    // The settings are asked by row and column; as no row has been given settings of its own, row
    // 1 stands for any.
    constexpr int kRow = 1;
    QStringList lines;
    auto add = [&](int id, const QString& text) {
        lines << symbol + QLatin1Char('\t') + columns.GetName(id) + QLatin1Char('\t') + text;
    };
    // The text functions count catalogue rows from 0, so id 1 is row 0 and id 74 is row 73.
    for (int id = kFirstQuoteId; id < kFirstQuoteId + kUsedQuoteRows; ++id)
        add(id, QuoteCellText(quote, id - kFirstQuoteId, settings.GetPrecision(kRow, id), nullptr,
                              settings.GetUseExchangeFormatting(kRow, id)));
    for (int id = kFirstFundamentalId; id < kFirstFundamentalId + kFundamentalCatalogRows; ++id)
        add(id, FundamentalCellText(fundamentals, id - kFirstFundamentalId, settings.GetPrecision(kRow, id), nullptr,
                                    settings.GetUseExchangeFormatting(kRow, id)));
    return lines;
}

} // namespace halv
