/*
 * Builds export lines in memory and passes them to a device in large blocks. Both Write forms end
 * in DelimitedTextFile::Write, with a writer that fills the device: WriteTo for a plain list, or
 * the owner's own. An owner's writer receives this object, so it can format its lines with Line
 * and the same delimiter.
 */
#include "controls/listdialogs/delimitedexport.h"

#include "controls/listdialogs/listdialogslog.h"

#include <QIODevice>
#include <QStringEncoder>

namespace halv {

namespace {

constexpr char kLineEnd[] = "\r\n";

} // namespace

// Any delimiter other than 1 means a comma. m_delimiter is read from m_format, so m_format must
// stay declared before it.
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

// An empty block counts as success, and a short write as failure. The block is emptied either way.
bool DelimitedExport::Flush(QIODevice& out, QByteArray& block)
{
    if (block.isEmpty())
        return true;
    const bool ok = out.write(block) == block.size();
    block.resize(0); // keeps its room for the next block
    return ok;
}

// The number of columns comes from names even when the name line is not written.
bool DelimitedExport::WriteTo(QIODevice& out, const QStringList& names, int rowCount, const CellText& cell) const
{
    const int columns = int(names.size());
    QByteArray block;
    // The spare quarter gives the row that crosses the limit room to finish, usually without a
    // reallocation.
    block.reserve(kBlockBytes + kBlockBytes / 4);
    if (m_includeNames) {
        block += Line(names);
        block += kLineEnd;
    }
    // Each cell is encoded straight into the block: no text of its own per cell.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (int row = 0; row < rowCount; ++row) {
        for (int col = 0; col < columns; ++col) {
            if (col > 0)
                block += m_delimiter;
            const QString text = cell(row, col);
            const qsizetype at = block.size();
            // Grown to the encoder's worst case, then cut back to the real end. A cell "é"
            // starting at byte 10 needs two bytes, so the block ends at 12.
            block.resize(at + utf8.requiredSpace(text.size()));
            char* end = utf8.appendToBuffer(block.data() + at, text);
            block.resize(end - block.constData());
            if (utf8.hasError()) {
                // A lone surrogate: written as the text's own UTF-8 form writes it.
                block.resize(at);
                block += text.toUtf8();
                // Otherwise the error would stay set and send each later cell through the slower
                // path too.
                utf8.resetState();
            }
        }
        block += kLineEnd;
        // Tested at row ends only, so a block holds whole rows and may run past kBlockBytes.
        if (block.size() >= kBlockBytes && !Flush(out, block))
            return false;
    }
    return Flush(out, block);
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
