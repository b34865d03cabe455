#pragma once

// The signals a session's end, a closed terminal or Ctrl+C send, as every
// program of the suite takes them: each alone, one twice in a row, and one
// ignored at the program's start (nohup, a background job), which stays
// ignored so that the end that comes is the next signal's.

#include "support/testenv.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QtTest/QTest>

#include <csignal>
#include <vector>

#include <sys/prctl.h>
#include <sys/types.h>

namespace halvtest {

struct EndSignalCase {
    const char* name;
    std::vector<int> sent;  // in this order, at once
    int ignoredAtStart = 0; // 0: none
    const char* ending;     // the signal the program names as its end
};

inline const std::vector<EndSignalCase>& endSignalCases()
{
    static const std::vector<EndSignalCase> cases = {
        {"SIGTERM", {SIGTERM}, 0, "SIGTERM"},
        {"SIGHUP", {SIGHUP}, 0, "SIGHUP"},
        {"SIGINT", {SIGINT}, 0, "SIGINT"},
        {"SIGTERM twice", {SIGTERM, SIGTERM}, 0, "SIGTERM"},
        {"SIGHUP ignored at the start", {SIGHUP, SIGTERM}, SIGHUP, "SIGTERM"},
        {"SIGINT ignored at the start", {SIGINT, SIGTERM}, SIGINT, "SIGTERM"},
    };
    return cases;
}

// The child ignores the case's signal from its start, and gets SIGKILL when
// the thread that started it ends.
inline void startsAsIn(QProcess& process, const EndSignalCase& c)
{
    const int ignored = c.ignoredAtStart;
    process.setChildProcessModifier([ignored] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (ignored)
            ::signal(ignored, SIG_IGN);
    });
}

// Whether a signal sent to the process still waits to be delivered. An
// ignored one never waits: the kernel drops it as it is sent.
inline bool signalPending(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const quint64 bit = quint64(1) << (signal - 1);
    for (const QByteArray& line : status.readAll().split('\n'))
        if ((line.startsWith("ShdPnd:") || line.startsWith("SigPnd:"))
            && (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit))
            return true;
    return false;
}

// Each signal is delivered before the next is sent: a signal ignored at the
// start that the program took after all would be the end it names.
inline void sendAsIn(qint64 pid, const EndSignalCase& c)
{
    for (const int signal : c.sent) {
        ::kill(pid_t(pid), signal);
        (void)QTest::qWaitFor([&] { return !signalPending(pid, signal); }, kWaitLimitMs);
    }
}

// The one line a program writes on its standard output when such a signal
// ends it.
inline QString endLine(const QString& program, const EndSignalCase& c)
{
    return program + QStringLiteral(": %1 received: end\n").arg(QLatin1String(c.ending));
}

} // namespace halvtest
