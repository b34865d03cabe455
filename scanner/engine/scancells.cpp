#include "scanner/engine/scancells.h"

#include "scanner/engine/scanresults.h"
#include "scanner/engine/scanvocabulary.h"

#include "platform/leadingnumber.h"

#include <QSet>

namespace halv::scan {

QString FormatScanField(int column, const QString& text)
{
    const auto& fields = ScanVocabulary::Fields();
    if (column < 0 || column >= int(fields.size()) || !fields[column].number)
        return text;
    const ScanFieldInfo& info = fields[column];
    double v = Atof(QStringView(text));
    if (info.scaled)
        v *= 100;
    if (info.scaled && info.percent)
        return QString::asprintf("%13.2lf%s", v, "%");
    return QString::asprintf("%13.4lf", v);
}

QString FormatRankCell(int row)
{
    return QString::asprintf("%02d", row);
}

namespace {

void appendField(QString& out, const QString& field, QChar delimiter)
{
    // A name with the delimiter in it would shift every later column.
    if (field.contains(delimiter) || field.contains(QLatin1Char('"'))) {
        QString quoted = field;
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        out += QLatin1Char('"') + quoted + QLatin1Char('"');
    } else {
        out += field;
    }
    out += delimiter;
}

} // namespace

QByteArray ScanExportText(const ScanResults& results, QChar delimiter, bool includeNames)
{
    QString out;
    if (includeNames) {
        for (const ScanFieldInfo& f : ScanVocabulary::Fields())
            appendField(out, QString::fromLatin1(f.name), delimiter);
        out += QLatin1String("\r\n");
    }
    // Rank order, as the grid shows them; each symbol once.
    QSet<QString> written;
    for (const QString& symbol : results.CurrentList()) {
        const ScanRow* row = results.FindRow(symbol);
        if (!row || written.contains(symbol))
            continue;
        written.insert(symbol);
        for (const QString& field : row->fields)
            appendField(out, field, delimiter);
        out += QLatin1String("\r\n");
    }
    return out.toLatin1();
}

} // namespace halv::scan
