#pragma once

#include <QByteArray>
#include <QString>

namespace halv::scan {

class ScanResults;

// A row's field text as its grid cell shows it: numbers as "%13.4lf", a
// scaled one times 100, a percent one as "%13.2lf%" ; other text unchanged.
QString FormatScanField(int column, const QString& text);

// The "Row #" column's text of grid row r (1 for the first rank).
QString FormatRankCell(int row);

// The export file's lines: with names, one line of the 84 column names;
// then each listed symbol's row, in rank order, its 84 fields. Every field
// is followed by the delimiter and every line ends with "\r\n"; a field
// holding the delimiter, a quote or a line break is quoted, its quotes
// doubled (the suite's delimited files' rule).
QByteArray ScanExportText(const ScanResults& results, QChar delimiter, bool includeNames);

} // namespace halv::scan
