// Each program answers --help, -h and --version and does nothing else, and
// refuses an unknown option with one line and status 2, with the settings
// file left as it was; all of it without a display, as over a plain remote
// shell. A benchmark whose output cannot be written fails.
#include "platform/registrystore.h"
#include "support/sessionbus.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

using namespace halv;

namespace {

struct Outcome {
    int status = -1;
    QByteArray out, err;
};

constexpr int kEndLimitMs = 120000; // only a program that went on to run takes this long

// Without a display of any kind unless asked: the answers must not need one.
enum class Screen { None, Test };

// output (when given): a descriptor the program writes its standard output to.
void startProgram(QProcess& process, const QString& program, const QStringList& args, Screen display = Screen::None,
                  int output = -1)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (display == Screen::None)
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
    // Qt's note about a missing runtime folder would be a second line.
    const QString runtime = halvtest::tempRoot() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    process.setProcessEnvironment(env);
    halvtest::dieWithParent(process, output);
    process.start(halvtest::binPath(program), args);
}

Outcome finishProgram(QProcess& process)
{
    Outcome run;
    // A program that went on to run would not end here.
    if (!process.waitForFinished(kEndLimitMs)) {
        process.kill();
        process.waitForFinished(kEndLimitMs);
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

Outcome runProgram(const QString& program, const QStringList& args, Screen display = Screen::None)
{
    QProcess process;
    startProgram(process, program, args, display);
    return finishProgram(process);
}

// The runs of one program side by side, their outcomes in the order asked.
std::vector<Outcome> runTogether(const QString& program, const std::vector<QStringList>& runs)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& args : runs) {
        processes.push_back(std::make_unique<QProcess>());
        startProgram(*processes.back(), program, args);
    }
    std::vector<Outcome> outcomes;
    for (auto& process : processes)
        outcomes.push_back(finishProgram(*process));
    return outcomes;
}

struct Program {
    const char* name;
    const char* usage;   // in the --help text
    const char* version; // after the name in the --version line
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

class ProgramCommandLine : public ::testing::TestWithParam<Program> {};

} // namespace

