/*
 * Makes the texts of the scanner's cells and of its export. The vocabulary's field table drives
 * both: it decides how a column's number is formatted and supplies the export's heading line. The
 * export writes the row fields as stored, without passing them through FormatScanField.
 */
#include "scanner/engine/scancells.h"

#include "scanner/engine/scanresults.h"
#include "scanner/engine/scanvocabulary.h"

#include "common/delimitedtextfile.h"
#include "platform/leadingnumber.h"

#include <QSet>

namespace halv::scan {

QString FormatScanField(int column, const QString& text)
{
    const auto& fields = ScanVocabulary::Fields();
    // The range test comes first because the column indexes the table; an unknown or non-numeric
    // column keeps its text.
    if (column < 0 || column >= int(fields.size()) || !fields[column].number)
        return text;
    const ScanFieldInfo& info = fields[column];
    double v = Atof(QStringView(text));
    if (info.scaled)
        v *= 100;
    // For a scaled percent field "0.0525" becomes 5.25, padded to 13 characters and followed by
    // "%". A field that is only scaled gets four decimals and no sign.
    if (info.scaled && info.percent)
        return QString::asprintf("%13.2lf%s", v, "%");
    return QString::asprintf("%13.4lf", v);
}

QString FormatRankCell(int row)
{
    // At least two digits: 7 gives "07", 100 stays "100".
    return QString::asprintf("%02d", row);
}

namespace {

void appendField(QByteArray& out, const QString& field, char delimiter)
{
    // A name with the delimiter or a line break in it would shift every later column.
    out += DelimitedTextFile::QuotedWhenNeeded(field.toLatin1(), delimiter);
    // Follows the last field too, in headings and rows alike, so the columns still line up.
    out += delimiter;
}

} // namespace

QByteArray ScanExportText(const ScanResults& results, QChar delimiter, bool includeNames)
{
    QByteArray out;
    const char d = char(delimiter.toLatin1());
    if (includeNames) {
        for (const ScanFieldInfo& f : ScanVocabulary::Fields())
            appendField(out, QString::fromLatin1(f.name), d);
        out += "\r\n";
    }
    // Rank order, as the grid shows them; each symbol once.
    QSet<QString> written;
    for (const QString& symbol : results.CurrentList()) {
        const ScanRow* row = results.FindRow(symbol);
        // A listed symbol may have no row yet; it is left out instead of giving an empty line.
        if (!row || written.contains(symbol))
            continue;
        written.insert(symbol);
        for (const QString& field : row->fields)
            appendField(out, field, d);
        out += "\r\n";
    }
    return out;
}

} // namespace halv::scan
