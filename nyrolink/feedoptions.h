#pragma once

#include "feedwire/feedports.h"
#include "feedwire/suiteconstants.h"
#include "nyrolink/exchangeclock.h"
#include "nyrolink/marketengine.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>

namespace nyro {

// What nyrolink is told on its command line.
struct FeedOptions {
    quint16 level1Port = halv::FeedPorts::entry(halv::FeedPort::Level1).defaultPort;
    quint16 level2Port = halv::FeedPorts::entry(halv::FeedPort::Level2).defaultPort;
    quint16 lookupPort = halv::FeedPorts::entry(halv::FeedPort::Lookup).defaultPort;
    quint16 adminPort = halv::FeedPorts::entry(halv::FeedPort::Admin).defaultPort;
    bool portGiven[4] = {false, false, false, false}; // level1, level2, lookup, admin
    uint64_t seed = 1;
    int rate = 200;            // level-1 updates a second over all watched symbols; 0 = as fast as clients read
    int symbols = 0;           // instruments at least; more equities make up the difference
    bool manualClock = false;  // time moves only by "X,STEP,n"
    bool startDisconnected = false;
    int newsInterval = 60;     // simulated seconds between headlines; 0 = none
    QString start;             // "YYYY-MM-DD HH:MM:SS" Eastern; empty = now (live) or 2024-01-05 09:30:00 (manual)
    // Which session a live start without --start runs (ExchangeClock).
    ExchangeClock::Hours hours = ExchangeClock::Hours::Auto;
    bool hoursGiven = false;
    QString machineTime;       // "YYYY-MM-DD HH:MM:SS" in the machine's zone: a live start as if it were then
    QString login = QStringLiteral("halvdemo");
    QString account = QStringLiteral("100001");
    qint64 maxQueue = 8 << 20; // bytes waiting per client before its oldest updates are dropped
    int historyMb = MarketEngine::kDefaultHistoryMb; // memory for the session's trades, all symbols together
    // The one budget of the session's trades and the lines waiting for all
    // level-1 clients together; past it the fullest queues drop first.
    int memoryMb = MarketEngine::kDefaultMemoryMb;
    // The replies waiting for all lookup clients together, and what they are
    // made from; past it the client holding the most is given up.
    int lookupMb = kDefaultLookupMb;
    static constexpr int kDefaultLookupMb = 256;
    int maxFiles = 0;          // the open-file limit to run with; 0: the system's hard limit
    std::map<int, quint16> serverPorts; // S,IP entry index -> port
    QString product, version;  // as the main program starts us; shown in the admin status
    int tickDays = 10;         // calendar days of tick history, today included
    static constexpr int kMaxTickDays = 3660;
    // Tests: a live run's clock goes this many times as fast as the machine's.
    int clockSpeed = 1;
    static constexpr int kMaxClockSpeed = 1000000;
    bool holdHistory = false;  // streamed history replies wait for "X,RELEASE" on the lookup port
    QString mailbox;           // where the mail relay files accepted mails; empty = nowhere
    QString logFile;           // every client line, with port and connection; empty = none
    QString upgradeVersion = QString::fromLatin1(halv::kSuiteVersion); // the suite version the version server reports
    bool helpAsked = false, versionAsked = false; // "--help"/"-h", "--version": parsing stopped there

    static QString helpText();
    // Parses arguments (without the program name). Returns false with a
    // one-line message on error.
    bool parse(const QStringList& args, QString* error);
    // Reads the ports not given on the command line from the registry, as the
    // clients do (writing back missing defaults). A stored port of 0 (text
    // that is not a number) would let the system pick any port, which no
    // client could find: false with a message.
    bool readRegistryPorts(QString* error);
    // The session hours from the registry ("SessionHours" under the feed's
    // start-up key) when the command line did not give them; a value it
    // cannot read leaves Auto, with a message.
    void readRegistryHours(QString* warning);
};

} // namespace nyro
