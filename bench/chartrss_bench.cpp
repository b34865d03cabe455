// A tick chart of IBM held at its live-row bound, as the bar opens it: the
// chart control in halv_popuphost, offscreen, the feed in a process of its
// own so only the chart's memory is measured. The chart asks for a tick
// history just short of the bound; the feed's manual clock is then stepped
// every second through the session, so live ticks fill the record to its
// bound within seconds and from then on push its oldest rows out. Samples the
// host's resident size every --sample seconds for --seconds (600). The
// baseline is the first sample; the figures to read are the largest sample
// against it, the spread of the samples after the first minute and the rows
// the chart held at the end, which must be the bound. Run it under
// dbus-run-session.

#include "bench/checkedoutput.h"
#include "controls/chart/window/chartwindowconstants.h"
#include "controls/history/historyconstants.h"
#include "feedwire/suiteconstants.h"
#include "platform/commandline.h"
#include "support/sessionbus.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSeconds = 600;
constexpr int kSampleSeconds = 30;
// The history asked for stops this many rows short of the bound: live ticks
// fill the rest, and the record's dropping of its oldest rows is measured.
constexpr int kRowsShortOfBound = 1000;
// Weekday tick history reaches back this many calendar days; the request
// stops at the rows it asked for.
constexpr int kTickDays = 3660;
// The manual clock's session, from its start (09:30) to the end of trading
// (20:00), spread over the run: each wall second steps the share of it.
constexpr int kSessionSeconds = (20 * 3600) - (9 * 3600 + 30 * 60);
constexpr int kMaxStepSeconds = 3600; // the most one "X,STEP,n" takes

const char* const kUsage =
    "usage: bench_chartrss [--seconds N] [--sample S]\n"
    "Opens a tick chart of IBM offscreen against nyrolink's manual clock with a tick history just short of the\n"
    "chart's live-row bound, steps the clock through the session over N seconds (%1) so live ticks hold the chart\n"
    "at its bound, and prints the chart's resident size every S seconds (%2) and the rows it held at the end.\n"
    "Status 1 when the chart did not run to the end or held fewer rows than its bound.\n";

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

// The rows the chart's status line says it holds ("N datapoints available"); -1 without that line.
qint64 RowsHeld(const QByteArray& hostOutput)
{
    const QByteArray available(halv::chart::kAvailable);
    const qsizetype from = available.indexOf("%1") + 2;
    const QByteArray after = available.mid(from, available.indexOf("%2") - from); // what follows the count
    for (const QByteArray& line : hostOutput.split('\n')) {
        const qsizetype at = line.indexOf(after);
        if (at <= 0)
            continue;
        const qsizetype start = line.lastIndexOf(' ', at - 1) + 1;
        bool ok = false;
        const qint64 rows = line.mid(start, at - start).toLongLong(&ok);
        if (ok)
            return rows;
    }
    return -1;
}

} // namespace

// Not a Google Benchmark program (it samples another process for minutes): its own options, its own main.
static int Run(int argc, char** argv)
{
    const halv::CommandLine commandLine(argc, argv, QString::fromLatin1(kUsage).arg(kSeconds).arg(kSampleSeconds),
                                        QString::fromLatin1(halv::kSuiteVersion));
    int seconds = kSeconds, sample = kSampleSeconds;
    const QStringList& args = commandLine.arguments();
    for (int i = 0; i < args.size(); ++i) {
        if (halv::CommandLine::isHelp(args[i]))
            return commandLine.printHelp();
        if (halv::CommandLine::isVersion(args[i]))
            return commandLine.printVersion();
        if (args[i] != QLatin1String("--seconds") && args[i] != QLatin1String("--sample"))
            return commandLine.unknownOption(args[i]);
        bool ok = false;
        const int value = i + 1 < args.size() ? args[i + 1].toInt(&ok) : 0;
        if (!ok || value < 1)
            return commandLine.fail(args[i] + QStringLiteral(" needs a number of seconds >= 1"));
        (args[i] == QLatin1String("--seconds") ? seconds : sample) = value;
        ++i;
    }
    const QString root = halvtest::tempRoot();
    qputenv("HALV_REGISTRY", (root + QStringLiteral("/registry.db")).toLocal8Bit());
    qputenv("HALV_DOCUMENTS", (root + QStringLiteral("/Documents")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    if (!halvtest::requireSessionBus(argv[0]))
        return 1;
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--news-interval", "0", "--tick-days", QString::number(kTickDays)});
    if (!feed.start()) {
        std::printf("the feed did not start: %s\n", qPrintable(feed.why()));
        return 1;
    }
    const int bound = halv::history::kLiveRowLimit;
    const QString chartValue = halv::chart::kSettingsKey + QStringLiteral("|%1|%2");
    using namespace halv::chart::value;
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(halvtest::binPath(QStringLiteral("halv_popuphost")),
               {"--progid", QString::fromLatin1(halv::chart::kProgId), "--symbol", "IBM", "--size", "900x560",
                "--set", chartValue.arg(QLatin1String(kDataType)).arg(0),        // ticks
                "--set", chartValue.arg(QLatin1String(kRecentType)).arg(0),      // the last N ticks
                "--set", chartValue.arg(QLatin1String(kDatapoints)).arg(bound - kRowsShortOfBound), "--settle",
                QString::number(seconds * 1000 + 2000)});
    if (!host.waitForStarted()) {
        std::printf("halv_popuphost did not start\n");
        return 1;
    }
    const int stepSeconds = std::clamp(kSessionSeconds / seconds, 1, kMaxStepSeconds);
    std::vector<double> samples;
    QElapsedTimer clock;
    clock.start();
    for (int at = sample; at <= seconds; at += sample) {
        while (clock.elapsed() < qint64(at) * 1000 && host.state() == QProcess::Running) {
            const qint64 secondEnds = (clock.elapsed() / 1000 + 1) * 1000;
            if (!feed.step(stepSeconds)) {
                std::printf("the feed's clock did not step after %lld s\n", static_cast<long long>(clock.elapsed() / 1000));
                host.kill();
                return 1;
            }
            host.waitForFinished(int(std::clamp<qint64>(secondEnds - clock.elapsed(), 1, 1000)));
        }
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
    const QByteArray shown = host.readAllStandardOutput();
    for (const QByteArray& line : shown.split('\n'))
        if (line.contains("datapoints") || line.startsWith("caption:"))
            std::printf("%s\n", line.constData());
    if (samples.empty())
        return 1;
    const double first = samples.front();
    const double top = *std::max_element(samples.begin(), samples.end());
    // After the first minute the record is at its bound.
    const auto later = samples.begin() + std::min<size_t>(samples.size() - 1, size_t(std::max(1, 60 / sample)));
    const auto [lo, hi] = std::minmax_element(later, samples.end());
    const qint64 rows = RowsHeld(shown);
    std::printf("tick chart of IBM, %d simulated seconds a second for %d s: first sample %.1f MB, largest %.1f MB "
                "(%.2f x the first); from %d s on between %.1f and %.1f MB; rows held %lld (bound %d)\n",
                stepSeconds, seconds, first, top, top / first, int(later - samples.begin() + 1) * sample, *lo, *hi,
                static_cast<long long>(rows), bound);
    if (rows != bound) {
        std::printf("the chart held %lld rows, not its bound of %d: the memory measured is not at the bound\n",
                    static_cast<long long>(rows), bound);
        return 1;
    }
    return 0;
}

// Figures that could not be written end the run with status 1.
int main(int argc, char** argv)
{
    const int status = Run(argc, argv);
    return halvbench::CheckedOutput::End("bench_chartrss", status);
}
