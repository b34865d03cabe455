#pragma once

// The main of every Google Benchmark program in bench/. First the suite's
// command-line rule: --help and --version are answered and nothing else is
// done for them; an option neither Google Benchmark nor the program knows
// gets one line on stderr and status 2, before any application object or
// window exists. Then what the benchmarks need around them, and the body:
// it runs the benchmarks and prints the program's ratio lines. Output that
// cannot be written ends the run with status 1 (see CheckedOutput).

#include "bench/checkedoutput.h"
#include "bench/ratioreporter.h"
#include "feedwire/suiteconstants.h"
#include "platform/commandline.h"
#include "tests/support/sessionbus.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace halvbench {

struct BenchSetup {
    // One line for --help: what is timed against what.
    const char* about = "";
    // What is measured cannot happen without a session bus (a window that
    // asks the bus whether the suite is logged in, a program that joins it):
    // one line and status 1 instead of figures of something else.
    bool needsSessionBus = false;
    // A --benchmark_filter runs just the benchmarks it names: no checks
    // before them and no goals after them.
    bool plainWhenFiltered = false;
    // Google Benchmark options the program runs with unless the command
    // line gives them.
    std::vector<std::string> defaults{};
};

// The ratio most programs print: the benchmarks of the baseline and of the
// subject (the starts of their names, as RatioReporter takes them), and the
// line printed when both ran, a printf format given the subject's rate, the
// baseline's and their ratio (none for a program that words it otherwise).
struct Ratio {
    const char* baseline;
    const char* subject;
    const char* line;
};

// A benchmark that stopped with an error fails the program: one line each
// on stderr and status 1, so a run that measured nothing is not taken for one.
inline int ReportFailures(const RatioReporter& reporter)
{
    for (const std::string& failure : reporter.failed)
        std::fprintf(stderr, "%s\n", failure.c_str());
    return reporter.failed.empty() ? 0 : 1;
}

// Runs every benchmark through reporter, then prints line as Ratio's, unless
// a run failed: then no figure is printed.
inline void RunForRatio(RatioReporter& reporter, const char* line)
{
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (line && reporter.HasRatio())
        std::printf(line, reporter.subject, reporter.baseline, reporter.Ratio());
}

namespace detail {

inline bool given(const std::vector<char*>& args, const std::string& option)
{
    for (size_t i = 1; i < args.size() && args[i]; ++i)
        if (std::strncmp(args[i], option.c_str(), option.size()) == 0)
            return true;
    return false;
}

} // namespace detail

// App is the application object the benchmarks need (QCoreApplication or
// QApplication, on the offscreen platform unless one is named), or void for
// none. body() runs the benchmarks and returns the program's status.
template <class App = void, class Body>
int RunBenchmarks(int argc, char** argv, const BenchSetup& setup, Body&& body)
{
    const QString program = QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "")).fileName();
    const halv::CommandLine line(argc, argv,
                                 QStringLiteral("usage: %1 [--benchmark_...]\n%2\nGoogle Benchmark's options:")
                                     .arg(program, QString::fromUtf8(setup.about)),
                                 QString::fromLatin1(halv::kSuiteVersion));
    for (const QString& argument : line.arguments()) {
        if (halv::CommandLine::isHelp(argument)) {
            line.printHelp();
            benchmark::PrintDefaultHelp();
            return 0;
        }
        if (halv::CommandLine::isVersion(argument))
            return line.printVersion();
    }

    // A link a benchmark writes to that is lost fails that run (its write
    // fails with EPIPE); it never ends the program without a word. Standard
    // output that is lost so ends the run through CheckedOutput.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<char*> args(argv, argv + argc);
    std::vector<std::string> defaults;
    for (const std::string& option : setup.defaults)
        if (!detail::given(args, option.substr(0, option.find('='))))
            defaults.push_back(option);
    for (std::string& option : defaults)
        args.insert(args.begin() + 1, option.data());
    const bool filtered = detail::given(args, "--benchmark_filter");
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (count > 1)
        return line.unknownOption(QString::fromLocal8Bit(args[1]));

    // A registry file and documents folder of the run's own: the windows,
    // stores and feeds measured write their settings, never into the user's.
    const QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir(scratch.path()).mkpath(QStringLiteral("Documents"))) {
        std::fprintf(stderr, "%s: no temporary folder: %s\n", qPrintable(program), qPrintable(scratch.errorString()));
        return 1;
    }
    qputenv("HALV_REGISTRY", (scratch.path() + QStringLiteral("/registry.db")).toLocal8Bit());
    qputenv("HALV_DOCUMENTS", (scratch.path() + QStringLiteral("/Documents")).toLocal8Bit());
    std::unique_ptr<std::conditional_t<std::is_void_v<App>, int, App>> app;
    if constexpr (!std::is_void_v<App>) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<App>(count, args.data());
    }
    if (setup.needsSessionBus && !halvtest::requireSessionBus(qPrintable(program)))
        return 1;

    int status = 0;
    CheckedOutput output;
    try {
        if (setup.plainWhenFiltered && filtered)
            benchmark::RunSpecifiedBenchmarks();
        else
            status = body();
    } catch (const std::ios_base::failure&) {
        // Said by Status below: the figures had nowhere to go.
    }
    benchmark::Shutdown();
    return output.Status(qPrintable(program), status);
}

// For a program of one ratio: every benchmark runs through a RatioReporter of
// ratio's pair, its line is printed, then more(reporter) prints the others.
template <class App = void>
int RunRatio(int argc, char** argv, const BenchSetup& setup, const Ratio& ratio,
             const std::function<void(const RatioReporter&)>& more = {})
{
    return RunBenchmarks<App>(argc, argv, setup, [&] {
        RatioReporter reporter(ratio.baseline, ratio.subject);
        RunForRatio(reporter, ratio.line);
        if (more && reporter.failed.empty())
            more(reporter);
        return ReportFailures(reporter);
    });
}

} // namespace halvbench
