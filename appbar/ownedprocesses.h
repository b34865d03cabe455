#pragma once

#include <QObject>
#include <QStringList>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace halv {

// Programs the bar starts that go on if the bar ends first, yet stay its
// children while it runs: each is reaped as it ends, so none is left in the
// process table as a zombie once it ended.
class OwnedProcesses : public QObject {
    Q_OBJECT
public:
    explicit OwnedProcesses(QObject* parent = nullptr);
    ~OwnedProcesses() override;

    // Starts the program (a full path) in a session of its own, with the
    // bar's environment and standard files; false with the errno of the failure.
    bool start(const QString& program, const QStringList& arguments, qint64* pid, int* error);
    // Children started and not yet reaped.
    int running() const { return int(m_children.size()); }

signals:
    // A child ended and was reaped; status as waitpid gives it.
    void finished(qint64 pid, int status);

private:
    struct Child {
        pid_t pid = 0;
        int pidfd = -1;
        QSocketNotifier* notifier = nullptr; // readable once it ended
    };
    // Reaps every child that ended.
    void reap();

    std::vector<Child> m_children;
    QTimer* m_poll; // for children whose end no descriptor tells
};

} // namespace halv
