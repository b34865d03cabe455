// Save to File of a million tick rows: the export, which builds its rows into
// blocks and writes each in one call, against a line per call into Qt's own
// file buffer (the baseline: a competent buffered writer), and against one
// write call per line (a system call per line). Export To File's append of
// the same rows to a file that exists is timed beside them.
#include "bench/benchmain.h"
#include "bench/ratioreporter.h"
#include "controls/listdialogs/delimitedexport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

using namespace halv;

namespace {

constexpr int kRows = 1000000;
const QStringList kTickNames{"Time", "Date", "Price", "Inc Vol", "Bid", "Ask", "Volume",
                             "B Size", "A Size", "TickID", "Info", "Mkt Center", "Trade Conditions"};

// Cell texts as the tick view shows them, for a thousand distinct rows; the
// provider hands out shared copies, so the runs measure the writing.
struct TickCells {
    std::vector<QStringList> rows;
    TickCells()
    {
        for (int r = 0; r < 1000; ++r) {
            rows.push_back({QStringLiteral("09:%1:%2.%3").arg(30 + r / 60 % 30, 2, 10, QChar('0'))
                                .arg(r % 60, 2, 10, QChar('0')).arg(r * 997 % 1000000, 6, 10, QChar('0')),
                            QStringLiteral("2026-12-14"), QString::number(100 + r * 0.01, 'f', 2),
                            QString::number(100 + r % 7 * 100), QString::number(99.99 + r * 0.01, 'f', 2),
                            QString::number(100.01 + r * 0.01, 'f', 2), QString::number(1000000 + r * 300),
                            QString::number(r % 9 * 100 + 100), QString::number(r % 5 * 100 + 100),
                            QString::number(1000 + r), r % 50 == 0 ? QStringLiteral("<<") : QString(),
                            QStringLiteral("NYSE"), QStringLiteral("Regular")});
        }
    }
    QString operator()(int row, int col) const { return rows[row % 1000][col]; }
};

const TickCells& cells()
{
    static const TickCells instance;
    return instance;
}

QString target()
{
    static QTemporaryDir dir;
    return dir.filePath("IBMTS.csv");
}

// A line per write call; unbuffered, every call reaches the system.
void WriteLinePerCall(benchmark::State& state, QIODevice::OpenMode buffering)
{
    const DelimitedExport format(0, true, false);
    const TickCells& c = cells();
    for (auto _ : state) {
        QFile file(target());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate | buffering);
        file.write(format.Line(kTickNames) + "\r\n");
        QStringList fields;
        for (int row = 0; row < kRows; ++row) {
            fields.clear();
            for (int col = 0; col < kTickNames.size(); ++col)
                fields << c(row, col);
            file.write(format.Line(fields) + "\r\n");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_LinePerWriteCall(benchmark::State& state)
{
    WriteLinePerCall(state, QIODevice::Unbuffered);
}

void BM_LinePerBufferedCall(benchmark::State& state)
{
    WriteLinePerCall(state, QIODevice::NotOpen);
}

void BM_ExportInBlocks(benchmark::State& state)
{
    const DelimitedExport exporter(0, true, false);
    const TickCells& c = cells();
    const auto cell = [&c](int row, int col) { return c(row, col); };
    for (auto _ : state) {
        if (exporter.Write(target(), kTickNames, kRows, cell) != DelimitedExport::Result::Ok) {
            state.SkipWithError("export failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The append adds to a file of a name line each time, made anew untimed.
void BM_AppendInBlocks(benchmark::State& state)
{
    const DelimitedExport exporter(0, false, true);
    const TickCells& c = cells();
    const auto cell = [&c](int row, int col) { return c(row, col); };
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(target());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(DelimitedExport(0, true, false).Line(kTickNames) + "\r\n") <= 0) {
            state.SkipWithError("no file to append to");
            return;
        }
        file.close();
        state.ResumeTiming();
        if (exporter.Write(target(), kTickNames, kRows, cell) != DelimitedExport::Result::Ok) {
            state.SkipWithError("append failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_LinePerWriteCall)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LinePerBufferedCall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportInBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendInBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{.about = "Save to File of a million tick rows in blocks, against a buffered "
                                               "call, or a write call, a line; and the same rows appended."};
    const halvbench::Ratio ratio{"BM_LinePerBufferedCall", "BM_ExportInBlocks",
                                 "save to file: %.3g rows/s in blocks, %.3g a line per call into the file buffer, "
                                 "ratio %.2fx (goal >= 500000 rows/s)\n"};
    return halvbench::RunRatio<QCoreApplication>(argc, argv, setup, ratio, [](const RatioReporter& reporter) {
        if (const double plain = reporter.RateOf("BM_LinePerWriteCall"); plain > 0 && reporter.subject > 0)
            std::printf("against a write call a line: %.3g rows/s, ratio %.2fx\n", plain, reporter.subject / plain);
        if (const double append = reporter.RateOf("BM_AppendInBlocks"); append > 0 && reporter.baseline > 0)
            std::printf("export to file, appended: %.3g rows/s, ratio %.2fx against the buffered line calls\n",
                        append, append / reporter.baseline);
    });
}
