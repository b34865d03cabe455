/*
 * Computes the rectangle and title of a printed chart from sizes and texts alone, with no printer
 * involved.
 */
#include "controls/chart/window/chartprintlayout.h"

namespace halv::chart {

QRect CChartPrintLayout::Fit(QSize picture, const QRect& area)
{
    const qint64 w = picture.width(), h = picture.height();
    const qint64 pw = area.width(), ph = area.height();
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0)
        return {};
    // Compares the two aspect ratios by cross-multiplying in 64 bits, without fractions. A 400x800
    // picture on a 1000x1000 area gives 400000 < 800000, so it becomes 500 wide and starts 250
    // from the left.
    if (w * ph < pw * h) {
        const int width = int(w * ph / h);
        return QRect(area.left() + int((pw - width) / 2), area.top(), width, int(ph));
    }
    const int height = int(h * pw / w);
    return QRect(area.left(), area.top() + int((ph - height) / 2), int(pw), height);
}

QString CChartPrintLayout::Title(const QString& symbol, const QString& kind, const QDateTime& now)
{
    return symbol + QLatin1Char(' ') + kind + QStringLiteral("\t\t") +
           now.toString(QStringLiteral("HH:mm:ss 'on' yyyy/MM/dd"));
}

} // namespace halv::chart
