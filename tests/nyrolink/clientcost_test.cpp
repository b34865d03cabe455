// What one client costs the rest: connects by the thousand, a first look at
// tens of thousands of symbols (late in the session too, at a steady rate),
// hundreds of clients looking at once, each beside a watcher whose time
// lines keep coming; and the note of what streamed reaches the settings
// file in small, bounded writes.
#include "support/feedclient.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "feedwire/suiteconstants.h"
#include "nyrolink/feedoptions.h"
#include "nyrolink/marketengine.h"
#include "platform/registrystore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <mutex>
#include <thread>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// How far apart a watcher's time lines may come. The feed tells one a
// second and misses one at most when nothing starves it (about 2 s); a feed
// whose clients' requests hold the rest back went 13-25 s without one. On a
// machine with several times more work than cores the feed itself waits its
// turn for the processor, so the bound leaves room for that and still
// catches a hold.
constexpr qint64 kMostGapMs = 5000;
// The work the feed may do between two time lines, in CPU time of its main
// thread: a busy machine does not stretch it, so it holds the feed to a time
// line every 2 s however many clients ask.
constexpr qint64 kMostCpuGapMs = 2000;

// A raw client: lines handed to onLine as they are read (without blocking).
struct RawClient {
    int fd = -1;
    std::string pending;
    ~RawClient()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool connectTo(quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    void send(const std::string& text)
    {
        for (size_t sent = 0; sent < text.size();) {
            const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += size_t(n);
        }
    }
    void read(const std::function<void(std::string_view)>& onLine)
    {
        char buf[65536];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0;)
            pending.append(buf, size_t(n));
        size_t start = 0;
        for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            onLine(std::string_view(pending.data() + start, end - start));
        pending.erase(0, start);
    }
};

// CPU time in ms the feed's main thread (the one that makes every line)
// has had, -1 when unknown.
qint64 mainThreadCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th, stime the 15th.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13)
        return -1;
    const long tick = ::sysconf(_SC_CLK_TCK);
    return tick > 0 ? (f[11].toLongLong() + f[12].toLongLong()) * 1000 / tick : -1;
}

