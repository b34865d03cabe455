#pragma once

// The texts of catalogue cells: the rules that turn one member of a symbol's
// quote or fundamentals into what its cell shows. The document calls them for
// every cell it refreshes, while it is connected to the level-1 store.

#include "datalayer/fundamentalrec.h"
#include "datalayer/quoterec.h"

#include <QString>

namespace halv {

// A price by its display code: 0 the whole part, 1 to 10 fractions (8ths,
// 4ths, 32nds, 64ths, 256ths; 6 plain), 11 to 20 code - 10 decimals, any
// other code "%g".
QString FormatPriceText(double value, int code);

// "Type": the message-contents letters as words, newest (last) first.
QString MessageContentsText(const QString& contents);

// "Tick Trend": the marks as the glyphs the view draws in the Symbol font.
QString TickTrendText(const QString& marks);

// The text of a quote catalogue column (row = id - 1). stateOut, when given,
// receives the member's change state for kinds 3, 4, 5, 6 and 8.
QString QuoteCellText(const sQuoteRec& rec, int row, int precision, int* stateOut,
                      bool useExchangeFormatting);
// The same for a fundamental catalogue column (row = id - 91).
QString FundamentalCellText(const sFundamentalRec& rec, int row, int precision, int* stateOut,
                            bool useExchangeFormatting);

} // namespace halv
