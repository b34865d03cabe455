// Save to File of a million tick rows: the export's 1000-line chunks against
// one write call per line (the plain baseline: a system call per line), and
// against a line per call into Qt's own file buffer (the competent one).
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

void BM_ExportInChunks(benchmark::State& state)
{
    const DelimitedExport exporter(0, true, false);
    const TickCells& c = cells();
    const auto cell = [&c](int row, int col) { return c(row, col); };
    for (auto _ : state) {
        if (exporter.Write(target(), kTickNames, kRows, cell) != DelimitedExport::Result::Ok)
            state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_LinePerWriteCall)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LinePerBufferedCall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportInChunks)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{.about = "Save to File of a million tick rows in chunks, against a write "
                                               "call, or a buffered call, a line."};
    const halvbench::Ratio ratio{"BM_LinePerWriteCall", "BM_ExportInChunks",
                                 "save to file: %.3g rows/s in 1000-line chunks, %.3g a line per write call, ratio "
                                 "%.2fx (goal >= 500000 rows/s)\n"};
    return halvbench::RunRatio<QCoreApplication>(argc, argv, setup, ratio, [](const RatioReporter& reporter) {
        if (const double buffered = reporter.RateOf("BM_LinePerBufferedCall"); buffered > 0 && reporter.subject > 0)
            std::printf("against a line per call into the file buffer: %.3g rows/s, ratio %.2fx\n", buffered,
                        reporter.subject / buffered);
    });
}
