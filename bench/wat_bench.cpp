// Opening a watch list file: the file read into the document and the grid
// set up for it, against the same file's lines read with std::getline into
// strings plus the grid's own set-up of that many rows (row numbers and
// symbols). Goal: opening within 2x of that, and linear from 1,000 to 65,535
// rows (per-row times within 1.5 of each other).

#include "bench/benchmain.h"
#include "bench/ratioreporter.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/app/quoteboardview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace halv;

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 65535;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A list of rows: a symbol in most, an annotation every 50th row, a formula
// every 100th row, the columns of a common list.
QString ListFile(int rows)
{
    const QString path = Folder().filePath(QStringLiteral("list%1.wat").arg(rows));
    if (QFile::exists(path))
        return path;
    QByteArray symbols, annotations, formulas;
    for (int r = 1; r <= rows; ++r) {
        if (r % 50 == 0)
            annotations += QByteArray::number(r) + ":#Group " + QByteArray::number(r / 50) + ';';
        else
            symbols += 'S' + QByteArray::number(r) + ':' + QByteArray::number(r) + ",;";
        if (r % 100 == 1)
            formulas += QByteArray::number(r) + ",6:=" + QByteArray::number(r) + "[Last]*2;";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return path;
    f.write("Window=30;30;900;420;FALSE;FALSE\r\nTrailingRows=1\r\nLockedColumns=1\r\nMovementOnReturnKey=1\r\n"
            "ShowRowNumbers=TRUE\r\nShowStatusBar=TRUE\r\nShowToolBar=TRUE\r\nShowEllipsis=TRUE\r\n"
            "ShowGridLines=TRUE\r\nUseGridPrecision=FALSE\r\nUseDefaultAlignment=TRUE\r\nSort=-1;TRUE;FALSE;5\r\n"
            "Columns=RowNumbers:300;Symbol:700;Last:800;Change:800;Volume:1100;Mine:800;\r\n");
    f.write("Symbols=" + symbols + "\r\nAnnotations=" + annotations + "\r\nFormulas=" + formulas
            + "\r\nAlerts=\r\nNotes=\r\nFormatting=\r\n");
    return path;
}

void GetlineRead(benchmark::State& state)
{
    const std::string path = ListFile(int(state.range(0))).toStdString();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(std::move(line));
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

struct Window {
    std::unique_ptr<CQuoteboardDoc> doc = std::make_unique<CQuoteboardDoc>(false);
    std::unique_ptr<CQuoteboardView> view = std::make_unique<CQuoteboardView>(*doc);
    Window()
    {
        doc->SetWindows(nullptr, view.get());
        doc->Files().GetSettings().autoBackup = 0; // no backup prompt between runs
    }
    ~Window() { doc->SetWindows(nullptr, nullptr); }
};

// The grid's own work for the rows: counts, row numbers and symbols.
void GridSetup(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Window w;
    CQuoteboardGrid& grid = w.view->Grid();
    for (auto _ : state) {
        grid.SetRowCount(0);
        grid.SetRedraw(false);
        grid.SetColumnCount(7);
        grid.SetRowCount(rows + 3);
        for (int r = 1; r < rows + 3; ++r) {
            grid.SetItemText(r, 0, QString::number(r));
            grid.SetItemText(r, 1, QStringLiteral("S%1").arg(r));
        }
        grid.SetRedraw(true);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void OpenList(benchmark::State& state)
{
    const QString path = ListFile(int(state.range(0)));
    Window w;
    for (auto _ : state) {
        w.doc->ResetDocument();
        if (!w.doc->Files().ReadListFile(path)) {
            state.SkipWithError("the list was not read");
            return;
        }
        w.view->RebuildGrid();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["rows"] = w.view->Grid().GetRowCount();
}

BENCHMARK(GetlineRead)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(GridSetup)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(OpenList)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Per-row milliseconds of the benchmark whose name begins with name + "/".
double PerRowMs(const RatioReporter& r, const std::string& name)
{
    const double rate = r.RateOf(name);
    return rate > 0 ? 1000.0 / rate : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "Opening a watch list file, against std::getline plus the grid's own set-up of the rows."};
    return halvbench::RunBenchmarks<QApplication>(argc, argv, setup, [] {
        RatioReporter report("GetlineRead/65535", "OpenList/65535");
        benchmark::RunSpecifiedBenchmarks(&report);
        const double getline = PerRowMs(report, "GetlineRead/65535");
        const double grid = PerRowMs(report, "GridSetup/65535");
        const double open = PerRowMs(report, "OpenList/65535");
        const double openSmall = PerRowMs(report, "OpenList/1000");
        if (getline > 0 && grid > 0 && open > 0 && openSmall > 0) {
            std::printf("open of 65,535 rows: %.1f ms; getline %.1f ms, grid set-up %.1f ms; "
                        "ratio %.2fx of (getline + grid set-up) (goal <= 2x)\n",
                        open * kLarge, getline * kLarge, grid * kLarge, open / (getline + grid));
            std::printf("per-row time, 65,535 rows against 1,000: ratio %.2f (goal <= 1.5)\n", open / openSmall);
        }
        return halvbench::ReportFailures(report);
    });
}
