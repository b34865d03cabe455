// Reading every key of a large profile file: one parsed ProfileFile against
// one private-profile call per key, which reads the file each time. And a
// portfolio of 50 investments of 10 transactions saved and read through one
// ProfileFile, against a private-profile call per key.
#include "bench/benchmain.h"
#include "bench/ratioreporter.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "platform/privateprofile.h"
#include "platform/profilefile.h"

#include <QFile>
#include <cstdio>
#include <tuple>
#include <vector>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSections = 30;
constexpr int kKeys = 100; // per section: 3000 keys in all

// Section and key names are built again for each lookup, so both ways of reading carry that same
// cost.
QString section(int s) { return QStringLiteral("Investment #%1 Info").arg(s); }
QString key(int k) { return QStringLiteral("Key %1").arg(k); }

// Each pass reads all 3000 keys both ways, one after the other. The benchmark's own time covers
// the sum, so the split is kept by hand and reported in the counters.
void BM_ReadAllKeys(benchmark::State& state)
{
    // The directory and the files in it are removed when this goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.prt"));

    {
        // The writer lives in its own block, so the timed part starts from the file on disk and
        // not from an object already filled.
        halv::ProfileFile file;
        // Every key gets a value of its own: section 2, key 5 holds 2 * 100 + 5 = 205.
        for (int s = 0; s < kSections; ++s)
            for (int k = 0; k < kKeys; ++k)
                file.setValue(section(s), key(k), QString::number(s * kKeys + k));
        file.save(path);
    }
    double cachedNs = 0;
    double perCallNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // A new object is loaded in every pass, so the cost of parsing is part of the cached time.
        halv::ProfileFile file;
        file.load(path);
        // DoNotOptimize keeps the compiler from dropping reads whose results nobody uses.
        for (int s = 0; s < kSections; ++s)
            for (int k = 0; k < kKeys; ++k)
                benchmark::DoNotOptimize(file.value(section(s), key(k), QString()));
        cachedNs += double(timer.nsecsElapsed());

        timer.restart();
        for (int s = 0; s < kSections; ++s)
            for (int k = 0; k < kKeys; ++k)
                benchmark::DoNotOptimize(
                    halv::PrivateProfile::getString(section(s), key(k), QString(), 256, path));
        perCallNs += double(timer.nsecsElapsed());
    }
    // The totals are in nanoseconds and kAvgIterations divides them by the number of passes: 60e6
    // ns over two passes is shown as 30 ms.
    state.counters["cached_ms"] = benchmark::Counter(cachedNs / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["per_call_ms"] = benchmark::Counter(perCallNs / 1e6, benchmark::Counter::kAvgIterations);
    // Both totals cover the same passes, so their ratio needs no averaging.
    state.counters["per_call_over_cached"] = cachedNs > 0 ? perCallNs / cachedNs : 0;
}
// The pass count is fixed because the per-call half makes 3000 separate reads of the file each
// time.
BENCHMARK(BM_ReadAllKeys)->Unit(benchmark::kMillisecond)->Iterations(2);

// Builds the portfolio in memory and hands it to the caller. Every investment gets the same run of
// transactions, buys and sells in turn, so the size of the file depends only on the two counts.
std::unique_ptr<halv::portfolio::CPortfolio> MakePortfolio(int investments, int transactions)
{
    using namespace halv;
    using namespace halv::portfolio;
    auto p = std::make_unique<CPortfolio>();
    p->m_name = QStringLiteral("Bench");
    for (int i = 0; i < investments; ++i) {
        auto owned = std::make_unique<CInvestment>();
        owned->m_symbol = QStringLiteral("SYM%1").arg(i);
        // Ownership moves into the portfolio, and the returned pointer is what the transactions
        // are attached to.
        CInvestment* inv = p->AddInvestment(std::move(owned));
        for (int t = 0; t < transactions; ++t) {
            auto trans = std::make_unique<CTrans>();
            trans->m_typeText = portfolio::kTransTypeTexts[t % 2 ? portfolio::kSell : portfolio::kBuy];
            // The day stays between 1 and 28, so it exists in any month: t = 0 gives 01/01/2026, t
            // = 9 gives 01/10/2026, and t = 28 starts again at 01.
            trans->m_dateText = QStringLiteral("01/%1/2026").arg(t % 28 + 1, 2, 10, QLatin1Char('0'));
            trans->m_sharesText = QStringLiteral("10");
            trans->m_priceText = QString::number(10 + t);
            trans->m_commissionText = QStringLiteral("5");
            trans->m_totalText = QStringLiteral("-105.00");
            // Has to come after the text fields are set and before the transaction is given away.
            trans->ParseFields();
            // Taken before the move, which leaves trans empty. The second list gets this plain
            // pointer to the same transaction, not a copy.
            CTrans* raw = trans.get();
            p->InsertInvestmentTransaction(inv, std::move(trans));
            p->InsertInAllTransactions(raw);
        }
    }
    // Run once after everything is inserted, the investments first and the totals after them.
    p->RecalculateInvestments();
    p->RecalcTotals();
    return p;
}

