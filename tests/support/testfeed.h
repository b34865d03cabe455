#pragma once

#include "support/feedclient.h"
#include "support/l1relay.h"

#include <QProcess>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

namespace nyro {
class FeedService;
}

namespace halvtest {

// The one way a test runs nyrolink: on free ports, written into this test's
// own registry as every client reads them (with the upgrade hosts' ports),
// so no test needs the default ports free.
//
//   Process    the nyrolink program, as the suite starts it;
//   InProcess  its servers on the test's thread (service() reaches them);
//   OwnThread  its servers on a thread of their own, for a client that
//              blocks the test's thread while it waits for the feed.
//
// Ready means one thing in every mode: the feed has said it listens on all
// its ports (the program's "listening" line, or the service's start).
class TestFeed {
public:
    enum class Where { Process, InProcess, OwnThread };

    // Chooses the ports and writes them; the arguments are nyrolink's own
    // options (the ports are added to them).
    explicit TestFeed(Where where = Where::InProcess,
                      const QStringList& args = {"--manual-clock", "--news-interval", "0"});
    ~TestFeed();
    TestFeed(const TestFeed&) = delete;
    TestFeed& operator=(const TestFeed&) = delete;

    // Starts the feed and waits until it is ready; false (with why()) when
    // it failed or the limit ran out.
    bool start(int limitMs = kWaitLimitMs);
    // Ends the feed as a feed client that exits; start() brings it back on
    // the same ports.
    void stop();
    QString why() const { return m_why; }

    quint16 level1 = 0, level2 = 0, lookup = 0, admin = 0;
    quint16 relay = 0;  // the mail relay, written as Server06
    quint16 scanLogin = 0; // the scan login server, entry 9 of the S,IP list
    QString mailbox;    // where it files the mails it accepts

    // Sends an admin line (the line end is added).
    bool adminLine(const std::string& line);
    // The admin link, for waiting on its lines.
    FeedClient& adminLink();
    // Moves a manual clock on by seconds and waits until the feed has done it.
    bool step(int seconds);

    // Publishes a headline now (manual clock) and waits until the feed has.
    bool news(const std::string& symbols, const std::string& text);
    // The n-th mail the relay filed (from 1); empty when there is none.
    QByteArray mail(int n) const;
    // Lets the history replies a --hold-history feed keeps go out, and waits
    // until it has said so.
    bool releaseHistory();

    // A recording relay in front of the level-1 port; the registry's
    // "Level1Port" names the relay from now on, so clients go through it.
    L1Relay& relayLevel1();

    // Runs f with the service (InProcess, OwnThread) and waits for it.
    void call(const std::function<void(nyro::FeedService&)>& f);
    // The service of an InProcess feed.
    nyro::FeedService& service();
    // The program of a Process feed.
    QProcess& process();

private:
    class Program;
    class Thread;

    Where m_where;
    QStringList m_args;
    QString m_why;
    std::unique_ptr<Program> m_process;
    std::unique_ptr<FeedClient> m_lookup;
    std::unique_ptr<nyro::FeedService> m_service;
    std::unique_ptr<Thread> m_thread;
    std::unique_ptr<FeedClient> m_admin;
    std::unique_ptr<L1Relay> m_relay;
};

} // namespace halvtest
