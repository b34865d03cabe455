#pragma once

// The chain's delimited export without a window: the header line, the calls
// rows, the header again, an empty line and the puts rows. Cells as the
// grids show them, trailing blanks cut.

#include <QByteArray>
#include <QStringList>

#include <functional>

class QIODevice;

namespace halv::optionchains {

class CChainExport {
public:
    struct Grid {
        int rowCount = 0;    // with the header row
        int columnCount = 0;
        std::function<QString(int row, int col)> cell;
    };

    // columnList: the window's column list; shownCount: how many of it show.
    CChainExport(const QStringList& columnList, int shownCount, Grid calls, Grid puts);

    // Each shown name followed by the delimiter, except the last name of the
    // whole list.
    QByteArray HeaderLine(char delimiter) const;
    QByteArray DataLine(const Grid& grid, int row, char delimiter) const;

    // false when a write fails.
    bool WriteTo(QIODevice& out, char delimiter, bool includeNames) const;

private:
    QStringList m_columnList;
    int m_shownCount;
    Grid m_calls;
    Grid m_puts;
};

} // namespace halv::optionchains
