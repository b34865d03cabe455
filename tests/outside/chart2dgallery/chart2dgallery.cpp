// halv_chart2dgallery: draws the 2D chart control's looks offscreen into a
// folder as PNG screenshots, for people and tests to look at.
#include "outside/chart2d/chart2d.h"
#include "platform/commandline.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

using namespace halv;
using namespace halv::chart2d;

namespace {

// Printed for --help. The chart test looks for the opening "Usage: halv_chart2dgallery" in that
// output, so the two must change together.
const char* const kUsage =
    "Usage: halv_chart2dgallery FOLDER\n"
    "Draws the 2D chart control offscreen into FOLDER: chart2d-hloc.png (price bars\n"
    "with holes, a header and the marker), chart2d-candles.png (candles with moving\n"
    "averages, labels on the right axis), chart2d-lines.png (lines with holes and a\n"
    "highlighted series), chart2d-bars.png (bars and a histogram),\n"
    "chart2d-labels.png (labels by point and by pixel with each anchor) and\n"
    "chart2d-print.png (the candles drawn for printing). Exit status: 0 when every\n"
    "file was written, 1 otherwise, 2 for a wrong command line.\n";

// A failed save clears this and drawing goes on, so one bad file does not cost the others. main
// turns it into the exit status.
bool g_ok = true;

// The widget is shown and its pending events are handled before the grab. The file format follows
// from the path's suffix.
void save(CChart2D& chart, const QString& path)
{
    chart.show();
    QApplication::processEvents();
    if (!chart.grab().save(path)) {
        std::fprintf(stderr, "halv_chart2dgallery: cannot write %s\n", qPrintable(path));
        g_ok = false;
    }
}

// Five parallel vectors of equal length: index i holds the bar whose x is i + 1.
struct Bars {
    std::vector<double> x, high, low, open, close;
};

// A deterministic walk of n daily bars.
Bars MakeBars(int n, double start)
{
    Bars b;
    // The fixed seed gives the same bars on every run, so pictures from two runs can be compared.
    unsigned seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps around by definition, which this generator depends on. Fifteen
        // of the upper bits are then scaled to 0 .. 1.
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 16) & 0x7fff) / 32767.0;
    };
    double last = start;
    for (int i = 0; i < n; ++i) {
        // Each bar opens within 0.3 of the previous close. The close lies between 0.96 below and
        // 1.04 above the open, a slight upward drift.
        const double open = last + (next() - 0.5) * 0.6;
        const double close = open + (next() - 0.48) * 2.0;
        b.x.push_back(i + 1);
        b.open.push_back(open);
        b.close.push_back(close);
        // High and low start from the outer ends of the body, so they enclose open and close. The
        // draws are taken in a fixed order; swapping these statements would change every later
        // bar.
        b.high.push_back(std::max(open, close) + next() * 0.8);
        b.low.push_back(std::min(open, close) - next() * 0.8);
        last = close;
    }
    return b;
}

// Keeps a running sum instead of adding up each window. Entries before the first full window stay
// holes, so a line starts late rather than at a wrong height. For {1, 2, 3} and period 2 the sums
// are 1, 3 and 5, which gives hole, 1.5, 2.5. The period must be positive.
std::vector<double> Average(const std::vector<double>& v, int period, double hole)
{
    std::vector<double> out(v.size(), hole);
    double sum = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        sum += v[i];
        if (i >= size_t(period))
            sum -= v[i - size_t(period)];
        if (i + 1 >= size_t(period))
            out[i] = sum / period;
    }
    return out;
}

// Price axis labels from bottom to top every step.
void PriceLabels(CChart2D& c, Axis axis, double bottom, double top, double step)
{
    // Both y axes get the same range, so a label on the right stands level with the same value on
    // the left. Just the axis passed in gets texts.
    c.SetAxisShownRange(Axis::Y, bottom, top);
    c.SetAxisShownRange(Axis::Y2, bottom, top);
    c.SetAxisTickStep(Axis::Y, step);
    c.SetAxisTickStep(Axis::Y2, step);
    c.ClearValueLabels(axis);
    // The half step of slack keeps the top label when repeated addition drifts slightly past the
    // top. From 94 to 108 by 2 the limit is 109: 108 is labelled and 110 is not.
    for (double v = bottom; v <= top + step / 2; v += step)
        c.AddValueLabel(axis, v, QString::number(v, 'f', 2));
}

