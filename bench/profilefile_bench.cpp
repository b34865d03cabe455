// Reading every key of a large profile file: one parsed ProfileFile against
// one private-profile call per key, which reads the file each time.
#include "platform/privateprofile.h"
#include "platform/profilefile.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSections = 30;
constexpr int kKeys = 100; // per section: 3000 keys in all

QString section(int s) { return QStringLiteral("Investment #%1 Info").arg(s); }
QString key(int k) { return QStringLiteral("Key %1").arg(k); }

void BM_ReadAllKeys(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.prt"));

    {
        halv::ProfileFile file;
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
        halv::ProfileFile file;
        file.load(path);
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
    state.counters["cached_ms"] = benchmark::Counter(cachedNs / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["per_call_ms"] = benchmark::Counter(perCallNs / 1e6, benchmark::Counter::kAvgIterations);
    state.counters["per_call_over_cached"] = cachedNs > 0 ? perCallNs / cachedNs : 0;
}
BENCHMARK(BM_ReadAllKeys)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
