/*
 * Turns a grid held as tab and LF text into a delimited file. BuildText puts the header first,
 * swaps the cells for link formulas when asked and quotes each cell; WriteFile then makes the line
 * ends CR LF and settles the encoding. Tab stays the inner separator until BuildText's last loop,
 * so a tab inside a cell or a column name splits it in two.
 */
#include "quoteboard/core/listexporter.h"

#include "common/delimitedtextfile.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/quoteboardfilemanager.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/valuetext.h"

#include <QIODevice>

namespace halv {

namespace {
constexpr QChar kTab = QLatin1Char('\t');
constexpr QChar kLf = QLatin1Char('\n');

bool IsNonQuoteColumn(const QString& name, const QStringList& formulaColumns)
{
    using namespace qb;
    return name == Text(kAlertsName) || name == Text(kNotesName) || name == Text(kNewsName)
           || name == Text(kLatestHeadlineName) || name.isEmpty() || name == Text(kRowNumbersName)
           || formulaColumns.contains(name);
}
} // namespace

QStringList CListExporter::Rows(const QString& grid)
{
    // An empty grid splits into one empty piece and so gives no rows. Only one piece is dropped,
    // so a blank row at the end of the grid is kept.
    QStringList rows = grid.split(kLf);
    // The grid ends every row with LF; the piece after the last is no row.
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

QString CListExporter::LinkFormulas(const QStringList& names, const QStringList& formulaColumns,
                                    const QString& grid)
{
    // Without a symbol column this is -1, and rows that are no comment come out as bare tabs.
    // Should the name appear twice, the last one counts.
    const int symbolColumn = int(names.lastIndexOf(qb::Text(qb::kSymbolName)));
    const QString formula = qb::Text(qb::kLinkFormula);
    QString out;
    for (const QString& row : Rows(grid)) {
        const QStringList cells = row.split(kTab);
        QString symbol;
        bool comment = false;
        if (!cells.isEmpty() && cells.first().startsWith(QLatin1Char(qb::kAnnotationMark))) {
            comment = true;
            // The comment's text goes before the first column's separator; its other cells are
            // left empty.
            out += cells.first();
        } else if (symbolColumn >= 0 && symbolColumn < cells.size()) {
            symbol = cells.at(symbolColumn);
        }
        for (qsizetype c = 0; c < names.size(); ++c) {
            // Both values go into one arg call, so a "%1" or "%2" inside a symbol or column name
            // is not replaced in turn.
            if (!comment && !symbol.isEmpty() && !IsNonQuoteColumn(names.at(c), formulaColumns))
                out += formula.arg(symbol, names.at(c));
            // Written for empty cells too, so that the columns stay aligned: three names give two
            // tabs and one LF.
            out += c + 1 < names.size() ? kTab : kLf;
        }
        // With no names the loop above writes nothing, so the row's end has to come from here.
        if (names.isEmpty())
            out += kLf;
    }
    return out;
}

QString CListExporter::QuoteCell(const QString& cell, QChar delimiter)
{
    return QString::fromUtf8(DelimitedTextFile::QuotedWhenNeeded(cell.toUtf8(), char(delimiter.unicode())));
}

QString CListExporter::BuildText(const QStringList& names, const QStringList& formulaColumns,
                                 const QString& grid, const Options& options)
{
    QStringList rows;
    if (options.headers)
        rows.append(names.join(kTab));
    // The header joins the same list as the rows, so column names are quoted by the same rule as
    // cells.
    rows += Rows(options.content == 1 ? LinkFormulas(names, formulaColumns, grid) : grid);
    const QChar delimiter = options.delimiter == 0 ? QLatin1Char(',') : kTab;
    QString out;
    for (const QString& row : rows) {
        const QStringList cells = row.split(kTab);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                out += delimiter;
            out += QuoteCell(cells.at(c), delimiter);
        }
        out += kLf;
    }
    return out;
}

bool CListExporter::WriteFile(const QString& path, const QString& text, bool append, QString* error)
{
    QString lines = text;
    // The text must come with bare LF ends, as BuildText makes it; a CR LF already in it would
    // become CR CR LF.
    lines.replace(kLf, qb::Text(qb::kCrLf));
    // toLatin1 puts "?" for a character it cannot hold, so the comparison below fails for such a
    // text and it is written as UTF-8.
    const QByteArray bytes = CQuoteboardFileManager::EncodeListText(lines);
    // Single bytes where every character fits; an append follows the file's own.
    const auto encoding =
        bytes == lines.toLatin1() ? DelimitedTextFile::Encoding::Latin1 : DelimitedTextFile::Encoding::Utf8;
    const auto result = DelimitedTextFile::Write(
        path, append ? DelimitedTextFile::Mode::Append : DelimitedTextFile::Mode::Overwrite,
        [&](QIODevice& out) { return out.write(bytes) == bytes.size(); }, lcQuoteboard(), error, encoding);
    return result == DelimitedTextFile::Result::Ok;
}

QString CListExporter::Extension(int delimiter)
{
    // Any value but 0 means tab, as in BuildText, so that the extension and the content agree.
    return delimiter == 0 ? QStringLiteral("csv") : QStringLiteral("txt");
}

QString CListExporter::Filter(int delimiter)
{
    return delimiter == 0 ? QStringLiteral("Comma Delimited (*.csv)|*.csv||")
                          : QStringLiteral("Tabular Delimited (*.txt)|*.txt||");
}

} // namespace halv
