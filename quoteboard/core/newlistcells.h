#pragma once

// The catalogue cells of one symbol as a new list shows them (the built-in
// global cell entry, each column with its own precision): one line per used
// catalogue column, ids 1 to 74 then 91 to 139, "symbol<TAB>column<TAB>text".

#include "datalayer/fundamentalrec.h"
#include "datalayer/quoterec.h"

#include <QStringList>

namespace halv {

QStringList NewListCellLines(const QString& symbol, const sQuoteRec& quote, const sFundamentalRec& fundamentals);

} // namespace halv