void DateLabels(CChart2D& c, int n, int step)
{
    c.ClearValueLabels(Axis::X);
    const QDate start(2024, 1, 2);
    // Points are calendar days from the start date: point 1 is 2024/01/02 and point 11 is
    // 2024/01/12, weekends included.
    for (int i = 1; i <= n; i += step)
        c.AddValueLabel(Axis::X, i, start.addDays(i - 1).toString(QStringLiteral("yyyy/MM/dd")));
}

// The setup shared by the pictures. It sets a size, margins and date labels that a caller may
// override, but then only after this call.
void Plot(CChart2D& c, int n, bool rightAxis)
{
    c.resize(900, 460);
    c.SetBackgroundColor(Qt::white);
    c.SetForegroundColor(Qt::black);
    // The order is left, top, right, bottom. The side whose axis is shown gets 64 pixels for its
    // labels and the other side 23.
    c.SetMargins(rightAxis ? 23 : 64, 20, rightAxis ? 64 : 23, 24);
    c.SetAxisShown(Axis::Y, !rightAxis);
    c.SetAxisShown(Axis::Y2, rightAxis);
    // Half a unit of room at both ends keeps the first and last bars from being cut in two.
    c.SetAxisShownRange(Axis::X, 0.5, n + 0.5);
    c.SetAxisTickStep(Axis::X, 10);
    c.SetAxisGridStep(Axis::X, 10);
    c.SetAxisGridStyle(Axis::X, {kPatternShortDash, QColor(192, 192, 192), 1});
    c.SetAxisGridStyle(Axis::Y, {kPatternShortDash, QColor(192, 192, 192), 1});
    DateLabels(c, n, 10);
}

// The holes are indexes from 0, so 20 blanks point 21. The list must not be empty, and its last
// entry plus 3 must still be a bar, because that one gets a NaN close.
void LoadPrices(CChart2D& c, const Bars& b, std::vector<int> holes)
{
    const double hole = c.HoleValue(1);
    // The holes go into a copy. The caller's bars stay whole, and Candles still computes its
    // averages and price range from them.
    Bars copy = b;
    for (int h : holes)
        copy.high[size_t(h)] = copy.low[size_t(h)] = copy.open[size_t(h)] = copy.close[size_t(h)] = hole;
    copy.close[size_t(holes.back() + 3)] = std::nan("");
    c.SetSeriesCount(1, 4);
    // The chart expects high, low, open, close as series 1 to 4, which is not the order of the
    // fields in Bars.
    const std::vector<double>* ys[] = {&copy.high, &copy.low, &copy.open, &copy.close};
    for (int s = 1; s <= 4; ++s) {
        c.LoadX(1, s, copy.x);
        c.LoadY(1, s, *ys[s - 1]);
    }
}

void Hloc(const QString& dir)
{
    CChart2D c;
    const int n = 60;
    Plot(c, n, false);
    const Bars b = MakeBars(n, 100);
    LoadPrices(c, b, {20, 21, 22, 40});
    c.SetChartType(1, kHloc);
    c.SetLineColor(1, 1, QColor(0, 0, 128));
    PriceLabels(c, Axis::Y, 94, 108, 2);
    c.SetAxisGridStep(Axis::Y, 2);
    c.SetHeaderText(1, QStringLiteral("Daily Price: Hi: 104.12 Low: 101.87 Open: 102.50 Close: 103.96 Date: 2024/02/14"));
    c.SetHeaderColor(1, Qt::black);
    // Point 44 is the bar to which LoadPrices gave a NaN close, index 40 + 3 counted from 0.
    c.SetMarkerPoint(44);
    c.SetMarkerStyle({kPatternSolid, QColor(160, 160, 160), 1});
    save(c, dir + QStringLiteral("/chart2d-hloc.png"));
}

