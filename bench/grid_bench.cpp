// The grid control against a QTableWidget with the same content, in one run:
// - a full-HD repaint of a 5,000 x 40 grid (mixed texts, colours, two fonts,
//   a span every 20 rows) into an image, and the same repaint with 1,000 and
//   100,000 rows, cells stored and asked for (virtual mode);
// - texts and colours written into 100,000 cells, then one repaint;
// - heap per cell of a watch list's 5,000 x 150 cells, each with a font and
//   an alignment, 20 columns with text.

#include "bench/benchmain.h"
#include "bench/ratioreporter.h"
#include "outside/grid/gridctrl.h"
#include "outside/latticor/halvgridctrl.h"
#include "outside/grid/gridcellspan.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTableWidget>

#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>

using namespace halv;

namespace {

// The same content functions fill a grid with stored cells, a grid that asks a callback for them
// and a QTableWidget, so repaints and writes compare like with like. Paint and write rates reach
// main through reporters; the row scaling and heap benchmarks leave their figures in globals,
// which stay zero until they have run. main therefore runs the benchmarks first, in three filtered
// passes, and then prints a line for each comparison whose figures are there.
constexpr int kCols = 40;
const QSize kFullHd(1920, 1080);

// Texts of the kinds a quote grid shows, shared so big grids stay cheap.
const std::vector<QString>& Texts()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        const char* const words[] = {"MSFT", "AAPL", "NASDAQ", "NYSE", "Buy under 165", "INVALID"};
        for (int i = 0; i < 64; ++i) {
            // Of each four texts one is a word, one a six-digit whole number and two are prices
            // with two decimals. Words take turns by i / 4: 0 gives MSFT, 4 gives AAPL, and 24 is
            // back at MSFT.
            if (i % 4 == 0)
                t.push_back(QString::fromLatin1(words[i / 4 % 6]));
            else if (i % 4 == 1)
                t.push_back(QString::number(100000 + i * 7919));
            else
                t.push_back(QString::number(20 + i * 1.37, 'f', 2));
        }
        return t;
    }();
    return texts;
}

const QString& TextAt(int row, int col)
{
    // Row 1, column 2 gives index 13, the text 202947. As 7 and 64 share no factor, a column goes
    // through all 64 texts before it repeats, and the next row always has another index. Row and
    // column must not be negative.
    return Texts()[size_t((row * 7 + col * 3) % 64)];
}

QColor FgAt(int row, int col)
{
    // Two cells in five have a colour. The invalid QColor stands for no colour of its own, and
    // callers test for it with isValid.
    const int k = (row + col) % 5;
    return k == 0 ? QColor(0, 128, 0) : k == 1 ? QColor(200, 0, 0) : QColor();
}

QColor BkAt(int row, int col)
{
    // One cell in eleven along a row has a background; the others return the invalid colour, as in
    // FgAt.
    return (row * 3 + col) % 11 == 0 ? QColor(255, 250, 205) : QColor();
}

const QFont& BoldFont()
{
    static const QFont f = [] {
        QFont b(QStringLiteral("DejaVu Sans"));
        b.setPixelSize(12);
        b.setBold(true);
        return b;
    }();
    return f;
}

bool IsSpanRow(int row)
{
    // True for rows 10, 30, 50 and so on: 250 of 5,000 rows.
    return row % 20 == 10;
}

std::unique_ptr<CGridCtrl> MakeGrid(int rows)
{
    auto grid = std::make_unique<CGridCtrl>();
    grid->resize(kFullHd);
    // Row 0 holds the column titles, so the grid has one row more than asked for and content rows
    // are numbered from 1. MakeTable keeps the same content one index lower, since its titles sit
    // in a header.
    grid->SetRowCount(rows + 1);
    grid->SetColumnCount(kCols);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            grid->SetItemText(r, c, r == 0 ? QStringLiteral("Column %1").arg(c) : TextAt(r, c));
            // Only valid colours are set; the other cells are left with the grid's defaults.
            if (const QColor fg = FgAt(r, c); fg.isValid())
                grid->SetItemFgColour(r, c, fg);
            if (const QColor bk = BkAt(r, c); bk.isValid())
                grid->SetItemBkColour(r, c, bk);
            if (c % 7 == 1)
                grid->SetItemFont(r, c, BoldFont());
            grid->SetItemFormat(r, c, (c % 3 ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        }
        if (r > 0 && IsSpanRow(r)) {
            // The span starts at column 1, beside the fixed column. The annotation is written
            // after the cell type is set and replaces the text the loop above gave this cell.
            grid->SetCellType<CGridCellSpan>(r, 1)->SetSpan(*grid, r, kCols - 1, kCols - 1);
            grid->SetItemText(r, 1, QStringLiteral("# Annotation over the whole row %1").arg(r));
        }
    }
    grid->show();
    return grid;
}

