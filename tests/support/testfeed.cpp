/*
 * Runs a nyrolink feed for a test, either as a child process or as a FeedService on the test's
 * thread or a thread of its own. The constructor picks the ports and writes them to the registry;
 * start() then builds the one host that m_where names, and stop() drops it while ports and
 * arguments stay for another start(). Requests such as step() and news() go over a client link
 * opened on first use, and wait there for the feed's reply line. call() reaches the service object
 * directly, so it needs a feed that is not a separate process.
 */
#include "support/testfeed.h"

#include "support/sessionbus.h"
#include "support/testenv.h"

#include "feedwire/suiteconstants.h"
#include "nyrolink/feedoptions.h"
#include "nyrolink/feedservice.h"
#include "platform/registrystore.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <future>

namespace halvtest {

namespace {

void writePort(const QString& key, const QString& name, quint16 port)
{
    halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, key, name, QString::number(port));
}

} // namespace

// The nyrolink program on the feed's ports; killed when the object goes, and
// by the system when the test program ends first.
class TestFeed::Program {
public:
    Program(const TestFeed& feed, const QStringList& args)
    {
        dieWithParent(process);
        process.start(binPath(QStringLiteral("nyrolink")),
                      QStringList{"--level1-port", QString::number(feed.level1), "--level2-port",
                                  QString::number(feed.level2), "--lookup-port", QString::number(feed.lookup),
                                  "--admin-port", QString::number(feed.admin)}
                          + args);
    }
    ~Program()
    {
        // The wait after the kill, at most 5 seconds, lets the system take back the ports before a
        // later start() asks for the same ones.
        process.kill();
        process.waitForFinished(5000);
    }

    QProcess process;
};

// The servers on a thread of their own; start() waits for their start.
class TestFeed::Thread : public QThread {
public:
    explicit Thread(const nyro::FeedOptions& options) : m_options(options) {}
    ~Thread() override
    {
        quit();
        wait();
    }
    bool startServing(QString* why)
    {
        auto result = m_started.get_future();
        start();
        // run() writes m_why before it sets the promise, so once get() returns the text can be
        // read without a lock.
        const bool ok = result.get();
        *why = m_why;
        return ok;
    }
    void call(const std::function<void(nyro::FeedService&)>& f)
    {
        // Blocks the caller until f has run in the server thread's event loop, which keeps the
        // captured references valid. Calling it from the server thread itself would deadlock.
        QMetaObject::invokeMethod(m_context, [&] { f(*m_service); }, Qt::BlockingQueuedConnection);
    }

protected:
    void run() override
    {
        // Both objects are made inside run() so that they belong to this thread; invokeMethod() on
        // context therefore lands here and not on the test's thread.
        QObject context;
        nyro::FeedService service(m_options);
        m_context = &context;
        m_service = &service;
        const bool ok = service.start(&m_why) == nyro::FeedService::StartResult::Ok;
        m_started.set_value(ok);
        // After a failed start there is no loop to enter: the thread runs out and the service is
        // destroyed on the way.
        if (ok)
            exec();
        m_service = nullptr;
    }

private:
    nyro::FeedOptions m_options;
    std::promise<bool> m_started;
    QString m_why;
    QObject* m_context = nullptr;
    nyro::FeedService* m_service = nullptr;
};

TestFeed::TestFeed(Where where, const QStringList& args)
    : level1(freePort()), level2(freePort()), lookup(freePort()), admin(freePort()), relay(freePort()),
      scanLogin(freePort()), m_where(where), m_args(args)
{
    static int made = 0;
    // The counter gives each feed of this process its own folder, feed-mailbox-1, then
    // feed-mailbox-2, so mails of two feeds in one test case do not mix.
    mailbox = QDir(tempRoot()).filePath(QStringLiteral("feed-mailbox-%1").arg(++made));
    m_args = relayArgs(m_args, relay, mailbox);
    // The scan login's default port may be another feed's; a test that names one keeps it.
    bool scanNamed = false;
    // Looks for the pair "--server-port" "9=..."; stopping one short of the end keeps m_args[i +
    // 1] in range. With "9=7000" given, scanLogin becomes 0 and no second entry 9 is added.
    for (int i = 0; i + 1 < m_args.size(); ++i)
        scanNamed = scanNamed || (m_args[i] == QLatin1String("--server-port") && m_args[i + 1].startsWith(QLatin1String("9=")));
    if (scanNamed)
        scanLogin = 0;
    else
        m_args << QStringLiteral("--server-port") << QStringLiteral("9=%1").arg(scanLogin);
    writeFeedPorts(level1, level2, lookup, admin);
    writeRelayServer(relay);
    // The upgrade hosts too: their default ports may be another feed's.
    writePort(halv::kSuiteUpgradeKey, halv::kUpgradeFirstPortValue, freePort());
    writePort(halv::kSuiteUpgradeKey, halv::kUpgradeSecondPortValue, freePort());
}