// Fills a chart owned by the caller, because main needs the same one twice, for the screen picture
// and for the print picture.
void Candles(CChart2D& c)
{
    const int n = 90;
    Plot(c, n, true);
    const Bars b = MakeBars(n, 50);
    LoadPrices(c, b, {30, 31, 60});
    c.SetChartType(1, kCandles);
    c.SetCandleColors(QColor(0, 170, 0), QColor(220, 0, 0));
    c.SetLineColor(1, 1, Qt::black);
    c.SetLineWidth(1, 2, 6);
    c.SetLineWidth(1, 3, 6);
    c.SetLinePattern(1, 4, kPatternSolid);
    const double hole = c.HoleValue(2);
    c.SetSeriesCount(2, 3);
    const QColor colors[] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(200, 160, 0)};
    const int periods[] = {5, 10, 15};
    for (int s = 1; s <= 3; ++s) {
        c.LoadX(2, s, b.x);
        // The averages come from the full closes, so their lines run on across the gaps in the
        // candles. With periods 5, 10 and 15 they begin at points 5, 10 and 15.
        c.LoadY(2, s, Average(b.close, periods[s - 1], hole));
        c.SetLineColor(2, s, colors[s - 1]);
    }
    c.SetLineWidth(2, 3, 2);
    // The start values lie far outside the prices, so the first bar replaces both.
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < n; ++i) {
        lo = std::min(lo, b.low[size_t(i)]);
        hi = std::max(hi, b.high[size_t(i)]);
    }
    // Rounding outward to whole numbers keeps every bar inside the range and puts the labels, one
    // apart, on whole prices.
    PriceLabels(c, Axis::Y2, std::floor(lo), std::ceil(hi), 1);
    // The grid belongs to the hidden left axis but lines up with the labels on the right, since
    // PriceLabels gave both axes one range.
    c.SetAxisGridStep(Axis::Y, 1);
    c.SetHeaderText(1, QStringLiteral("Daily Price: Hi: 53.40 Low: 51.98 Open: 52.10 Close: 53.22   MA1: 52.75  MA2: 52.31  MA3: 51.90"));
    c.SetHeaderColor(1, Qt::black);
    c.SetMarkerPoint(70);
}

void Lines(const QString& dir)
{
    CChart2D c;
    const int n = 120;
    Plot(c, n, false);
    c.SetSeriesCount(1, 2);
    std::vector<double> x, a, b2;
    for (int i = 1; i <= n; ++i) {
        x.push_back(i);
        a.push_back(50 + 20 * std::sin(i / 12.0));
        b2.push_back(45 + 15 * std::cos(i / 9.0));
    }
    // Indexes 40 to 49 are points 41 to 50, and index 80 below is point 81, as the header says.
    for (int i = 40; i < 50; ++i)
        a[size_t(i)] = c.HoleValue(1);
    a[80] = std::numeric_limits<double>::infinity();
    c.LoadX(1, 1, x);
    c.LoadY(1, 1, a);
    c.LoadX(1, 2, x);
    c.LoadY(1, 2, b2);
    c.SetLineColor(1, 1, QColor(0, 90, 200));
    c.SetLineWidth(1, 1, 2);
    c.SetLineColor(1, 2, QColor(200, 60, 0));
    c.SetLinePattern(1, 2, kPatternShortDash);
    // A highlighted trendline in group 2.
    c.SetSeriesCount(2, 1);
    // The points have to exist before they are set one by one, because writes past the point count
    // are ignored.
    c.SetPointCount(2, 1, n);
    for (int i = 1; i <= n; ++i) {
        c.SetX(2, 1, i, i);
        // The line climbs from 30 at point 20 to 62 at point 100. Outside that stretch the points
        // are holes, so nothing is drawn there.
        c.SetY(2, 1, i, i >= 20 && i <= 100 ? 30 + (i - 20) * 0.4 : c.HoleValue(2));
    }
    c.SetLineColor(2, 1, QColor(128, 0, 128));
    c.SetSymbolShape(2, 1, kSymbolBox);
    c.SetSymbolColor(2, 1, QColor(192, 192, 192));
    c.SetSymbolSize(2, 1, 2);
    PriceLabels(c, Axis::Y, 20, 80, 10);
    c.SetAxisGridStep(Axis::Y, 10);
    c.SetHeaderText(1, QStringLiteral("Tick Price: 61.25  Time: 10:31:07.125000 (holes at points 41 to 50 and 81)"));
    save(c, dir + QStringLiteral("/chart2d-lines.png"));
}