// A client that watches a few symbols and times its time lines as they
// arrive, on a thread of its own: what the test does between its reads of
// the other clients is not taken for the feed holding the watcher back.
// Given the feed's process, it also takes the CPU the feed's main thread
// had between two time lines: work the feed did instead of telling the
// time, whatever else the machine runs.
struct TimeWatcher {
    RawClient client;
    qint64 longest = 0;      // as of the test's last look()
    qint64 longestCpuMs = 0; // the feed's CPU between two time lines, as of look()
    ~TimeWatcher() { stop(); }
    bool start(quint16 port, qint64 feedPid = 0)
    {
        m_pid = feedPid;
        if (!client.connectTo(port))
            return false;
        client.send("S,SET CLIENT NAME,watcher\nwIBM\nwMSFT\n");
        m_reader = std::thread([this] { run(); });
        return measureFromNext();
    }
    // Measures from the next time line on (what came before is the test's
    // own doing).
    bool measureFromNext()
    {
        const int seen = m_timeLines.load();
        const bool told = QTest::qWaitFor([&] { return m_timeLines.load() > seen; }, halvtest::kWaitLimitMs);
        {
            std::lock_guard lock(m_mutex);
            m_longest = 0;
            m_longestCpu = 0;
            m_measuring = true;
            m_since.start();
            m_cpuSince = mainThreadCpuMs(m_pid);
        }
        look();
        return told;
    }
    // The longest wait so far, the one still running included.
    void look()
    {
        std::lock_guard lock(m_mutex);
        if (!m_measuring)
            return;
        longest = std::max(m_longest, m_since.elapsed());
        const qint64 cpu = mainThreadCpuMs(m_pid);
        longestCpuMs = std::max(m_longestCpu, cpu >= 0 && m_cpuSince >= 0 ? cpu - m_cpuSince : 0);
    }

private:
    void run()
    {
        while (!m_stop.load()) {
            pollfd p{client.fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            client.read([&](std::string_view l) {
                if (l.rfind("T,", 0) != 0)
                    return;
                std::lock_guard lock(m_mutex);
                ++m_timeLines;
                if (m_measuring) {
                    m_longest = std::max(m_longest, m_since.restart());
                    const qint64 cpu = mainThreadCpuMs(m_pid);
                    if (cpu >= 0 && m_cpuSince >= 0)
                        m_longestCpu = std::max(m_longestCpu, cpu - m_cpuSince);
                    m_cpuSince = cpu;
                }
            });
            if (p.revents & (POLLHUP | POLLERR))
                return; // the feed is gone: the running wait grows
        }
    }
    void stop()
    {
        m_stop = true;
        if (m_reader.joinable())
            m_reader.join();
    }
    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_timeLines{0};
    std::mutex m_mutex;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    qint64 m_pid = 0;
    qint64 m_cpuSince = -1;
    qint64 m_longestCpu = 0;
    bool m_measuring = false;
};

// Stocks of the feed's market that a client is served (none it has no
// rights to), the same on any day.
std::vector<std::string> servedSymbols(int atLeast, int count)
{
    const nyro::MarketEngine engine(nyro::FeedOptions().seed, nyro::SessionClock(2026, 12, 16, 0), atLeast);
    const nyro::Universe& u = engine.universe();
    std::vector<std::string> out;
    for (int i = 0; i < u.size() && int(out.size()) < count; ++i)
        if (u.at(i).kind == nyro::InstrumentKind::Equity && !u.at(i).noRights)
            out.push_back(u.at(i).symbol);
    return out;
}

int openDescriptors(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::Files | QDir::System).size());
}

// Bytes the process has had written to storage (its /proc io), -1 when unknown.
qint64 storageWrites(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("write_bytes:"))
            return line.mid(12).trimmed().toLongLong();
    return -1;
}

const QStringList kLiveDay{"--news-interval", "0", "--start", "2026-12-16 10:02:00"};

} // namespace

TEST(ClientCost, ThousandsOfConnectsInARowHoldNoWatcherAndGiveTheirDescriptorsBack)
{
    constexpr int kConnects = 10000;
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process, kLiveDay);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    const qint64 pid = feed.process().processId();
    TimeWatcher watcher;
    ASSERT_TRUE(watcher.start(feed.level1, pid));
    const int before = openDescriptors(pid);
    QElapsedTimer took;
    took.start();
    for (int i = 0; i < kConnects; ++i) {
        RawClient c;
        ASSERT_TRUE(c.connectTo(feed.level1)) << "connect " << i;
        watcher.look();
    }
    // The feed has taken them all once a client connected after them is answered.
    RawClient last;
    ASSERT_TRUE(last.connectTo(feed.level1));
    last.send("S,REQUEST STATS\n");
    bool answered = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            watcher.look();
            last.read([&](std::string_view l) { answered = answered || l.rfind("S,STATS,", 0) == 0; });
            return answered;
        },
        halvtest::kWaitLimitMs));
    EXPECT_LE(watcher.longest, kMostGapMs) << "the watcher was told no time for " << watcher.longest << " ms, in "
                                           << took.elapsed() << " ms of connects";
    EXPECT_LE(watcher.longestCpuMs, kMostCpuGapMs)
        << "the feed worked " << watcher.longestCpuMs << " ms of CPU between two time lines";
    // What the closed clients held is given back.
    int open = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            watcher.look();
            open = openDescriptors(pid);
            return open <= before + 8;
        },
        halvtest::kWaitLimitMs))
        << open << " descriptors open, " << before << " before";
}

