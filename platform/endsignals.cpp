#include "platform/endsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace halv {

namespace {

// The pipe the handler writes the signal's number into: the only thing a
// signal handler may safely do here.
int g_pipe[2] = {-1, -1};
// SIGHUP too: a closed terminal or a session's end, as SIGTERM is.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = int(std::size(kSignals));
struct sigaction g_before[kSignalCount];
// Which of them this took over: one ignored at the start (nohup, a shell's
// background job) stays ignored and is not given back.
bool g_caught[kSignalCount] = {};
// Which of them a catcher left ignored after an end it began: the next
// catcher (a program that runs again in the same process, a test) takes
// them again, and gives back what the first one found.
bool g_leftIgnored[kSignalCount] = {};

void Caught(int signal)
{
    const int saved = errno;
    const char number = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals(int status, QObject* parent) : QObject(parent), m_status(status)
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // one at a time; without a pipe the signals keep their default
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::Read);
    struct sigaction action {};
    action.sa_handler = Caught;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i) {
        if (std::exchange(g_leftIgnored[i], false)) {
            g_caught[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
            continue;
        }
        g_caught[i] = ::sigaction(kSignals[i], nullptr, &g_before[i]) == 0 && g_before[i].sa_handler != SIG_IGN
                      && ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

EndSignals::EndSignals(std::function<void(int)> onSignal, QObject* parent) : EndSignals(0, parent)
{
    m_onSignal = std::move(onSignal);
}

EndSignals::~EndSignals()
{
    if (!m_notifier)
        return;
    // Once a signal began the end, the next one joins it: ignored while the
    // process finishes ending, never the default that kills it mid-save.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        if (std::exchange(g_caught[i], false)) {
            g_leftIgnored[i] = m_received != 0;
            ::sigaction(kSignals[i], g_leftIgnored[i] ? &ignore : &g_before[i], nullptr);
        }
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void EndSignals::Read()
{
    char number = 0;
    while (::read(g_pipe[0], &number, 1) == 1)
        if (m_received == 0) {
            m_received = number;
            if (m_onSignal)
                m_onSignal(number);
            else
                QCoreApplication::exit(m_status);
        }
}

} // namespace halv
