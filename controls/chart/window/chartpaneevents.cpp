/*
 * Answers questions about pane clicks, menus and keys from the arguments alone, keeping no state
 * between calls, so the order of calls does not matter. Hit testing measures a click against pixel
 * segments and reports a point number counted from 1, while the menu rules read pane 0 as the
 * price pane. The remaining functions build message text or filter a typed key.
 */
#include "controls/chart/window/chartpaneevents.h"

#include "controls/chart/panes/chartpaneowner.h"
#include "controls/chart/panes/histchartdrawmanager.h"
#include "controls/chart/view/chartnumbers.h"
#include "outside/chart2d/chart2ddefs.h"

#include <algorithm>
#include <cmath>

namespace halv::chart {

namespace {

constexpr int kNone = CChartPaneOwner::kNoMaximizedPane;

QString Price(double v)
{
    return QString::asprintf("%.2f", v);
}

} // namespace

// Projects p onto the line and clamps the place t to 0..1, so a point past an end is measured to
// that end. For p (3,14) and a segment from (0,0) to (0,10), t is 1.4, clamped to 1, and the
// distance is 5. A segment of zero length counts as the point a, and fractions are cut off.
int CChartPaneEvents::SegmentDistance(QPoint p, QPoint a, QPoint b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double fx = a.x() + t * dx - p.x(), fy = a.y() + t * dy - p.y();
    return int(std::sqrt(fx * fx + fy * fy));
}

std::pair<int, int> CChartPaneEvents::NearestSegment(QPoint p, const std::vector<std::pair<QPoint, QPoint>>& segments)
{
    std::pair<int, int> best{0, kNoDistance};
    for (size_t i = 0; i < segments.size(); ++i) {
        const int d = SegmentDistance(p, segments[i].first, segments[i].second);
        // Strictly less, so the first of equally near segments wins, and one at kNoDistance or
        // more is never taken.
        if (d < best.second)
            best = {int(i) + 1, d};
    }
    return best;
}

int CChartPaneEvents::TipAnchor(QPoint pointPixel, int clickX, const QRect& plot)
{
    // A point in the lower half gets a north anchor and a click in the left half an east one,
    // which turns the tip towards the middle of the plot. A point exactly at half height counts as
    // upper.
    const int h = plot.height() / 2, w = plot.width() / 2;
    if (pointPixel.y() > h)
        return clickX < w ? chart2d::kAnchorNorthEast : chart2d::kAnchorNorthWest;
    return clickX < w ? chart2d::kAnchorSouthEast : chart2d::kAnchorSouthWest;
}

CChartPaneEvents::PaneItems CChartPaneEvents::StudyPaneItems(int pane, bool minimized, int maximized)
{
    PaneItems items;
    items.maximize = pane != maximized;
    items.restore = minimized || maximized != kNone;
    // The maximized pane can be minimized; another pane only when it is not minimized itself and
    // no pane is maximized. With pane 1 maximized, pane 2 gets maximize and restore but not
    // minimize.
    items.minimize = !((minimized || (maximized != kNone && maximized != pane)) && pane != maximized);
    return items;
}

CChartPaneEvents::PaneItems CChartPaneEvents::PricePaneItems(int studies, bool priceMinimized, int maximized)
{
    // Without studies the price pane has nothing to share the space with, so all three items are
    // off.
    if (studies <= 0)
        return {};
    if (maximized == 0)
        return {false, true, true};
    if (maximized != kNone || priceMinimized)
        return {true, true, false};
    return {true, false, true};
}

QString CChartPaneEvents::IntervalQuestion(int dataType, const QString& time, const QString& date,
                                           const std::optional<std::vector<double>>& prices)
{
    QString text = QStringLiteral("Do you really want to delete this interval?\n\n");
    switch (dataType) {
    case CHistChartDrawManager::Minute: text += QStringLiteral("Time: %1 on %2").arg(time, date); break;
    case CHistChartDrawManager::Daily: text += QStringLiteral("Date: %1").arg(date); break;
    case CHistChartDrawManager::Weekly: text += QStringLiteral("Week ending: %1").arg(date); break;
    // A kind not named above is also worded as a month.
    default: text += QStringLiteral("Month ending: %1").arg(date); break;
    }
    text += QLatin1Char('\n');
    // The order is high, low, open, close; fewer than four values leave the price line out.
    if (prices && prices->size() >= 4)
        text += QStringLiteral("Hi: %1, Low: %2, Open: %3, Close: %4\n")
                    .arg(Price((*prices)[0]), Price((*prices)[1]), Price((*prices)[2]), Price((*prices)[3]));
    return text;
}

QString CChartPaneEvents::TickQuestion(double price, std::int64_t volume, const QString& time, const QString& date)
{
    QString text = QStringLiteral("Do you really want to delete this tick?\n\nPrice: ") + Price(price) + QLatin1Char(' ');
    // A tick without volume gets no volume part instead of a zero.
    if (volume != 0)
        text += QStringLiteral("Volume: ") + FormatWithCommas64(volume) + QLatin1Char(' ');
    return text + QStringLiteral("Time: ") + time + QStringLiteral(" on ") + date;
}

QString CChartPaneEvents::SymbolStart(const QString& typed)
{
    if (typed.size() != 1)
        return {};
    const QChar c = typed.front();
    // Only single ASCII characters pass, so accented letters and other scripts' digits give empty
    // text.
    if (c.unicode() > 0x7F || !c.isLetterOrNumber())
        return {};
    return QString(c.toUpper());
}

} // namespace halv::chart
