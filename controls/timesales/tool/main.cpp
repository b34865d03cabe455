// tnshistory: one symbol's history as the time-and-sales window would show it,
// fetched through the request thread from the local feed client, followed by
// its live rows. The quickest way to see the engine work against a feed.

#include "common/feedquietnotice.h"
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/history/historytoolarguments.h"

#include "feedwire/suiteconstants.h"
#include "platform/commandline.h"
#include "platform/endsignals.h"
#include "outside/corewell/corewell.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace halv;
using namespace halv::timesales;

namespace {

constexpr int kCompleteLimitMs = 60000;
constexpr int kPollMs = 50;

// The engine's request thread, which also tells the tool when the link the
// live rows come on is lost: nothing more would come on it.
class ToolRequestThread : public CTNSRequestManagerThread {
public:
    bool Level1Lost() const { return m_level1Lost.load(); }
    // Said on stderr as the feed stops answering and answers again.
    FeedQuietNotice& Quiet() { return m_quiet; }

protected:
    void LinkDown(Link link, int error) override
    {
        if (link == Link::Level1)
            m_level1Lost.store(true);
        CTNSRequestManagerThread::LinkDown(link, error);
    }
    void LinkQuiet(Link link, int seconds) override
    {
        m_quiet.Tell(seconds);
        CTNSRequestManagerThread::LinkQuiet(link, seconds);
    }

private:
    std::atomic<bool> m_level1Lost{false};
    FeedQuietNotice m_quiet{QStringLiteral("tnshistory")};
};

const char* const kHelp = // %1: the start-up key
    "Usage: tnshistory SYMBOL [options]\n"
    "Fetches a symbol's history from the local feed client through the time-and-sales engine and\n"
    "prints every row's cells, tab-separated, in the window's columns, as the rows arrive; then\n"
    "\"complete: <n> rows\", then the live rows for --live seconds.\n"
    "\n"
    "  --type N           request type (0): 0 HTX last ticks, 1 HTD ticks of days, 2 HTT all ticks,\n"
    "                     3 HIX last bars, 4 HID bars of days, 5 HIT all bars, 6 HDX daily,\n"
    "                     7 HDT all daily, 8 HWX weekly, 9 HMX monthly\n"
    "  --datapoints N     rows of the count-based types, 0 for all (100)\n"
    "  --days N           calendar days of types 1 and 4, 1 = today (1)\n"
    "  --interval MIN     bar interval of types 3-5 in minutes (1)\n"
    "  --live S           seconds of live rows after the history (0)\n"
    "  --level1-port N    level-1 port on 127.0.0.1 (the registry's \"Level1Port\")\n"
    "  --lookup-port N    lookup port on 127.0.0.1 (the registry's \"LookupPort\")\n"
    "  -h, --help, --version\n"
    "\n"
    "Ports come from HKEY_CURRENT_USER \"%1\" (HALV_REGISTRY names\n"
    "another registry file). Exit status 0 once the history is complete, 1 when it is not (no feed,\n"
    "the feed's error reply, which goes to stderr, or no end within a minute), when the level-1\n"
    "link is lost during --live (said on stderr) or --live ends while the feed does not answer,\n"
    "2 for a bad command line. A feed that stops answering during --live is said on stderr, and\n"
    "again when it answers; the run goes on. SIGTERM or SIGINT (Ctrl+C) ends the run as the end\n"
    "of --live does; before the history is complete, with status 1.\n";

} // namespace

