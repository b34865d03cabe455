#pragma once

// The suite's delimited text export of a list: the shown cells, row by row,
// fields joined by a comma or a tab, lines ended by CR LF, no quoting. The
// cells come from a provider shaped like a grid's GetItemText, so the writer
// runs without a window.

#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace halv {

class DelimitedExport {
public:
    // Cell text of a data row (0 the first data row) and a column.
    using CellText = std::function<QString(int row, int col)>;

    enum class Result { Ok, OpenFailed, WriteFailed };

    static constexpr int kChunkRows = 1000;

    // delimiter: 0 comma, 1 tab (the options dialog's numbering).
    DelimitedExport(int delimiter, bool includeNames, bool append);

    // Writes the name line (when asked) and rowCount rows of names.size()
    // columns. Overwrite mode writes a temporary file beside the target and
    // renames it over the old one, so a failed export leaves the old file;
    // append mode adds to the end of an existing file. errorText gets the
    // reason of a failure.
    Result Write(const QString& path, const QStringList& names, int rowCount, const CellText& cell,
                 QString* errorText = nullptr) const;

    // The same lines into an open device; false when a write fails.
    bool WriteTo(QIODevice& out, const QStringList& names, int rowCount, const CellText& cell) const;

    // One line without its end, as written.
    QByteArray Line(const QStringList& fields) const;

    char delimiter() const { return m_delimiter; }

private:
    bool Flush(QIODevice& out, QByteArray& chunk) const;

    char m_delimiter;
    bool m_includeNames;
    bool m_append;
};

} // namespace halv
