#pragma once

// A command-line tool that runs until it is ended ends as it would by
// itself when it is asked to with SIGTERM, SIGINT or SIGHUP (kill, Ctrl+C,
// its terminal closed): the
// signal ends the application's event loop, so the tool's own end runs and
// its status tells how the run went, rather than the signal's. A program
// with an end of its own (the bar's Exit) is handed the signal instead.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace halv {

class EndSignals : public QObject {
public:
    // Catches SIGTERM, SIGINT and SIGHUP until this goes (those not ignored
    // when it came: a program started with nohup keeps SIGHUP ignored), and
    // leaves them ignored then once one came; at one of them,
    // QCoreApplication::exit(status) once the event loop runs.
    explicit EndSignals(int status = 0, QObject* parent = nullptr);
    // Calls onSignal with the first of them once the event loop runs, and
    // leaves the end to it.
    explicit EndSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~EndSignals() override;

    // The signal that came; 0 until one came.
    int Received() const { return m_received; }

private:
    void Read();

    int m_status = 0;
    std::function<void(int)> m_onSignal;
    int m_received = 0;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace halv
