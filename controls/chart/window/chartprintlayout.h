#pragma once

// Where a printed chart goes on the page: the stacked panes scaled alike in
// both directions, by the height when the picture is relatively taller than
// the page (centred across), else by the width (centred down), and the
// title line above them.

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>

namespace halv::chart {

class CChartPrintLayout {
public:
    // The picture's place in the page's area.
    static QRect Fit(QSize picture, const QRect& area);
    // "<symbol> <kind>\t\t<time> on <date>"; kind: "%d-Minute Chart" for
    // minute data, else the data kind's name.
    static QString Title(const QString& symbol, const QString& kind, const QDateTime& now);
};

} // namespace halv::chart
