#pragma once

#include <QProcess>
#include <QStringList>
#include <QTcpSocket>
#include <string>

namespace halvtest {

// The one rule for a nyrolink program being ready: it has said it listens on
// all its ports. False when it ended first or the limit ran out.
bool waitForListening(QProcess& process, int limitMs = 30000);

// The nyrolink program on free ports, written into this test's registry as
// every client reads them; killed when the object goes.
class NyrolinkProcess {
public:
    struct Ports {
        quint16 level1, level2, lookup, admin;
        quint16 relay = 0; // the mail relay; 0 picks a free port
    };

    explicit NyrolinkProcess(const QStringList& extraArgs = {"--manual-clock", "--news-interval", "1"});
    // On ports the caller chose.
    NyrolinkProcess(const Ports& ports, const QStringList& extraArgs);
    ~NyrolinkProcess();

    // True once it listens; false if it ended first or the limit ran out.
    bool waitListening(int limitMs = 30000);
    // Moves a manual clock on by the given simulated seconds.
    bool step(int seconds);
    // Publishes a headline (manual clock) and waits for its "X,NEWSED" answer.
    bool news(const std::string& symbols, const std::string& text);
    // The n-th mail the relay filed (from 1); empty when there is none.
    QByteArray mail(int n) const;
    // Lets history replies held by --hold-history go out.
    bool releaseHistory();

    quint16 level1 = 0, level2 = 0, lookup = 0, admin = 0;
    quint16 relay = 0;
    QString mailbox; // where the relay files its mails
    QProcess process;

private:
    QTcpSocket stepper_;
    QTcpSocket releaser_;
};

} // namespace halvtest
