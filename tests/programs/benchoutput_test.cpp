// A benchmark's figures are its output: a run whose output cannot be written
// (a full disk, a reader that has gone) ends with status 1 and says so, and
// one whose output is written ends as before.
#include "support/sessionbus.h"
#include "support/testenv.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace {

constexpr int kLimitMs = 120000;

// One quick benchmark of the smallest program.
const QStringList kQuickRun{QStringLiteral("--benchmark_filter=GetlineBaseline"),
                            QStringLiteral("--benchmark_repetitions=1"), QStringLiteral("--benchmark_min_time=0.01")};

QString Program()
{
    return halvtest::binPath(QStringLiteral("bench_feedlines"));
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Outcome {
    int status = -1; // the exit status; -1 when it did not end by itself in time or ended by a signal
    QByteArray errors;
};

// The program with its standard output the writing end of a pipe whose
// reader has gone.
Outcome RunIntoAClosedPipe()
{
    Outcome run;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return run;
    ::close(ends[0]);
    const QString errorsFile = halvtest::tempRoot() + QStringLiteral("/bench-closed-pipe.err");
    const QByteArray program = QFile::encodeName(Program());
    const QByteArray errorsName = QFile::encodeName(errorsFile);
    std::vector<QByteArray> args{program};
    for (const QString& arg : kQuickRun)
        args.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // As a shell starts it: SIGPIPE at its default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (spawned != 0)
        return run;
    int status = 0;
    const bool ended = QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, kLimitMs);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return run;
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = Read(errorsFile);
    return run;
}

Outcome RunInto(const QString& file)
{
    QProcess bench;
    bench.setStandardOutputFile(file);
    halvtest::dieWithParent(bench);
    bench.start(Program(), kQuickRun);
    Outcome run;
    if (!bench.waitForFinished(kLimitMs)) {
        bench.kill();
        bench.waitForFinished(kLimitMs);
        return run;
    }
    run.status = bench.exitStatus() == QProcess::NormalExit ? bench.exitCode() : -1;
    run.errors = bench.readAllStandardError();
    return run;
}

} // namespace

TEST(BenchmarkOutput, AFullDiskOrAReaderThatHasGoneEndsWithStatusOne)
{
    const Outcome full = RunInto(QStringLiteral("/dev/full"));
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(full.errors.contains("bench_feedlines: the output could not be written (No space left on device)"))
        << full.errors.constData();

    const Outcome gone = RunIntoAClosedPipe();
    EXPECT_EQ(gone.status, 1);
    EXPECT_TRUE(gone.errors.contains("bench_feedlines: the output could not be written (Broken pipe)"))
        << gone.errors.constData();

    // Written, the figures are there and the status is the run's own.
    const QString figures = halvtest::tempRoot() + QStringLiteral("/bench-figures.txt");
    const Outcome written = RunInto(figures);
    EXPECT_EQ(written.status, 0) << written.errors.constData();
    EXPECT_FALSE(written.errors.contains("could not be written")) << written.errors.constData();
    EXPECT_TRUE(Read(figures).contains("GetlineBaseline")) << Read(figures).constData();
}
