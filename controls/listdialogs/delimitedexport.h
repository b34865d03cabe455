#pragma once

// The suite's delimited text export of a list: the shown cells, row by row,
// fields joined by a comma or a tab, lines ended by CR LF, no quoting. The
// cells come from a provider shaped like a grid's GetItemText, so the writer
// runs without a window.

#include "common/delimitedtextfile.h"

#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace halv {

class DelimitedExport {
public:
    // Cell text of a data row (0 the first data row) and a column.
    using CellText = std::function<QString(int row, int col)>;

    using Result = DelimitedTextFile::Result;

    // Rows are built into one block that goes to the device in a single
    // write once it holds this much (and at the end).
    static constexpr qsizetype kBlockBytes = 1 << 20;

    // delimiter: 0 comma, 1 tab (the options dialog's numbering).
    DelimitedExport(int delimiter, bool includeNames, bool append);

    // Writes the name line (when asked) and rowCount rows of names.size()
    // columns: overwriting, or appending to a file that exists.
    // errorText gets the reason of a failure.
    Result Write(const QString& path, const QStringList& names, int rowCount, const CellText& cell,
                 QString* errorText = nullptr) const;

    // Lines of the owner's own into the file, opened as Write opens it.
    using Writer = std::function<bool(QIODevice& out, const DelimitedExport& format)>;
    Result Write(const QString& path, const Writer& writer, QString* errorText = nullptr) const;

    // The same lines into an open device; false when a write fails.
    bool WriteTo(QIODevice& out, const QStringList& names, int rowCount, const CellText& cell) const;

    // One line without its end, as written.
    QByteArray Line(const QStringList& fields) const;

    char delimiter() const { return m_delimiter; }
    bool includeNames() const { return m_includeNames; }

private:
    static bool Flush(QIODevice& out, QByteArray& block);

    DelimitedTextFile m_format;
    char m_delimiter;
    bool m_includeNames;
    bool m_append;
};

} // namespace halv
