#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class QImage;
class QRect;
class QWidget;

namespace halvtest {

// How long a test waits for a condition before it fails. Only a failing test
// waits this long, so it is set for a machine busy beside the test (a
// condition that holds at once alone can take many seconds there), never as
// a measure of how fast something happens.
inline constexpr int kWaitLimitMs = 60000;

// The temporary folder that holds this test process's registry file and
// documents folder (both made new for each test case); removed when the
// process ends.
QString tempRoot();

// Path of a program built into build/bin.
QString binPath(const QString& program);

// build/test-output, where tests leave screenshots and other files to look
// at; created when missing.
QString outputDir();

// The darkest grey level (0 black .. 255 white) inside area of an image:
// stale values are drawn no darker than the stale grey.
int darkestGrey(const QImage& image, const QRect& area);
// Where part lies in window, for looking into a grab of window.
QRect areaIn(const QWidget* window, const QWidget* part);

// A TCP port on 127.0.0.1 that nothing listens on right now, kept for this
// process: no other test process gets it and no outgoing connection takes it.
quint16 freePort();

// Writes the four ports of the feed's start-up key into this test's registry,
// where every client reads them.
void writeFeedPorts(quint16 level1, quint16 level2, quint16 lookup, quint16 admin);

// Writes the mail relay's entry of the service's server list (Server06) as
// the main program does: "IP" 127.0.0.1, "Port" the port with a leading blank.
void writeRelayServer(quint16 port);

// nyrolink's arguments for its mail relay on port, filing into mailbox,
// unless args already name them.
QStringList relayArgs(const QStringList& args, quint16 port, const QString& mailbox);

// The n-th mail (from 1) nyrolink's relay filed in mailbox; empty when none.
QByteArray readMail(const QString& mailbox, int n);

// The one rule for a nyrolink program being ready: it has said it listens on
// all its ports. False when it ended first or the limit ran out.
bool waitForListening(QProcess& process, int limitMs = kWaitLimitMs);

// For a test that makes nyrolink listen on its default ports (5009, 9200,
// 9100, 9300): waits until no other test process holds them, then holds them
// until this process ends.
void holdDefaultPorts();

} // namespace halvtest
