#pragma once

// What a test or benchmark program needs of its surroundings before it runs:
// a session bus (every program of the suite is on it), and feed processes
// that end with the program that started them, however it ends.

#include <QDBusConnection>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace halvtest {

// True on a session bus; otherwise one line on stderr and false.
inline bool requireSessionBus(const char* program)
{
    if (QDBusConnection::sessionBus().isConnected())
        return true;
    std::fprintf(stderr, "%s: no D-Bus session bus; run it under dbus-run-session\n", program);
    return false;
}

// The child gets SIGKILL when the thread that started it ends; output (when
// given) is a descriptor it gets as its standard output instead of Qt's.
inline void dieWithParent(QProcess& process, int output = -1)
{
    process.setChildProcessModifier([output] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (output >= 0)
            ::dup2(output, STDOUT_FILENO);
    });
}

} // namespace halvtest