// A first look at every symbol of a large market by one client, at 500
// each by 200 clients at once, and at 20,000 of the larger market late in
// the session (a day of trades to make for each): the watcher's time lines
// keep coming, every client has its snapshots, and they come as fast at the
// end as at the start: a first look costs the same however many symbols
// are watched already.
TEST(ClientCost, FirstLooksByTheTensOfThousandsHoldNoWatcher)
{
    struct Case {
        const char* name;
        int clients, symbolsEach;
        int market; // instruments, some of them stocks that take a first look
        const char* start;
    };
    // The rate of the last snapshots against the first: about 1 when a look
    // costs the same throughout, a twelfth when each grew dearer with what
    // was watched before it; the slack is for a machine busy with more.
    constexpr double kLeastRateRatio = 0.25;
    constexpr int kRateSpan = 5000; // snapshots at each end
    for (const Case& c : {Case{"one client, 65,000 symbols", 1, 65000, 75000, "2026-12-16 10:02:00"},
                          Case{"200 clients, 500 symbols each", 200, 500, 100000, "2026-12-16 10:02:00"},
                          Case{"one client, 20,000 symbols at 15:00", 1, 20000, 70000, "2026-12-16 15:00:00"}}) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> stocks = servedSymbols(c.market, c.market);
        ASSERT_GE(int(stocks.size()), std::min(c.clients * c.symbolsEach, c.market * 9 / 10));
        // Each client's own, as far as the market has them.
        const auto symbol = [&](int client, int i) { return stocks[size_t(client * c.symbolsEach + i) % stocks.size()]; };
        halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                                QStringList{"--news-interval", "0", "--start", c.start, "--symbols",
                                            QString::number(c.market)});
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        TimeWatcher watcher;
        ASSERT_TRUE(watcher.start(feed.level1, feed.process().processId()));
        std::vector<std::unique_ptr<RawClient>> clients;
        std::vector<std::string> lastSymbol;
        for (int k = 0; k < c.clients; ++k) {
            clients.push_back(std::make_unique<RawClient>());
            ASSERT_TRUE(clients.back()->connectTo(feed.level1)) << "client " << k;
            lastSymbol.push_back("P," + symbol(k, c.symbolsEach - 1) + ",");
        }
        ASSERT_TRUE(watcher.measureFromNext());
        std::vector<bool> done(size_t(c.clients), false);
        int doneCount = 0;
        long linesRead = 0;
        QElapsedTimer since;
        since.start();
        std::vector<qint64> snapshotAt; // when each snapshot was read, in ms
        const auto readAll = [&] {
            watcher.look();
            for (int k = 0; k < c.clients; ++k)
                clients[size_t(k)]->read([&](std::string_view l) {
                    ++linesRead;
                    if (l.rfind("P,", 0) == 0)
                        snapshotAt.push_back(since.elapsed());
                    if (!done[size_t(k)] && l.rfind(lastSymbol[size_t(k)], 0) == 0) {
                        done[size_t(k)] = true;
                        ++doneCount;
                    }
                });
        };
        // Written on a thread of its own while the test reads: a client's
        // socket takes only so much, and a snapshot is timed as it comes.
        std::thread sender([&] {
            for (int k = 0; k < c.clients; ++k) {
                std::string text;
                for (int i = 0; i < c.symbolsEach; ++i)
                    text += "w" + symbol(k, i) + "\n";
                clients[size_t(k)]->send(text);
            }
        });
        // The limit catches a feed that stops answering, not a slow machine:
        // it runs while clients keep getting their snapshots.
        for (long before = -1; before != linesRead && doneCount < c.clients &&
                               watcher.longest <= kMostGapMs && watcher.longestCpuMs <= kMostCpuGapMs;) {
            before = linesRead;
            // Whether it ended on the condition or the limit, the loop's own test says.
            (void)QTest::qWaitFor(
                [&] {
                    readAll();
                    return doneCount == c.clients || watcher.longest > kMostGapMs ||
                           watcher.longestCpuMs > kMostCpuGapMs;
                },
                halvtest::kWaitLimitMs);
        }
        for (auto& client : clients) // a sender stuck on a feed gone quiet goes on
            ::shutdown(client->fd, SHUT_WR);
        sender.join();
        EXPECT_EQ(doneCount, c.clients) << "clients with every snapshot";
        std::printf("%s: the watcher's longest wait for a time line %lld ms, the feed's CPU between two %lld ms\n",
                    c.name, (long long)watcher.longest, (long long)watcher.longestCpuMs);
        EXPECT_LE(watcher.longest, kMostGapMs) << "the watcher was told no time for " << watcher.longest << " ms";
        EXPECT_LE(watcher.longestCpuMs, kMostCpuGapMs)
            << "the feed worked " << watcher.longestCpuMs << " ms of CPU between two time lines";
        const size_t n = snapshotAt.size();
        if (n >= size_t(3 * kRateSpan)) {
            const double first = kRateSpan * 1000.0 / double(std::max<qint64>(1, snapshotAt[kRateSpan] - snapshotAt[0]));
            const double last = kRateSpan * 1000.0 / double(std::max<qint64>(1, snapshotAt[n - 1] - snapshotAt[n - 1 - kRateSpan]));
            std::printf("%s: %zu snapshots in %lld ms; the first %d at %.0f a second, the last at %.0f (%.2fx)\n", c.name,
                        n, (long long)snapshotAt[n - 1], kRateSpan, first, last, last / first);
            EXPECT_GE(last / first, kLeastRateRatio)
                << "the last snapshots came at " << last << " a second, the first at " << first;
        }
    }
}