// Each program in a case of its own, its five runs side by side.
TEST_P(ProgramCommandLine, AnswerHelpAndVersionAndRefuseUnknownOptions)
{
    const Program& p = GetParam();
    // A settings file with the value backtrove would delete.
    ASSERT_EQ(RegistryStore::writeValue(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Interface"),
                                        {QStringLiteral("Toolbar"), REG_BINARY_T, QByteArray(48, '\x07')}),
              kRegSuccess);
    RegistryStore::close();
    const QString file = RegistryStore::filePath();
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    const QDateTime modified = QFileInfo(file).lastModified();

    const char* const options[] = {"--help", "-h", "--version", "--bogus", "-x"};
    std::vector<QStringList> runs;
    for (const char* option : options)
        runs.push_back({QString::fromLatin1(option)});
    const std::vector<Outcome> outcomes = runTogether(QString::fromLatin1(p.name), runs);
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const char* option = options[i];
        const Outcome& run = outcomes[i];
        SCOPED_TRACE(std::string(p.name) + " " + option);
        if (i < 2) {
            EXPECT_EQ(run.status, 0);
            EXPECT_TRUE(run.out.contains(p.usage)) << run.out.constData();
            EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
        } else if (i == 2) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, QByteArray(p.name) + ' ' + p.version + '\n');
            EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
        } else {
            EXPECT_EQ(run.status, 2);
            EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
            EXPECT_TRUE(run.err.startsWith(QByteArray(p.name) + ": ")) << run.err.constData();
            EXPECT_TRUE(run.err.contains(option)) << run.err.constData();
            EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
            EXPECT_TRUE(run.err.endsWith('\n'));
        }
    }

    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_TRUE(after.readAll() == bytes);
    EXPECT_EQ(QFileInfo(file).lastModified(), modified);
    EXPECT_TRUE(RegistryStore::value(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Interface"),
                                     QStringLiteral("Toolbar")));
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramCommandLine,
                         ::testing::Values(Program{"halvnyro", "Usage: halvnyro", "2.11.5.0"},
                                           Program{"backtrove", "Usage: backtrove", "2.11.5.0"},
                                           Program{"scan", "Usage: scan", "2.11.5.0"},
                                           Program{"news", "Usage: news", "2.11.5.0"},
                                           Program{"nyrolink", "Usage: nyrolink", "5.2.0.0"},
                                           Program{"datalayer", "Usage: datalayer [options] SYMBOL...", "2.11.5.0"},
                                           Program{"quoteboard", "Usage: quoteboard", "2.11.5.0"},
                                           Program{"watlist", "Usage: watlist", "2.11.5.0"},
                                           Program{"tnshistory", "Usage: tnshistory", "2.11.5.0"},
                                           // The test helpers in the same folder.
                                           Program{"windowbus_peer", "Usage: windowbus_peer", "2.11.5.0"},
                                           Program{"halv_posttext", "Usage: halv_posttext", "2.11.5.0"},
                                           Program{"halv_regwriter", "Usage: halv_regwriter", "2.11.5.0"},
                                           Program{"corewell_peer", "Usage: corewell_peer", "2.11.5.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLines, KeepTheirOwnCommandLineForms)
{
    // nyrolink's "-version V" is the main program's, not a version request;
    // a wrong value is one line and status 2 like an unknown option.
    const Outcome wrong = runProgram(QStringLiteral("nyrolink"),
                                 {QStringLiteral("-product"), QStringLiteral("Halv_Nyro"), QStringLiteral("-version"),
                                  QStringLiteral("2.11.5.0"), QStringLiteral("--rate"), QStringLiteral("fast")});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(wrong.err.contains("--rate")) << wrong.err.constData();
    EXPECT_EQ(wrong.err.count('\n'), 1) << wrong.err.constData();
    // The news program's values are never options; a stray argument is refused.
    const Outcome stray = runProgram(QStringLiteral("news"), {QStringLiteral("-s"), QStringLiteral("IBM"), QStringLiteral("extra")});
    EXPECT_EQ(stray.status, 2);
    EXPECT_TRUE(stray.err.contains("\"extra\"")) << stray.err.constData();
    // The bar's switches are for embedding only; "-Embedding --help" helps.
    EXPECT_EQ(runProgram(QStringLiteral("halvnyro"), {QStringLiteral("/Embedding"), QStringLiteral("--help")}).status, 0);
    const Outcome barStray = runProgram(QStringLiteral("halvnyro"), {QStringLiteral("-Embed")});
    EXPECT_EQ(barStray.status, 2);
    EXPECT_TRUE(barStray.err.contains("-Embed")) << barStray.err.constData();
    // The toolkit's own options are no wrong options, and the program's are
    // still read after them, with or without "=": one line, no display.
    for (const char* program : {"halvnyro", "news", "corewell_peer"}) {
        SCOPED_TRACE(program);
        const Outcome toolkit = runProgram(QString::fromLatin1(program),
                                           {QStringLiteral("-platform"), QStringLiteral("xcb"),
                                            QStringLiteral("--style=Fusion"), QStringLiteral("-reverse"),
                                            QStringLiteral("--bogus")});
        EXPECT_EQ(toolkit.status, 2);
        EXPECT_EQ(toolkit.err, QByteArray(program) + ": unknown option \"--bogus\" (see --help)\n");
    }
}

TEST(CommandLines, ADamagedSettingsFileStopsEveryProgramAndIsLeftAsItIs)
{
    const QString path = halvtest::tempRoot() + QStringLiteral("/damaged-settings.db");
    const QByteArray bytes = QByteArray("not a settings file\n").repeated(200);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QByteArray saved = qgetenv("HALV_REGISTRY");
    qputenv("HALV_REGISTRY", path.toLocal8Bit());
    struct Case {
        const char* program;
        QStringList args;
        bool line; // a tool: the cause on stderr; a window program shows it in a message box
    };
    const Case cases[] = {
        {"nyrolink", {}, true},
        {"backtrove", {}, true},
        {"datalayer", {QStringLiteral("IBM")}, true},
        {"halvnyro", {}, false},
        {"news", {}, false},
        {"scan", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // The window programs show the cause in a message box.
        const Outcome run = runProgram(QString::fromLatin1(c.program), c.args, Screen::Test);
        EXPECT_EQ(run.status, 1) << run.err.constData();
        if (c.line) {
            EXPECT_TRUE(run.err.startsWith(QByteArray(c.program) + ": settings file " + path.toLocal8Bit() + ": "))
                << run.err.constData();
            EXPECT_TRUE(run.err.contains("damaged")) << run.err.constData();
            EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
        }
    }
    qputenv("HALV_REGISTRY", saved);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == bytes);
}

// A settings file another program holds locked: a tool says at once on
// stderr that it waits, and for what, and goes on once the lock goes;
// nyrolink says it in its log.
TEST(CommandLines, ASettingsFileLockedElsewhereIsSaidAtOnce)
{
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    RegistryStore::close();
    const QByteArray file = RegistryStore::filePath().toUtf8();
    struct Case {
        const char* program;
        QStringList args;
    };
    const QString missing = halvtest::tempRoot() + QStringLiteral("/no-such-list.wat");
    const Case cases[] = {
        {"watlist", {QStringLiteral("--rewrite"), missing, missing + QStringLiteral(".out")}},
        {"nyrolink", {QStringLiteral("--server-port"), QStringLiteral("5=%1").arg(halvtest::freePort()),
                      QStringLiteral("--server-port"), QStringLiteral("9=%1").arg(halvtest::freePort())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QProcess process;
        halvtest::dieWithParent(process);
        process.start(halvtest::binPath(QString::fromLatin1(c.program)), c.args);
        QByteArray err;
        const bool said = QTest::qWaitFor(
            [&] {
                err += process.readAllStandardError();
                return err.contains("another program holds the file locked; waiting up to 30 s");
            },
            kEndLimitMs);
        EXPECT_TRUE(said) << err.constData();
        EXPECT_TRUE(err.contains(file)) << err.constData();
        if (QByteArray(c.program) == "watlist")
            EXPECT_TRUE(err.startsWith("watlist: settings file ")) << err.constData();
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        if (QByteArray(c.program) == "watlist") {
            // The lock gone, it goes on to its own outcome: a list it cannot read.
            EXPECT_TRUE(process.waitForFinished(kEndLimitMs));
            EXPECT_EQ(process.exitCode(), 1);
        } else {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

// A benchmark's figures are its output: a run whose output cannot be written
// (a full disk, a reader that has gone) ends with status 1 and says so; one
// whose output is written ends as before. One quick benchmark of a small
// program.
TEST(Benchmarks, OutputThatCannotBeWrittenEndsWithStatusOne)
{
    const QString program = QStringLiteral("bench_feedlines");
    const QStringList quick{QStringLiteral("--benchmark_filter=GetlineBaseline"),
                            QStringLiteral("--benchmark_repetitions=1"), QStringLiteral("--benchmark_min_time=0.01")};
    const QString figures = halvtest::tempRoot() + QStringLiteral("/bench-figures.txt");
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]); // the reader has gone before the first line
    const int writer = ends[1];
    const struct {
        const char* name;
        QString file; // its standard output; empty: the pipe whose reader has gone
        int status;
        const char* said; // on stderr; null: nothing of the output
    } cases[] = {
        {"full disk", QStringLiteral("/dev/full"), 1,
         "bench_feedlines: the output could not be written (No space left on device)"},
        {"reader gone", QString(), 1, "bench_feedlines: the output could not be written (Broken pipe)"},
        {"file", figures, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess bench;
        if (!c.file.isEmpty())
            bench.setStandardOutputFile(c.file);
        startProgram(bench, program, quick, Screen::None, c.file.isEmpty() ? writer : -1);
        const Outcome run = finishProgram(bench);
        EXPECT_EQ(run.status, c.status) << run.err.constData();
        if (c.said)
            EXPECT_TRUE(run.err.contains(c.said)) << run.err.constData();
        else
            EXPECT_FALSE(run.err.contains("could not be written")) << run.err.constData();
    }
    ::close(writer);
    QFile written(figures);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("GetlineBaseline"));
}
