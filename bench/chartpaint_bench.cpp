// A full repaint of a price pane at the widest zoom: 15,360 candles and three
// moving averages drawn by the 2D chart control into a 1600 x 900 image,
// against a baseline that issues one painter call per candle part and line
// segment, without merging the bars that share a pixel column.

#include "bench/benchmain.h"
#include "bench/ratioreporter.h"
#include "outside/chart2d/chart2d.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace halv;
using namespace halv::chart2d;

namespace {

// The plot is 1600 - 58 - 23 = 1519 pixels wide, so about ten bars fall on a pixel column.
constexpr int kBars = 15360;
const QSize kSize(1600, 900);
const QMargins kMargins(58, 17, 23, 24);

// The vectors run in parallel, one entry per bar. lo and hi start the wrong way round so that the
// first bar sets both.
struct Data {
    std::vector<double> x, high, low, open, close;
    std::vector<double> averages[3];
    double lo = 1e300, hi = -1e300;
};

// Built on the first call and shared from then on. Both benchmarks fetch it before their loops, so
// building it is not timed.
const Data& Prices()
{
    static const Data data = [] {
        Data d;
        // A fixed seed gives the same prices on each run. next() returns values from 0 to 1, both
        // included; the unsigned product may wrap, which is well defined.
        unsigned seed = 7;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return double((seed >> 16) & 0x7fff) / 32767.0;
        };
        double last = 100;
        for (int i = 0; i < kBars; ++i) {
            // A random walk: the open lies within 0.1 of the last close and the close within 0.3
            // of the open. High and low are then set at or beyond both, so the wick covers the
            // body.
            const double open = last + (next() - 0.5) * 0.2;
            const double close = open + (next() - 0.5) * 0.6;
            d.x.push_back(i + 1);
            d.open.push_back(open);
            d.close.push_back(close);
            d.high.push_back(std::max(open, close) + next() * 0.3);
            d.low.push_back(std::min(open, close) - next() * 0.3);
            d.lo = std::min(d.lo, d.low.back());
            d.hi = std::max(d.hi, d.high.back());
            last = close;
        }
        const int periods[] = {5, 10, 15};
        for (int k = 0; k < 3; ++k) {
            double sum = 0;
            // Bars with too few closes before them keep the hole value, which BaselinePaint tests
            // for before it draws a segment.
            d.averages[k].assign(kBars, kDefaultHole);
            for (int i = 0; i < kBars; ++i) {
                // A running sum spares adding up the whole period for each bar. For period 5 the
                // first average is at i = 4, from closes 0 to 4; at i = 5 close 0 is taken off
                // again.
                sum += d.close[size_t(i)];
                if (i >= periods[k])
                    sum -= d.close[size_t(i - periods[k])];
                if (i + 1 >= periods[k])
                    d.averages[k][size_t(i)] = sum / periods[k];
            }
        }
        return d;
    }();
    return data;
}

const QColor kAverageColors[3] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(255, 255, 0)};