int main(int argc, char** argv)
{
    const CommandLine commandLine(argc, argv, QString::fromLatin1(kHelp).arg(kFeedStartupKey),
                                  QString::fromLatin1(kSuiteVersion));
    std::string symbol;
    long type = kHTX, datapoints = 100, days = 1, interval = 1, live = 0, level1Port = 0, lookupPort = 0;
    if (const auto status = HistoryToolArguments::Read(commandLine, argc, argv,
                                                       {{"--type", &type, 0, 9},
                                                        {"--datapoints", &datapoints, 0, 10000000},
                                                        {"--days", &days, 1, 36600},
                                                        {"--interval", &interval, 1, 1440},
                                                        {"--live", &live, 0, 86400},
                                                        {"--level1-port", &level1Port, 1, 65535},
                                                        {"--lookup-port", &lookupPort, 1, 65535}},
                                                       {}, symbol))
        return *status;
    if (const auto status = HistoryToolArguments::CheckSymbol(commandLine, symbol))
        return *status;

    QCoreApplication app(argc, argv);
    ToolRequestThread thread;
    thread.SetPorts(static_cast<unsigned short>(level1Port), static_cast<unsigned short>(lookupPort));
    CTNSDataStore store;
    store.SetSymbol(symbol);
    store.SetDataDirection("1");
    store.SetMaxDatapoints(int(datapoints));
    store.SetDays(int(days));
    store.SetInterval(int(interval) * 60);
    store.SetExtendedTrades(true);
    store.SetPriceDisplayCode(0); // from the first price, as the feed formats it
    store.SetRequestType(int(type));
    thread.start();
    if (live > 0)
        thread.AddRequest(&store);
    thread.SendHistoryRequest(&store);

    // Rows are printed by the number they were taken in (the store's append
    // count), oldest first: live rows that come while a turn prints, or
    // older rows that leave a full store, move no row printed or to print.
    uint64_t printed = 0, lines = 0;
    auto printNew = [&](uint64_t taken) {
        const int columns = store.GetDisplayedColumnCount();
        while (printed < taken) {
            std::string line;
            bool held = true;
            for (int column = 0; held && column < columns; ++column) {
                CELL cell;
                held = store.GetCellTextOfRowTaken(column, printed + 1, cell);
                if (column)
                    line += '\t';
                line += cell.text.toStdString();
            }
            if (held) {
                std::puts(line.c_str());
                ++lines;
            }
            ++printed; // a row that left the store before its turn is passed over
        }
        std::fflush(stdout);
    };

    int rc = 1;
    QElapsedTimer clock;
    clock.start();
    qint64 liveUntil = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Complete is read first: the rows taken when it came are the
        // history's, printed before it says so; the rest are live rows.
        const bool complete = store.IsComplete();
        printNew(liveUntil < 0 && complete ? store.GetCompleteAppendCount() : store.GetAppendCount());
        if (liveUntil < 0) {
            if (complete && !store.GetFeedError().empty()) {
                std::fprintf(stderr, "tnshistory: the feed refused %s: %s\n", symbol.c_str(),
                             store.GetFeedError().c_str());
                QCoreApplication::exit(1);
                return;
            }
            if (complete) {
                std::printf("complete: %llu rows\n", static_cast<unsigned long long>(lines));
                std::fflush(stdout);
                rc = 0;
                liveUntil = clock.elapsed() + live * 1000;
                printNew(store.GetAppendCount());
            } else if (thread.HistoryLinkDown() || clock.elapsed() > kCompleteLimitMs) {
                std::fprintf(stderr, "tnshistory: the history did not complete\n");
                QCoreApplication::exit(1);
                return;
            }
        }
        if (liveUntil >= 0 && live > 0 && thread.Level1Lost()) {
            std::fprintf(stderr, "tnshistory: the level-1 link was lost: no more live rows\n");
            rc = 1;
            QCoreApplication::exit(1);
            return;
        }
        if (liveUntil >= 0 && clock.elapsed() >= liveUntil) {
            if (rc == 0)
                rc = thread.Quiet().EndStatus();
            QCoreApplication::exit(rc);
        }
    });
    // Killed or interrupted, it ends as a run that ends by itself: after the
    // history came, 0 unless the feed does not answer.
    const EndSignals ending;
    poll.start(kPollMs);
    QCoreApplication::exec();
    if (ending.Received()) {
        if (liveUntil < 0)
            std::fprintf(stderr, "tnshistory: ended before the history was complete\n");
        else if (rc == 0)
            rc = thread.Quiet().EndStatus();
    }
    if (live > 0)
        thread.RemoveRequest(&store);
    thread.postThreadMessage(WM_QUIT);
    thread.wait();
    return rc;
}
