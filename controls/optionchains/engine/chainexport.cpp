/*
 * Turns two grids of cell text into delimited lines and writes them to a device one after another.
 * WriteTo sets the order and builds the lines through HeaderLine and DataLine, which add no line
 * end of their own. Cells are fetched through each grid's callback while writing, so whatever the
 * callback reads must still exist then.
 */
#include "controls/optionchains/engine/chainexport.h"

#include <QIODevice>

#include <algorithm>
#include <utility>

namespace halv::optionchains {

namespace {

constexpr char kLineEnd[] = "\r\n";

QString trimmedEnd(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

} // namespace

// The shown count is clamped to the list, so HeaderLine can index the names up to it unchecked.
CChainExport::CChainExport(const QStringList& columnList, int shownCount, Grid calls, Grid puts)
    : m_columnList(columnList), m_shownCount(std::clamp(shownCount, 0, int(columnList.size()))),
      m_calls(std::move(calls)), m_puts(std::move(puts))
{
}

QByteArray CChainExport::HeaderLine(char delimiter) const
{
    QByteArray line;
    for (int i = 0; i < m_shownCount; ++i) {
        line += m_columnList[i].toUtf8();
        // Tested against the whole list, not the shown count: with 5 names and 3 shown the line is
        // "A,B,C,".
        if (i + 1 < m_columnList.size())
            line += delimiter;
    }
    return line;
}

QByteArray CChainExport::DataLine(const Grid& grid, int row, char delimiter) const
{
    // The grids carry spare columns past the list, never shown: a line
    // holds the list's columns only, as its header names them.
    const int columns = std::min(grid.columnCount, int(m_columnList.size()));
    QByteArray line;
    for (int col = 0; col < columns; ++col) {
        if (col > 0)
            line += delimiter;
        line += trimmedEnd(grid.cell(row, col)).toUtf8();
    }
    return line;
}

bool CChainExport::WriteTo(QIODevice& out, char d, bool names) const
{
    auto put = [&out](const QByteArray& line) {
        const QByteArray whole = line + kLineEnd;
        // A short write counts as a failure too.
        return out.write(whole) == whole.size();
    };
    if (names && !put(HeaderLine(d)))
        return false;
    // Row 0 is the grid's header row, so a rowCount of 0 or 1 writes no line.
    for (int row = 1; row < m_calls.rowCount; ++row)
        if (!put(DataLine(m_calls, row, d)))
            return false;
    if (names && !put(HeaderLine(d)))
        return false;
    if (!put(QByteArray()))
        return false;
    for (int row = 1; row < m_puts.rowCount; ++row)
        if (!put(DataLine(m_puts, row, d)))
            return false;
    return true;
}

} // namespace halv::optionchains
