#pragma once

// How the chain grids compare two cells of a sort key column: the column's
// header decides whether its texts are whole numbers, decimals, dates or
// plain text.

#include <QString>
#include <QStringView>

namespace halv::optionchains {

enum class ChainKeyType { WholeNumber, Decimal, Date, Text };

ChainKeyType ChainKeyTypeOf(QStringView header);

// The ascending order of a and b: below 0 when a comes first, 0 when equal.
// Empty decimals come first and empty dates last.
int CompareChainCells(ChainKeyType type, const QString& a, const QString& b);

// "MM/DD/YY" or "MM/DD/YYYY" as YYYYMMDD (two-digit years 90 to 99 are
// 19YY, the rest 20YY); 0 for a text too short to hold a date.
int ChainDateKey(QStringView text);

} // namespace halv::optionchains