// The pane as the price pane sets it up.
void Setup(CChart2D& chart)
{
    const Data& d = Prices();
    chart.resize(kSize);
    chart.SetMargins(kMargins.left(), kMargins.top(), kMargins.right(), kMargins.bottom());
    chart.SetChartType(1, kCandles);
    chart.SetCandleColors(QColor(0, 255, 0), QColor(255, 0, 0));
    chart.SetSeriesCount(1, 4);
    // Candle series 1 to 4 are high, low, open and close, in that order.
    const std::vector<double>* ys[] = {&d.high, &d.low, &d.open, &d.close};
    for (int s = 1; s <= 4; ++s) {
        chart.LoadX(1, s, d.x);
        chart.LoadY(1, s, *ys[s - 1]);
    }
    chart.SetSeriesCount(2, 3);
    for (int s = 1; s <= 3; ++s) {
        chart.LoadX(2, s, d.x);
        chart.LoadY(2, s, d.averages[s - 1]);
        chart.SetLineColor(2, s, kAverageColors[s - 1]);
    }
    // Bars sit at 1 to 15360, with half a unit to spare at both ends. BaselinePaint uses the same
    // X and Y limits, so both pictures have one scale; change them together.
    chart.SetAxisShownRange(Axis::X, 0.5, kBars + 0.5);
    chart.SetAxisTickStep(Axis::X, 3072);
    chart.SetAxisGridStep(Axis::X, 3072);
    const double step = 1;
    const double bottom = std::floor(d.lo), top = std::ceil(d.hi);
    chart.SetAxisShownRange(Axis::Y, bottom, top);
    chart.SetAxisTickStep(Axis::Y, step);
    chart.SetAxisGridStep(Axis::Y, step);
    for (double v = bottom; v <= top; v += step)
        chart.AddValueLabel(Axis::Y, v, QString::number(v, 'f', 2));
    // Labels go at 1, 3073, 6145, 9217 and 12289, one per tick step; the first reads 2024/01/02,
    // as 1 % 28 + 1 = 2.
    for (int i = 1; i < kBars; i += 3072)
        chart.AddValueLabel(Axis::X, i, QStringLiteral("2024/01/%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
    chart.SetHeaderText(1, QStringLiteral("Minute Price: Hi: 101.25 Low: 100.75 Open: 101.00 Close: 101.10"));
    chart.SetMarkerPoint(kBars - 100);
}

void ChartPaint(benchmark::State& state)
{
    CChart2D chart;
    Setup(chart);
    QImage image(kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        chart.Render(p, QRect(QPoint(0, 0), kSize));
    }
    state.SetItemsProcessed(state.iterations());
}

// The same picture, one painter call per wick, body and line segment.
void BaselinePaint(benchmark::State& state)
{
    const Data& d = Prices();
    QImage image(kSize, QImage::Format_RGB32);
    const QRect plot = QRect(QPoint(0, 0), kSize).marginsRemoved(kMargins);
    const double x0 = 0.5, x1 = kBars + 0.5, y0 = std::floor(d.lo), y1 = std::ceil(d.hi);
    auto px = [&](double x) { return plot.left() + (x - x0) / (x1 - x0) * plot.width(); };
    // Pixels count downwards, so the value is subtracted. QRect's bottom() is the last row inside,
    // 875 here, hence the + 1: y0 maps to 876 and y1 to the top, 17.
    auto py = [&](double y) { return plot.bottom() + 1 - (y - y0) / (y1 - y0) * plot.height(); };
    const QFont font;
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        p.setPen(Qt::black);
        p.drawText(plot.left(), 14, QStringLiteral("Minute Price: Hi: 101.25 Low: 100.75 Open: 101.00 Close: 101.10"));
        // The clip is set after the header, whose text baseline at 14 lies above the plot's top of
        // 17 and would be cut away.
        p.setClipRect(plot);
        for (int i = 0; i < kBars; ++i) {
            const int x = int(std::lround(px(d.x[size_t(i)])));
            const int o = int(py(d.open[size_t(i)])), c = int(py(d.close[size_t(i)]));
            p.setPen(Qt::black);
            p.drawLine(x, int(py(d.high[size_t(i)])), x, int(py(d.low[size_t(i)])));
            // A body is at least one pixel high, so a candle whose open and close share a row
            // still shows. c <= o means the close is level with the open or higher on screen:
            // green.
            p.fillRect(QRect(x, std::min(o, c), 1, std::max(1, std::abs(o - c))),
                       c <= o ? QColor(0, 255, 0) : QColor(255, 0, 0));
        }
        for (int k = 0; k < 3; ++k) {
            p.setPen(kAverageColors[k]);
            const std::vector<double>& a = d.averages[k];
            // Entry i - 1 lies at x = i and entry i at x = i + 1. A segment needs both ends: for
            // period 5 the first runs from x 5 to x 6.
            for (int i = 1; i < kBars; ++i)
                if (a[size_t(i - 1)] != kDefaultHole && a[size_t(i)] != kDefaultHole)
                    p.drawLine(QPointF(px(i), py(a[size_t(i - 1)])), QPointF(px(i + 1), py(a[size_t(i)])));
        }
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BaselinePaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ChartPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "A full repaint of 15,360 candles and three averages, against a painter call per part."};
    return halvbench::RunBenchmarks<QApplication>(argc, argv, setup, [] {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        RatioReporter reporter("BaselinePaint", "ChartPaint");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Rates are repaints per second: 200 gives 1000 / 200 = 5 ms.
        if (reporter.HasRatio()) {
            std::printf("15,360 candles and three averages into 1600 x 900: %.2f ms a repaint (goal < 16 ms), "
                        "baseline %.2f ms\n",
                        1000.0 / reporter.subject, 1000.0 / reporter.baseline);
            std::printf("ratio %.2fx (goal >= 3x)\n", reporter.Ratio());
        }
        return 0;
    });
}
