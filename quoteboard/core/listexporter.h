#pragma once

// A watch list as delimited text: its rows as data or as spreadsheet link
// formulas, with or without the column names, comma or tab separated, and
// the file written with CR LF line ends.

#include <QString>
#include <QStringList>

namespace halv {

class CListExporter {
public:
    // The options dialog's choices, as its radio indexes and check.
    struct Options {
        int fileMode = 0;  // 0 append, 1 overwrite
        int delimiter = 0; // 0 comma, 1 tab
        bool headers = true;
        int content = 0;   // 0 data, 1 link formulas
    };

    // names: the visible columns in grid order; formulaColumns: columns that
    // hold no quote field; grid: each row's cells joined by tab, ended by LF.
    // Returns the lines (LF ended) with the chosen delimiter; a cell holding
    // the delimiter, a quotation mark or a line break is quoted.
    static QString BuildText(const QStringList& names, const QStringList& formulaColumns,
                             const QString& grid, const Options& options);
    // The grid's rows rebuilt as link formulas of each row's symbol, still
    // tab separated; comment rows keep their text.
    static QString LinkFormulas(const QStringList& names, const QStringList& formulaColumns,
                                const QString& grid);
    // Appends or overwrites, each LF stored as CR LF. False, with the reason
    // in error, when the file cannot be written.
    static bool WriteFile(const QString& path, const QString& text, bool append,
                          QString* error = nullptr);
    // The save dialog's extension and filter for the delimiter.
    static QString Extension(int delimiter);
    static QString Filter(int delimiter);

private:
    static QStringList Rows(const QString& grid);
    static QString QuoteCell(const QString& cell, QChar delimiter);
};

} // namespace halv