std::unique_ptr<CHalvGridCtrl> MakeVirtualGrid(int rows)
{
    // The content is MakeGrid's except for the annotation rows: no span is set here, so rows such
    // as 10 and 30 show ordinary cells.
    auto grid = std::make_unique<CHalvGridCtrl>();
    grid->resize(kFullHd);
    grid->SetVirtualMode(true);
    grid->SetRowCount(rows + 1);
    grid->SetColumnCount(kCols);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    // Called for a cell's content when the grid wants it, so the cost of making text, colours and
    // font falls into the repaint. It depends on row and column alone, which gives the same
    // picture on each repaint.
    grid->SetCallbackFunc([](GridNotifyRecord& rec, qintptr) {
        GridItem& item = rec.item;
        item.text = item.row == 0 ? QStringLiteral("Column %1").arg(item.col) : TextAt(item.row, item.col);
        item.fgColour = FgAt(item.row, item.col);
        item.bkColour = BkAt(item.row, item.col);
        if (item.col % 7 == 1)
            item.font = BoldFont();
        item.format = (item.col % 3 ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
        return true;
    });
    grid->show();
    return grid;
}

std::unique_ptr<QTableWidget> MakeTable(int rows)
{
    auto table = std::make_unique<QTableWidget>(rows, kCols);
    table->resize(kFullHd);
    for (int c = 0; c < kCols; ++c)
        table->setHorizontalHeaderItem(c, new QTableWidgetItem(QStringLiteral("Column %1").arg(c)));
    // At 20 by 64 pixels a full-HD area holds about 54 rows and 30 columns, less the headers, so a
    // repaint shows a small part of the 5,000 rows.
    table->verticalHeader()->setDefaultSectionSize(20);
    table->horizontalHeader()->setDefaultSectionSize(64);
    // Counts from 1 so that the table's row r - 1 has the texts and colours of the grid's row r.
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            auto* item = new QTableWidgetItem(TextAt(r, c));
            if (const QColor fg = FgAt(r, c); fg.isValid())
                item->setForeground(fg);
            if (const QColor bk = BkAt(r, c); bk.isValid())
                item->setBackground(bk);
            if (c % 7 == 1)
                item->setFont(BoldFont());
            item->setTextAlignment(Qt::Alignment(c % 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes it with itself.
            table->setItem(r - 1, c, item);
        }
        if (IsSpanRow(r)) {
            table->item(r - 1, 1)->setText(QStringLiteral("# Annotation over the whole row %1").arg(r));
            // One row high and 39 columns wide from column 1, so it ends at the last column, 39.
            table->setSpan(r - 1, 1, 1, kCols - 1);
        }
    }
    table->show();
    return table;
}

void Render(QWidget& widget, QImage& image, benchmark::State& state)
{
    for (auto _ : state) {
        widget.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // One item is one repaint, so items per second are the repaints per second that RateReporter
    // collects.
    state.SetItemsProcessed(state.iterations());
}

QImage& Canvas()
{
    // One image serves all the repaints, so size and pixel format are the same for each widget.
    static QImage image(kFullHd, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void TablePaint(benchmark::State& state)
{
    auto table = MakeTable(int(state.range(0)));
    Render(*table, Canvas(), state);
}

void GridPaint(benchmark::State& state)
{
    auto grid = MakeGrid(int(state.range(0)));
    Render(*grid, Canvas(), state);
}

void VirtualGridPaint(benchmark::State& state)
{
    auto grid = MakeVirtualGrid(int(state.range(0)));
    Render(*grid, Canvas(), state);
}

// 100,000 rows against 1,000, painted turn about in one loop so the load of
// a shared machine falls on both alike: the time of the large over the small.
double g_rowsRatio[2] = {0, 0};

// The mode is the index into g_rowsRatio, 0 for stored cells and 1 for virtual mode; main's list
// of names follows the same order.
template <class Make>
void RowsScaling(benchmark::State& state, Make make, int mode)
{
    auto small = make(1000);
    auto large = make(100000);
    QImage& image = Canvas();
    std::chrono::nanoseconds smallTime{0}, largeTime{0};
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        small->render(&image);
        // This one reading ends the small grid's time and starts the large one's, so nothing
        // between the two goes uncounted.
        auto t1 = std::chrono::steady_clock::now();
        large->render(&image);
        auto t2 = std::chrono::steady_clock::now();
        smallTime += t1 - t0;
        largeTime += t2 - t1;
    }
    // Totals are divided, not single repaints: 200 ms for the small grid and 210 ms for the large
    // give 1.05, printed by main as 105.0%. The floor of 1 ns keeps the division from zero. When
    // the library calls the function again with more iterations, the last call's ratio stays.
    g_rowsRatio[mode] = double(largeTime.count()) / double(qMax<qint64>(1, smallTime.count()));
    state.counters["large_over_small"] = g_rowsRatio[mode];
}

void GridRowsScaling(benchmark::State& state)
{
    RowsScaling(state, MakeGrid, 0);
}

void VirtualGridRowsScaling(benchmark::State& state)
{
    RowsScaling(state, MakeVirtualGrid, 1);
}

// Two seconds at least, so that the totals behind the ratio span many repaints.
BENCHMARK(GridRowsScaling)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(VirtualGridRowsScaling)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Medians of five runs: the machine is shared, and the goals are ratios.
BENCHMARK(TablePaint)->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// RateReporter takes only the median aggregate, so the repetitions are needed: without them there
// would be no median and main would skip the line.
BENCHMARK(GridPaint)->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(VirtualGridPaint)->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 100,000 cells (2,500 rows of 40) written, then one repaint.
constexpr int kWriteRows = 2500;

void TableWrite(benchmark::State& state)
{
    auto table = MakeTable(kWriteRows);
    int round = 0;
    for (auto _ : state) {
        // Moves the content by one row per iteration, so each cell gets a text with another index
        // than before. In round 1 the table's cell 0, 0 takes index 7, in round 2 index 14.
        ++round;
        for (int r = 0; r < kWriteRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                QTableWidgetItem* item = table->item(r, c);
                item->setText(TextAt(r + round, c));
                // Black and white stand in for the invalid colour, because the cell may still have
                // a colour from an earlier round that must be overwritten.
                item->setForeground(FgAt(r + round, c).isValid() ? FgAt(r + round, c) : QColor(Qt::black));
                item->setBackground(BkAt(r + round, c).isValid() ? BkAt(r + round, c) : QColor(Qt::white));
            }
        table->render(&Canvas());
    }
    state.SetItemsProcessed(state.iterations());
}

void GridWrite(benchmark::State& state)
{
    auto grid = MakeGrid(kWriteRows);
    int round = 0;
    for (auto _ : state) {
        ++round;
        // Starts at 1 to leave the title row alone, which makes 2,500 rows of 40, as many cells as
        // TableWrite writes.
        for (int r = 1; r <= kWriteRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                grid->SetItemText(r, c, TextAt(r + round, c));
                // The invalid colour is passed on as it is here, unlike in MakeGrid, since a cell
                // coloured in the last round may have none in this one.
                grid->SetItemFgColour(r, c, FgAt(r + round, c));
                grid->SetItemBkColour(r, c, BkAt(r + round, c));
            }
        grid->render(&Canvas());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(TableWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(GridWrite)->Unit(benchmark::kMillisecond);

// The watch list's shape: 5,000 x 150 cells, a font and an alignment each.
constexpr int kMemRows = 5000;
constexpr int kMemCols = 150;
// The first 20 columns get text, 100,000 of the 750,000 cells; the rest carry font and alignment
// only.
constexpr int kTextCols = 20;
// Zero means not measured; main prints the heap line only when this and g_tableBytes are both set.
double g_gridBytes = 0;
double g_tableBytes = 0;

size_t HeapInUse()
{
    malloc_trim(0);
    // The C library's count of bytes in allocated blocks. Freed blocks are not in it, so the
    // difference across a build is what the widget still holds.
    return mallinfo2().uordblks;
}

QFont ListFont(int row)
{
    // A new QFont on each call, so a control gets a separate object per cell and its heap figure
    // shows what it makes of equal fonts. Row 0 is bold, which gives two distinct fonts in all.
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    f.setBold(row == 0);
    return f;
}

QString CellText(int row, int col)
{
    return QString::number(row * 0.37 + col, 'f', 2); // a text of its own per cell
}

void GridMemory(benchmark::State& state)
{
    for (auto _ : state) {
        // Must be read before the grid exists, as the grid's own object belongs to the figure too.
        const size_t before = HeapInUse();
        auto grid = std::make_unique<CGridCtrl>();
        grid->SetRowCount(kMemRows);
        grid->SetColumnCount(kMemCols);
        grid->SetFixedRowCount(1);
        for (int r = 0; r < kMemRows; ++r)
            for (int c = 0; c < kMemCols; ++c) {
                grid->SetItemFont(r, c, ListFont(r));
                grid->SetItemFormat(r, c, (c < 2 ? DT_LEFT : DT_RIGHT) | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX
                                              | DT_END_ELLIPSIS);
                if (c < kTextCols)
                    grid->SetItemText(r, c, CellText(r, c));
            }
        // Read while the grid is alive. A growth of 36,000,000 bytes over 750,000 cells would be
        // 48 bytes a cell, the goal main prints.
        g_gridBytes = double(HeapInUse() - before) / (kMemRows * kMemCols);
        state.counters["bytes_per_cell"] = g_gridBytes;
        state.PauseTiming();
        // Freed outside the timing, and before another reading of the heap can be taken as a
        // starting point.
        grid.reset();
        state.ResumeTiming();
    }
}

void TableMemory(benchmark::State& state)
{
    for (auto _ : state) {
        const size_t before = HeapInUse();
        auto table = std::make_unique<QTableWidget>(kMemRows, kMemCols);
        // The same cells, fonts and texts as in GridMemory, with one item object for each cell,
        // empty or not, because font and alignment are kept in the item.
        for (int r = 0; r < kMemRows; ++r)
            for (int c = 0; c < kMemCols; ++c) {
                auto* item = new QTableWidgetItem;
                item->setFont(ListFont(r));
                item->setTextAlignment(Qt::Alignment(c < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignBottom);
                if (c < kTextCols)
                    item->setText(CellText(r, c));
                table->setItem(r, c, item);
            }
        g_tableBytes = double(HeapInUse() - before) / (kMemRows * kMemCols);
        state.counters["bytes_per_cell"] = g_tableBytes;
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
}

// One build is enough, as the result is a size and not a time.
BENCHMARK(GridMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TableMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Median items per second of each repeated benchmark, by its name.
class RateReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by function name and argument, as in "TablePaint/5000"; main looks the rates up by
    // these exact strings, so a changed Arg must be changed there too.
    std::map<std::string, double> rates;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class still prints its usual table; the loop below only picks out the medians.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                rates[run.run_name.function_name + "/" + run.run_name.args] = it->second;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "The grid control's repaints, writes and heap per cell, against a QTableWidget.",
        .plainWhenFiltered = true};
    return halvbench::RunBenchmarks<QApplication>(argc, argv, setup, [] {
        // Set before any benchmark builds a widget, so that all of them start from the same font
        // and not from the desktop's.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        RateReporter paint;
        // The text is a pattern matched against benchmark names. The three passes do not overlap,
        // so a new benchmark needs a name that one of them matches.
        benchmark::RunSpecifiedBenchmarks(&paint, "Paint");
        RatioReporter write("TableWrite", "GridWrite");
        benchmark::RunSpecifiedBenchmarks(&write, "Write");
        benchmark::RunSpecifiedBenchmarks("Memory|RowsScaling");

        // A name that was not run yields 0 from the map, and the test in the loop then leaves its
        // line out.
        const double table = paint.rates["TablePaint/5000"];
        for (const char* mode : {"GridPaint", "VirtualGridPaint"}) {
            const double grid = paint.rates[std::string(mode) + "/5000"];
            if (grid > 0 && table > 0)
                std::printf(
                    "%s: full-HD repaint, 5,000 x 40: %.1f/s, QTableWidget %.1f/s, ratio %.2fx (goal >= 2x)\n", mode,
                    grid, table, grid / table);
        }
        // The order must match the mode numbers given to RowsScaling.
        const char* const modes[] = {"GridPaint", "VirtualGridPaint"};
        for (int mode = 0; mode < 2; ++mode)
            if (g_rowsRatio[mode] > 0)
                std::printf(
                    "%s: 100,000 rows take %.1f%% of the time of 1,000 rows, painted turn about (goal <= 110%%)\n",
                    modes[mode], 100.0 * g_rowsRatio[mode]);
        if (write.HasRatio())
            std::printf(
                "100,000 cells written and repainted: grid %.2f/s, QTableWidget %.2f/s, ratio %.2fx (goal >= 3x)\n",
                write.subject, write.baseline, write.Ratio());
        // The size of the cell object is printed beside the heap figure because the latter also
        // counts what a cell points to and the grid's own storage.
        if (g_gridBytes > 0 && g_tableBytes > 0)
            std::printf("heap per cell, 5,000 x 150 with font and alignment: grid %.1f bytes (goal <= 48), "
                        "QTableWidget %.1f bytes; cell object %zu bytes\n",
                        g_gridBytes, g_tableBytes, sizeof(CGridCell));
        // The goals are printed for the reader and not enforced: a figure that misses its goal
        // gives 0 here as well.
        return 0;
    });
}