// The portfolio written and read back through one parsed file each way.
void BM_PortfolioOneFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.prt"));
    // Built once outside the loop, so only writing and reading are measured.
    const auto portfolio = MakePortfolio(int(state.range(0)), 10);
    std::size_t keys = 0;
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Every pass writes to a path with no file, so no pass has an older one to deal with.
        QFile::remove(path);
        portfolio->WriteFile(path);
        const auto read = halv::portfolio::PortfolioFile::Read(path);
        benchmark::DoNotOptimize(read.get());
        totalMs += double(timer.nsecsElapsed()) / 1e6;
        // The keys are counted from the file just written, after totalMs is taken, so save_read_ms
        // leaves this out. The benchmark's own clock still runs here, so items per second includes
        // it.
        halv::ProfileFile f;
        f.load(path);
        keys = 0;
        for (const QString& s : f.sectionNames())
            keys += std::size_t(f.keys(s).size());
    }
    // One item is one key, as in BM_PortfolioPerKey, so the two rates can be divided. The count is
    // the last pass's, and every pass writes the same portfolio.
    state.SetItemsProcessed(std::int64_t(state.iterations() * keys));
    state.counters["transactions"] = double(state.range(0) * 10);
    state.counters["save_read_ms"] = benchmark::Counter(totalMs, benchmark::Counter::kAvgIterations);
}
// 50 investments match the size of the per-key benchmark, and 500 make the 5,000 transactions of
// the printed goal.
BENCHMARK(BM_PortfolioOneFile)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// The same keys, each written and then read by its own private-profile call.
void BM_PortfolioPerKey(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.prt"));
    const QString path = dir.filePath(QStringLiteral("perkey.prt"));
    // Written once through the normal path, only to learn which sections, keys and values such a
    // portfolio has.
    MakePortfolio(50, 10)->WriteFile(source);
    halv::ProfileFile f;
    f.load(source);
    std::vector<std::tuple<QString, QString, QString>> entries;
    for (const QString& s : f.sectionNames())
        for (const auto& [key, value] : f.entries(s))
            entries.emplace_back(s, key, value);
    for (auto _ : state) {
        QFile::remove(path);
        // All keys are written before any is read, so every read meets the file at its full size.
        for (const auto& [s, k, v] : entries)
            halv::PrivateProfile::writeString(s, k, v, path);
        for (const auto& [s, k, v] : entries)
            benchmark::DoNotOptimize(halv::PrivateProfile::getString(s, k, QString(), 256, path));
    }
    // A key counts once although it is both written and read, the same as in the one-file
    // benchmark.
    state.SetItemsProcessed(std::int64_t(state.iterations() * entries.size()));
}
BENCHMARK(BM_PortfolioPerKey)->Unit(benchmark::kMillisecond)->Iterations(1);

// A portfolio file of many investments, as another program may write one:
// one symbol key and one count a section pair, every thousandth symbol one
// the reader leaves out and keeps.
QByteArray LargeFile(int investments)
{
    QByteArray text = "[Portfolio Name]\nPortfolio Name=Big\n[Portfolio Info]\nNumOfInvs="
                      + QByteArray::number(investments) + "\nNumOfCashTrans=0\n";
    // Investments are numbered from 1, and NumOfInvs above must equal the number of section pairs
    // written here.
    for (int n = 1; n <= investments; ++n) {
        const QByteArray number = QByteArray::number(n);
        // Number 7 gets the symbol S7 and number 1000 gets BAD,1000. A file of 100,000 investments
        // has 100 of the second kind.
        text += "[Investment #" + number + "]\nInvestment Symbol=" + (n % 1000 == 0 ? "BAD," : "S") + number
                + "\n[Investment #" + number + " Info]\nNumOfTrans=0\n";
    }
    return text;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too. It is only reported on stderr, and the caller carries
    // on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// The baseline: the file's lines each made a string, the least a reader
// that takes its lines one by one does.
void BM_LargeFileLines(benchmark::State& state)
{
    const QByteArray bytes = LargeFile(int(state.range(0)));
    for (auto _ : state) {
        // Both the UTF-8 conversion and the split are timed; the bytes themselves are made before
        // the loop.
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LargeFileLines)->Arg(100000)->Unit(benchmark::kMillisecond);

// The portfolio read from the file, saved over it and read again.
void BM_LargeFileReadSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.prt"));
    const QByteArray bytes = LargeFile(int(state.range(0)));
    for (auto _ : state) {
        // The save overwrites the file, so each pass puts the first bytes back, with the clock
        // stopped.
        state.PauseTiming();
        WriteBytes(path, bytes);
        state.ResumeTiming();
        auto first = halv::portfolio::PortfolioFile::Read(path);
        // The order of the tests matters: the first read must have succeeded before its result is
        // used to save, and the second read must see the saved file.
        if (!first || !first->WriteFile(path) || !halv::portfolio::PortfolioFile::Read(path)) {
            state.SkipWithError("the large file was not read and saved");
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
    }
    // Counted in investments, as in BM_LargeFileLines, so the two rates can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LargeFileReadSave)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const char* const about =
        "Profile files and portfolios read through one parsed file, against a private-profile call per key.";
    // Both benchmarks named here use 50 investments of 10 transactions and count keys, so the
    // ratio compares equal work.
    return halvbench::RunRatio(argc, argv, {.about = about},
                               {"BM_PortfolioPerKey", "BM_PortfolioOneFile/50",
                                "portfolio keys/s: one file %.3g, per key %.3g, ratio %.1fx (goal >= 50x)\n"},
                               [](const RatioReporter&) {
                                   // These lines only point to the counters to look at; the goals
                                   // in them are not checked here.
                                   std::printf("5,000 transactions saved and read back: see "
                                               "BM_PortfolioOneFile/500 save_read_ms (goal < 200 ms)\n");
                                   std::printf("100,000 investments read, saved and read again: see "
                                               "BM_LargeFileReadSave against BM_LargeFileLines, the file's "
                                               "lines made strings once\n");
                               });
}
