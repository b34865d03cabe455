// Start-up: the main program started offscreen against a nyrolink that
// already listens, timed from the start of the process to its
// "HalvNyro: feed connected"; beside it, in the same run, a bare Qt window
// program (this program with --bare-window) timed to its first show. Last,
// the cold start: no feed runs, and the nyrolink that the main program
// starts must first come up. Run it under dbus-run-session, as the suite
// runs.

#include "bench/benchmain.h"
#include "bench/loopback.h"
#include "bench/ratioreporter.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"
#include "tests/support/sessionbus.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <vector>

namespace {

QString g_self;
QProcess* g_feed = nullptr;
QProcessEnvironment g_env;
// Every run's time, in milliseconds.
std::vector<double> g_halvnyroMs, g_bareMs, g_coldMs;
// Why the runs cannot be trusted (the running feed ended); empty while they can.
std::string g_setupFailed;

QString binPath(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// Whether the process of that id still runs.
bool isRunning(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// The ids of the feed clients the main program said it started
// ("started ... (pid N)"), in order.
std::vector<qint64> startedFeeds(const QByteArray& out)
{
    std::vector<qint64> pids;
    for (qsizetype at = out.indexOf("(pid "); at >= 0; at = out.indexOf("(pid ", at + 5))
        pids.push_back(out.mid(at + 5, out.indexOf(')', at) - at - 5).toLongLong());
    return pids;
}

// Starts the program and waits for the text on its standard output; the time
// from the start, or a negative number when it never came. A feed client the
// program started ("started ... (pid N)") is ended with it, and startedFeed
// says that there was one. feedLost (when given) says that a feed client it
// started ended before the text came (it was started again): the time is
// not one start's.
double timeToOutput(const QString& program, const QStringList& args, const QByteArray& text,
                    bool* startedFeed = nullptr, bool* feedLost = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(g_env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    QByteArray out, err;
    while (!out.contains(text) && clock.elapsed() < 20000) {
        if (!p.waitForReadyRead(200) && p.state() == QProcess::NotRunning)
            break;
        out += p.readAllStandardOutput();
        err += p.readAllStandardError();
    }
    const double ms = out.contains(text) ? double(clock.nsecsElapsed()) / 1e6 : -1.0;
    const bool exited = p.state() == QProcess::NotRunning;
    const std::vector<qint64> feeds = startedFeeds(out);
    if (feedLost)
        *feedLost = feeds.size() > 1 || (!feeds.empty() && !isRunning(feeds.front()));
    p.kill();
    p.waitForFinished(5000);
    if (ms < 0) {
        // What the program and the feed client it started said, to find why.
        err += p.readAllStandardError();
        out += p.readAllStandardOutput();
        std::fprintf(stderr, "%s never said \"%s\" (%s after %lld ms); its output:\n%s\nits errors:\n%s\n",
                     qPrintable(program), text.constData(), exited ? "it ended" : "still running",
                     static_cast<long long>(clock.elapsed()), out.constData(), err.constData());
    }
    if (startedFeed)
        *startedFeed = !feeds.empty();
    for (const qint64 pid : feeds) {
        if (pid > 0) {
            ::kill(pid_t(pid), SIGKILL);
            while (isRunning(pid))
                QThread::msleep(1); // its ports must be free for the next start
        }
    }
    return ms;
}

void timeStarts(benchmark::State& state, const QString& program, const QStringList& args, const char* text,
                std::vector<double>* runs)
{
    for (auto _ : state) {
        bool feedLost = false;
        const double ms = timeToOutput(program, args, text, nullptr, &feedLost);
        if (ms < 0) {
            state.SkipWithError("the program never said it");
            return;
        }
        if (feedLost) {
            state.SkipWithError("the feed client the program started ended during the start");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        runs->push_back(ms);
    }
}

void BM_BareQtWindow(benchmark::State& state)
{
    if (!g_setupFailed.empty()) {
        state.SkipWithError("not run: the warm starts failed");
        return;
    }
    timeStarts(state, g_self, {QStringLiteral("--bare-window")}, "window shown", &g_bareMs);
}

// Whether the feed started for the warm starts still runs: the same process.
bool feedRuns()
{
    return g_feed && g_feed->state() == QProcess::Running && !g_feed->waitForFinished(0);
}

// Against the running feed. Once it has ended, the main program starts a feed
// of its own and the start timed is a cold one: the run stops with an error
// and no figure.
void BM_HalvNyroToFeedConnected(benchmark::State& state)
{
    const QString program = binPath("halvnyro");
    for (auto _ : state) {
        if (!feedRuns()) {
            g_setupFailed = "the running nyrolink ended before a warm start";
            state.SkipWithError(g_setupFailed.c_str());
            return;
        }
        bool startedFeed = false;
        const double ms = timeToOutput(program, {}, "HalvNyro: feed connected", &startedFeed);
        if (startedFeed || !feedRuns()) {
            g_setupFailed = "the running nyrolink ended during a warm start: halvnyro started a feed of its own";
            state.SkipWithError(g_setupFailed.c_str());
            return;
        }
        if (ms < 0) {
            state.SkipWithError("the program never said it");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        g_halvnyroMs.push_back(ms);
    }
}

void BM_HalvNyroColdToFeedConnected(benchmark::State& state)
{
    if (!g_setupFailed.empty()) {
        state.SkipWithError("not run: the warm starts failed");
        return;
    }
    if (g_feed) {
        g_feed->kill();
        g_feed->waitForFinished(5000);
    }
    timeStarts(state, binPath("halvnyro"), {}, "HalvNyro: feed connected", &g_coldMs);
}

// A free port that the system never hands out by itself: below the range
// it takes ports from for bind(0) and connect(). The cold start frees the
// feed's ports and binds them again in a new process; a port of that range
// can be given to any other program on the machine in between, and the feed
// client then finds it taken.
quint16 portOutsideEphemeralRange()
{
    int low = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly))
        low = std::max(2048, range.readAll().simplified().split(' ').value(0).toInt());
    static quint32 next = quint32(QCoreApplication::applicationPid()) * 7919u;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const quint16 port = quint16(1024 + (next++ * 104729u) % quint32(low - 1024));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return benchloop::freePort();
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

// The median of an even count is the mean of the middle two.
Spread spreadOf(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    const size_t n = runs.size();
    return {runs.front(), n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2, runs.back()};
}

void printSpread(const char* what, const std::vector<double>& runs, const char* goal)
{
    if (runs.empty())
        return;
    const Spread s = spreadOf(runs);
    std::printf("%s: median %.0f ms%s (min %.0f, max %.0f, %zu runs)\n", what, s.median, goal, s.min, s.max,
                runs.size());
}

int bareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(320, 200);
    w.show();
    QCoreApplication::processEvents();
    std::printf("window shown\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

// The warm starts first, so that a feed that ended leaves no figure at all.
BENCHMARK(BM_HalvNyroToFeedConnected)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_HalvNyroColdToFeedConnected)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv)
{
    // The bare window timed beside the main program: this program started again.
    if (argc == 2 && std::strcmp(argv[1], "--bare-window") == 0)
        return bareWindow(argc, argv);
    // The start timed includes the main program's joining the bus.
    const halvbench::BenchSetup setup{
        .about = "The main program's start until \"feed connected\", warm and cold, against a bare Qt window.",
        .needsSessionBus = true};
    return halvbench::RunBenchmarks<QCoreApplication>(argc, argv, setup, [] {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // for the programs it starts
        g_self = QCoreApplication::applicationFilePath();
        g_env = QProcessEnvironment::systemEnvironment();

        // The feed's ports, and the upgrade hosts, which the running nyrolink serves.
        using halv::RegistryStore;
        using halv::RegRoot;
        QStringList feedArgs;
        for (const auto& [name, option] :
             {std::pair{"Level1Port", "--level1-port"}, std::pair{"Level2Port", "--level2-port"},
              std::pair{"LookupPort", "--lookup-port"}, std::pair{"AdminPort", "--admin-port"}}) {
            const QString port = QString::number(portOutsideEphemeralRange());
            RegistryStore::writeString(RegRoot::CurrentUser, halv::kFeedStartupKey, QLatin1String(name), port);
            feedArgs << QLatin1String(option) << port;
        }
        for (const char* name : {"FirstPort", "SecondPort"})
            RegistryStore::writeString(RegRoot::CurrentUser, halv::kSuiteUpgradeKey, QLatin1String(name),
                                       QString::number(benchloop::freePort()));
        // The servers of the feed's list (mail relay, scan login) too: their
        // defaults are the running suite's.
        for (const int entry : {halv::kMailRelayServerEntry, halv::kScanLoginServerEntry})
            feedArgs << QStringLiteral("--server-port")
                     << QStringLiteral("%1=%2").arg(entry).arg(portOutsideEphemeralRange());
        // The feed client the main program starts in the cold start is this
        // one with the same ports: a script in a folder of the run's own
        // that the settings name as the feed client's installation.
        QTemporaryDir feedFolder;
        QFile wrapper(feedFolder.filePath(QStringLiteral("nyrolink")));
        QStringList serverArgs = feedArgs.mid(feedArgs.indexOf(QStringLiteral("--server-port")));
        for (QString& arg : serverArgs)
            arg = QLatin1Char('\'') + arg + QLatin1Char('\'');
        if (!feedFolder.isValid() || !wrapper.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "no folder for the feed client's script\n");
            return 1;
        }
        wrapper.write(QStringLiteral("#!/bin/sh\nexec '%1' %2 \"$@\"\n")
                          .arg(binPath("nyrolink"), serverArgs.join(QLatin1Char(' ')))
                          .toLocal8Bit());
        wrapper.close();
        wrapper.setPermissions(wrapper.permissions() | QFileDevice::ExeOwner);
        RegistryStore::writeString(RegRoot::CurrentUser, halv::kFeedStartupKey, QStringLiteral("InstalledTo"),
                                   feedFolder.path());

        QProcess feed;
        g_feed = &feed;
        feed.setProcessEnvironment(g_env);
        halvtest::dieWithParent(feed);
        feed.start(binPath("nyrolink"), feedArgs + QStringList{QStringLiteral("--news-interval"), QStringLiteral("0")});
        // Running, not starting: each warm start checks that it still is.
        if (!feed.waitForStarted(30000)) {
            std::fprintf(stderr, "nyrolink did not start: %s\n", qPrintable(feed.errorString()));
            return 1;
        }
        const int admin = feedArgs.at(feedArgs.indexOf(QStringLiteral("--admin-port")) + 1).toInt();
        const int probe = benchloop::connectTo(quint16(admin));
        if (probe < 0) {
            std::fprintf(stderr, "nyrolink did not start\n");
            return 1;
        }
        ::close(probe);

        RatioReporter reporter("BM_BareQtWindow", "BM_HalvNyroToFeedConnected");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (!g_setupFailed.empty()) {
            std::fprintf(stderr, "bench_startup: %s; no figures\n", g_setupFailed.c_str());
            feed.kill();
            feed.waitForFinished(5000);
            return 1;
        }
        // A run that failed leaves no figure of the others either.
        if (!reporter.failed.empty()) {
            feed.kill();
            feed.waitForFinished(5000);
            std::fprintf(stderr, "bench_startup: a run failed; no figures\n");
            return halvbench::ReportFailures(reporter);
        }
        printSpread("halvnyro to \"feed connected\"", g_halvnyroMs, " (goal <= 200 ms)");
        printSpread("halvnyro to \"feed connected\", nyrolink not running", g_coldMs, " (goal <= 200 ms)");
        printSpread("bare Qt window shown", g_bareMs, "");
        feed.kill();
        feed.waitForFinished(5000);
        return halvbench::ReportFailures(reporter);
    });
}