TestFeed::~TestFeed()
{
    m_relay.reset();
    stop();
}

// Call stop() before starting a running feed again: the new host is built before the assignment
// releases the old one, which would still hold the ports.
bool TestFeed::start(int limitMs)
{
    m_why.clear();
    if (m_where == Where::Process) {
        m_process = std::make_unique<Program>(*this, m_args);
        if (!waitForListening(m_process->process, limitMs)) {
            // The failed program's error output becomes why(); the program object itself stays
            // until stop() or the destructor.
            m_why = QString::fromLocal8Bit(m_process->process.readAllStandardError());
            return false;
        }
        return true;
    }
    nyro::FeedOptions options;
    const QStringList ports{"--level1-port", QString::number(level1), "--level2-port", QString::number(level2),
                            "--lookup-port", QString::number(lookup), "--admin-port", QString::number(admin)};
    if (!options.parse(ports + m_args, &m_why))
        return false;
    if (m_where == Where::OwnThread) {
        m_thread = std::make_unique<Thread>(options);
        return m_thread->startServing(&m_why);
    }
    m_service = std::make_unique<nyro::FeedService>(options);
    return m_service->start(&m_why) == nyro::FeedService::StartResult::Ok;
}

// Client links go before the hosts, and the next request opens a new link to the restarted feed.
// The level-1 relay is left alone, so the port it put in the registry remains valid across a
// restart.
void TestFeed::stop()
{
    m_admin.reset();
    m_lookup.reset();
    m_thread.reset();
    m_service.reset();
    m_process.reset();
}

FeedClient& TestFeed::adminLink()
{
    if (!m_admin) {
        m_admin = std::make_unique<FeedClient>();
        m_admin->connectTo(admin);
    }
    return *m_admin;
}

bool TestFeed::adminLine(const std::string& line)
{
    FeedClient& link = adminLink();
    // A link that failed to connect or was dropped is reported here, before a caller waits the
    // full limit for a reply.
    if (link.socket.state() != QAbstractSocket::ConnectedState)
        return false;
    link.send(line + "\r\n");
    return true;
}

bool TestFeed::step(int seconds)
{
    FeedClient& link = adminLink();
    link.pump();
    // Marks everything received so far as scanned, so that the X,STEPPED of an earlier step is not
    // taken for the answer to this one.
    link.scanned = link.lines.size();
    if (!adminLine("X,STEP," + std::to_string(seconds)))
        return false;
    const int at = link.waitForPrefix("X,STEPPED,", kWaitLimitMs);
    link.scanned = link.lines.size();
    return at >= 0;
}

bool TestFeed::news(const std::string& symbols, const std::string& text)
{
    FeedClient& link = adminLink();
    link.pump();
    link.scanned = link.lines.size();
    // The feed gets symbols and text in one line: "IBM" and "Up" go out as X,NEWS,IBM,Up.
    if (!adminLine("X,NEWS," + symbols + ',' + text))
        return false;
    const int at = link.waitForPrefix("X,NEWSED,", kWaitLimitMs);
    link.scanned = link.lines.size();
    return at >= 0;
}

bool TestFeed::releaseHistory()
{
    // Uses a lookup connection of its own, kept apart from the admin link and opened on the first
    // call.
    if (!m_lookup) {
        m_lookup = std::make_unique<FeedClient>();
        m_lookup->connectTo(lookup);
    }
    FeedClient& link = *m_lookup;
    if (link.socket.state() != QAbstractSocket::ConnectedState)
        return false;
    link.pump();
    link.scanned = link.lines.size();
    link.send("X,RELEASE\r\n");
    const int at = link.waitForPrefix("X,RELEASED", kWaitLimitMs);
    link.scanned = link.lines.size();
    return at >= 0;
}

QByteArray TestFeed::mail(int n) const
{
    return readMail(mailbox, n);
}

L1Relay& TestFeed::relayLevel1()
{
    if (!m_relay) {
        m_relay = std::make_unique<L1Relay>(level1);
        // Only the registry's level-1 entry changes; the member level1 still holds the feed's real
        // port, which the relay connects to.
        writeFeedPorts(m_relay->port(), level2, lookup, admin);
    }
    return *m_relay;
}

// With a server thread f runs there, otherwise directly on the caller's thread. A Process feed has
// no service here and trips the assertion in service().
void TestFeed::call(const std::function<void(nyro::FeedService&)>& f)
{
    if (m_thread)
        m_thread->call(f);
    else
        f(service());
}

nyro::FeedService& TestFeed::service()
{
    Q_ASSERT(m_service);
    return *m_service;
}

QProcess& TestFeed::process()
{
    Q_ASSERT(m_process);
    return m_process->process;
}

} // namespace halvtest