// A live session that notes what it streamed for the next start: thousands
// of symbols joining their grids write the note in small steps, not whole at
// each tick.
TEST(ClientCost, TheNoteOfWhatStreamedIsWrittenInBoundedSteps)
{
    constexpr int kSymbols = 20000;
    constexpr qint64 kMostBytes = 8LL << 20; // the note whole at each tick: tens of MB and more
    const std::vector<std::string> symbols = servedSymbols(kSymbols + 1000, kSymbols);
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                            QStringList{"--news-interval", "0", "--hours", "demo", "--machine-time",
                                        "2026-12-16 08:00:00", "--symbols", QString::number(kSymbols + 1000)});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    const qint64 pid = feed.process().processId();
    const qint64 before = storageWrites(pid);
    if (before < 0)
        GTEST_SKIP() << "no /proc io for the feed";
    RawClient c;
    ASSERT_TRUE(c.connectTo(feed.level1));
    std::string text = "S,SELECT UPDATE FIELDS,Symbol,Last\n";
    for (const std::string& s : symbols)
        text += "w" + s + "\n";
    c.send(text);
    // Every symbol the feed lists has its snapshot (the day's market may
    // list other stocks than this one past the named).
    const std::string last = "P," + symbols.back() + ",";
    bool all = false;
    int served = 0;
    const auto read = [&](std::string_view l) {
        all = all || l.rfind(last, 0) == 0;
        served += l.rfind("P,", 0) == 0;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            c.read(read);
            return all;
        },
        300000));
    ASSERT_GT(served, kSymbols * 3 / 4);
    // Then the note holds them all (each written within a second of its
    // start; they join their grids in turns, some thousands a second).
    int noted = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            c.read(read);
            noted = 0;
            for (const halv::RegValue& v : halv::RegistryStore::values(halv::RegRoot::CurrentUser,
                                                                        halv::kFeedStartupKey))
                if (v.name.startsWith(halv::kDemoStreamedPartValue))
                    noted += int(v.text().count(QLatin1Char(':')));
            return noted >= served;
        },
        300000))
        << noted << " noted of " << served << " served";
    const qint64 written = storageWrites(pid) - before;
    EXPECT_LE(written, kMostBytes) << written << " bytes written for the note of " << kSymbols << " symbols";
}