void BarsAndHistogram(const QString& dir)
{
    CChart2D c;
    const int n = 80;
    Plot(c, n, false);
    // Plot has just set a height of 460, so the pane's own size must come after it.
    c.resize(900, 300);
    c.SetChartType(1, kLines);
    c.SetSeriesCount(1, 2);
    c.SetChartType(2, kHistogram);
    std::vector<double> x, macd, signal, hist;
    for (int i = 1; i <= n; ++i) {
        x.push_back(i);
        macd.push_back(1.5 * std::sin(i / 8.0));
        // The signal is the same wave four points later, which makes the difference drawn as the
        // histogram swing to both sides of zero.
        signal.push_back(1.5 * std::sin((i - 4) / 8.0));
        hist.push_back(i < 10 ? c.HoleValue(2) : macd.back() - signal.back());
    }
    c.LoadX(1, 1, x);
    c.LoadY(1, 1, macd);
    c.LoadX(1, 2, x);
    c.LoadY(1, 2, signal);
    c.LoadX(2, 1, x);
    c.LoadY(2, 1, hist);
    c.SetLineColor(1, 1, Qt::black);
    c.SetLineColor(1, 2, QColor(255, 128, 192));
    c.SetBarColor(QColor(70, 130, 180));
    c.SetBarSpacing(25);
    // Bars grow from the origin; at 0 the positive ones rise and the negative ones hang down.
    c.SetAxisOrigin(Axis::Y, 0);
    PriceLabels(c, Axis::Y, -2, 2, 1);
    c.SetHeaderText(1, QStringLiteral("MACD (buy), periods: short - 8, long - 17, signal smoothing - 9"));
    CChart2D v;
    Plot(v, n, true);
    v.resize(900, 220);
    v.SetChartType(1, kBars);
    std::vector<double> vol;
    // Volumes stay below 800 + 600 + 8 x 80 = 2040, under the axis top of 2200. Point 33 is left
    // out as a hole.
    for (int i = 1; i <= n; ++i)
        vol.push_back(i == 33 ? v.HoleValue(1) : 800 + 600 * std::abs(std::sin(i * 1.7)) + i * 8);
    v.LoadX(1, 1, x);
    v.LoadY(1, 1, vol);
    v.SetLineColor(1, 1, QColor(0, 120, 0));
    v.SetBarSpacing(30);
    // Removes the dates Plot added; the pane drawn above this one carries them.
    v.ClearValueLabels(Axis::X);
    v.SetAxisShownRange(Axis::Y, 0, 2200);
    v.SetAxisShownRange(Axis::Y2, 0, 2200);
    // The right axis is set by hand because PriceLabels would write plain numbers. Here 500 reads
    // "0.5K" and 2000 reads "2.0K".
    v.SetAxisTickStep(Axis::Y2, 500);
    for (int k = 500; k <= 2000; k += 500)
        v.AddValueLabel(Axis::Y2, k, QString::number(k / 1000.0, 'f', 1) + QLatin1Char('K'));
    v.SetHeaderText(1, QStringLiteral("Volume, average period - 20 Vol: 1,642"));
    // Both panes stacked in one picture, as the chart window shows them.
    c.show();
    v.show();
    QApplication::processEvents();
    // The height is that of both panes, 300 + 220, and the second one is drawn from row 300.
    QImage image(900, 520, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawPixmap(0, 0, c.grab());
    p.drawPixmap(0, 300, v.grab());
    // The painter has to finish before the image is saved.
    p.end();
    if (!image.save(dir + QStringLiteral("/chart2d-bars.png")))
        g_ok = false;
}

void Labels(const QString& dir)
{
    CChart2D c;
    const int n = 40;
    Plot(c, n, false);
    // Replaces the steps of 10 from Plot. DateLabels clears the axis first, so the dates are not
    // doubled.
    c.SetAxisTickStep(Axis::X, 5);
    c.SetAxisGridStep(Axis::X, 5);
    DateLabels(c, n, 5);
    std::vector<double> x, y;
    for (int i = 1; i <= n; ++i) {
        x.push_back(i);
        y.push_back(50 + 10 * std::sin(i / 5.0));
    }
    c.LoadX(1, 1, x);
    c.LoadY(1, 1, y);
    c.SetLineColor(1, 1, QColor(0, 0, 160));
    c.SetSymbolShape(1, 1, kSymbolDot);
    c.SetSymbolColor(1, 1, QColor(0, 0, 160));
    c.SetSymbolSize(1, 1, 2);
    PriceLabels(c, Axis::Y, 35, 65, 5);
    c.SetAxisGridStep(Axis::Y, 5);
    c.SetHeaderText(1, QStringLiteral("Labels by point with anchors 34, 18, 33, 17; by pixel in the corners"));
    const int anchors[] = {kAnchorNorthEast, kAnchorNorthWest, kAnchorSouthEast, kAnchorSouthWest};
    const int points[] = {8, 16, 24, 32};
    for (int k = 0; k < 4; ++k) {
        const int l = c.AddLabel();
        // Points count from 1 and the vector from 0, hence the - 1: point 8 reads y[7], shown as
        // 60.00.
        c.SetLabelText(l, QStringLiteral("Anchor %1\nPoint %2: %3").arg(anchors[k]).arg(points[k]).arg(y[size_t(points[k] - 1)], 0, 'f', 2));
        c.SetLabelColors(l, QColor(255, 255, 225), Qt::black);
        c.AttachLabelToPoint(l, 1, 1, points[k]);
        c.SetLabelAnchor(l, anchors[k]);
    }
    const QPoint corners[] = {{120, 60}, {840, 60}, {120, 400}, {840, 400}};
    // Each anchor points away from its corner, so the label grows into the picture: the one at the
    // top left lies below and to the right of its pixel.
    const int cornerAnchors[] = {kAnchorSouthEast, kAnchorSouthWest, kAnchorNorthEast, kAnchorNorthWest};
    for (int k = 0; k < 4; ++k) {
        const int l = c.AddLabel();
        c.SetLabelText(l, QStringLiteral("Pixel (%1, %2)").arg(corners[k].x()).arg(corners[k].y()));
        c.SetLabelColors(l, QColor(230, 240, 255), QColor(0, 60, 120));
        c.AttachLabelToPixel(l, corners[k].x(), corners[k].y());
        c.SetLabelAnchor(l, cornerAnchors[k]);
    }
    // A label with text that must not appear in the picture, next to eight that do.
    const int hidden = c.AddLabel();
    c.SetLabelText(hidden, QStringLiteral("hidden"));
    c.SetLabelVisible(hidden, false);
    save(c, dir + QStringLiteral("/chart2d-labels.png"));
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine commandLine(argc, argv, QString::fromLatin1(kUsage),
                                  QStringLiteral(HALV_GALLERY_VERSION));
    // A value means the request was answered and is the exit status; an empty result means there
    // is work to do.
    if (const std::optional<int> status = commandLine.answerHelpOrVersion())
        return *status;
    const QStringList& args = commandLine.arguments();
    // Options are examined before the arguments are counted, so a mistyped option is named instead
    // of being taken for the folder.
    for (const QString& arg : args)
        if (arg.startsWith(QLatin1Char('-')))
            return commandLine.unknownOption(arg);
    if (args.size() != 1)
        return commandLine.fail(QStringLiteral("one folder, please"));
    const QString folder = args.front();
    // Qt chooses its platform when QApplication is constructed, so this has to come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // One fixed font and size keeps label widths from following the desktop's settings.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    // mkpath creates missing parent folders too and succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "halv_chart2dgallery: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    const QString dir = QDir(folder).absolutePath();
    Hloc(dir);
    {
        CChart2D candles;
        Candles(candles);
        save(candles, dir + QStringLiteral("/chart2d-candles.png"));
        // The print look: white, whatever the screen's background.
        candles.SetBackgroundColor(QColor(255, 255, 230));
        // The page is the chart's 900 x 460 plus 50 pixels on each side. Its gray border shows
        // whether Render keeps to the rectangle it is given.
        QImage page(1000, 560, QImage::Format_RGB32);
        page.fill(QColor(240, 240, 240));
        QPainter p(&page);
        candles.Render(p, QRect(50, 50, 900, 460));
        p.end();
        if (!page.save(dir + QStringLiteral("/chart2d-print.png")))
            g_ok = false;
    }
    Lines(dir);
    BarsAndHistogram(dir);
    Labels(dir);
    return g_ok ? 0 : 1;
}
