#include "controls/listdialogs/delimitedexport.h"

#include "controls/listdialogs/listdialogslog.h"

#include <QIODevice>

namespace halv {

namespace {

constexpr char kLineEnd[] = "\r\n";

} // namespace

DelimitedExport::DelimitedExport(int delimiter, bool includeNames, bool append)
    : m_format(delimiter == 1 ? '\t' : ',', DelimitedTextFile::AsIs), m_delimiter(m_format.Delimiter()),
      m_includeNames(includeNames), m_append(append)
{
}

QByteArray DelimitedExport::Line(const QStringList& fields) const
{
    QList<QByteArray> texts;
    texts.reserve(fields.size());
    for (const QString& field : fields)
        texts.append(field.toUtf8());
    return m_format.Line(texts);
}

bool DelimitedExport::Flush(QIODevice& out, QByteArray& chunk) const
{
    if (chunk.isEmpty())
        return true;
    const bool ok = out.write(chunk) == chunk.size();
    chunk.clear();
    return ok;
}

bool DelimitedExport::WriteTo(QIODevice& out, const QStringList& names, int rowCount, const CellText& cell) const
{
    const int columns = int(names.size());
    QByteArray chunk;
    if (m_includeNames) {
        chunk = Line(names);
        chunk += kLineEnd;
    }
    for (int row = 0; row < rowCount; ++row) {
        for (int col = 0; col < columns; ++col) {
            if (col > 0)
                chunk += m_delimiter;
            chunk += cell(row, col).toUtf8();
        }
        chunk += kLineEnd;
        if ((row + 1) % kChunkRows == 0 && !Flush(out, chunk))
            return false;
    }
    return Flush(out, chunk);
}

DelimitedExport::Result DelimitedExport::Write(const QString& path, const QStringList& names, int rowCount,
                                               const CellText& cell, QString* errorText) const
{
    return Write(path, [&](QIODevice& out, const DelimitedExport&) { return WriteTo(out, names, rowCount, cell); },
                 errorText);
}

DelimitedExport::Result DelimitedExport::Write(const QString& path, const Writer& writer, QString* errorText) const
{
    // Append mode adds to a file the dialog found; it never creates one.
    return DelimitedTextFile::Write(
        path, m_append ? DelimitedTextFile::Mode::AppendExisting : DelimitedTextFile::Mode::Overwrite,
        [&](QIODevice& out) { return writer(out, *this); }, lcListDialogs(), errorText);
}

} // namespace halv
