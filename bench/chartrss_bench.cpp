// A tick chart of IBM left open against nyrolink at full rate (--rate 0), as
// the bar opens it: the chart control in halv_popuphost, offscreen, the feed
// in a process of its own so only the chart's memory is measured. Samples
// the host's resident size every --sample seconds for --seconds (600). The
// baseline is the first sample (history loaded, live ticks flowing); the
// figures to read are the largest sample against it and the spread of the
// samples after the record reached its live-row limit. Run it under
// dbus-run-session.

#include "support/sessionbus.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSeconds = 600;
constexpr int kSampleSeconds = 30;

// The "VmRSS" of a process, in megabytes; 0 once it is gone.
double RssMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0; // kB
    return 0;
}

} // namespace

// Not a Google Benchmark program (it samples another process for minutes): its own options, its own main.
int main(int argc, char** argv)
{
    int seconds = kSeconds, sample = kSampleSeconds;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help")) {
            std::printf("usage: bench_chartrss [--seconds N] [--sample S]\nOpens a tick chart of IBM against "
                        "nyrolink --rate 0 for N seconds (%d) offscreen and prints the chart's resident size "
                        "every S seconds (%d).\n",
                        kSeconds, kSampleSeconds);
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("bench_chartrss 1\n");
            return 0;
        }
        if (hasValue && (!std::strcmp(argv[i], "--seconds") || !std::strcmp(argv[i], "--sample"))) {
            int& value = std::strcmp(argv[i], "--seconds") ? sample : seconds;
            value = std::max(1, QByteArray(argv[++i]).toInt());
            continue;
        }
        std::fprintf(stderr, "bench_chartrss: unknown option %s\n", argv[i]);
        return 2;
    }
    const QString root = halvtest::tempRoot();
    qputenv("HALV_REGISTRY", (root + QStringLiteral("/registry.db")).toLocal8Bit());
    qputenv("HALV_DOCUMENTS", (root + QStringLiteral("/Documents")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    if (!halvtest::requireSessionBus(argv[0]))
        return 1;
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, {"--rate", "0", "--news-interval", "0"});
    if (!feed.start()) {
        std::printf("the feed did not start: %s\n", qPrintable(feed.why()));
        return 1;
    }
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(halvtest::binPath(QStringLiteral("halv_popuphost")),
               {"--progid", "Brisko.Chart.1", "--symbol", "IBM", "--size", "900x560", "--set",
                "Software\\Halv\\HalvNyro\\Applications\\Chart|RequestDataType|0", "--settle",
                QString::number(seconds * 1000 + 2000)});
    if (!host.waitForStarted()) {
        std::printf("halv_popuphost did not start\n");
        return 1;
    }
    std::vector<double> samples;
    QElapsedTimer clock;
    clock.start();
    for (int at = sample; at <= seconds; at += sample) {
        while (clock.elapsed() < qint64(at) * 1000 && host.state() == QProcess::Running)
            host.waitForFinished(int(std::min<qint64>(1000, qint64(at) * 1000 - clock.elapsed() + 1)));
        const double mb = RssMb(host.processId());
        if (host.state() != QProcess::Running || mb == 0) {
            std::printf("the chart ended after %lld s: %s\n", static_cast<long long>(clock.elapsed() / 1000),
                        host.readAllStandardOutput().constData());
            return 1;
        }
        samples.push_back(mb);
        std::printf("%4d s  RSS %7.1f MB\n", at, mb);
        std::fflush(stdout);
    }
    // The host ends by itself just after the last sample and says what the chart showed.
    if (!host.waitForFinished(60000))
        host.kill();
    for (const QByteArray& line : host.readAllStandardOutput().split('\n'))
        if (line.contains("datapoints") || line.startsWith("caption:"))
            std::printf("%s\n", line.constData());
    if (samples.empty())
        return 1;
    const double first = samples.front();
    const double top = *std::max_element(samples.begin(), samples.end());
    // After the first minute the live rows are past the record's limit at this rate.
    const auto later = samples.begin() + std::min<size_t>(samples.size() - 1, size_t(std::max(1, 60 / sample)));
    const auto [lo, hi] = std::minmax_element(later, samples.end());
    std::printf("tick chart of IBM at --rate 0 for %d s: first sample %.1f MB, largest %.1f MB (%.2f x the first); "
                "from %d s on between %.1f and %.1f MB\n",
                seconds, first, top, top / first, int(later - samples.begin() + 1) * sample, *lo, *hi);
    return 0;
}
