// The time-and-sales engine's history load, its memory per tick row, and
// nyrolink's all-data history reply, each against a baseline in this run.

#include "bench/benchmain.h"
#include "bench/feedthread.h"
#include "bench/memoryhistorysocket.h"
#include "bench/ratioreporter.h"
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/engine/tnsrequestmanagerthread.h"
#include "controls/timesales/engine/tnsstoreregistry.h"
#include "nyrolink/feedservice.h"
#include "platform/leadingnumber.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QThread>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace halv;
using namespace halv::timesales;

namespace {

// Heap bytes now held through the global operator new below: new adds, delete subtracts, so the
// difference of two readings is what the code between them still holds. Blocks taken straight from
// malloc are not counted.
std::atomic<long long> g_heapBytes{0};

constexpr int kTickLines = 200000;
constexpr int kMemoryRows = 1000000;

class FixedNames : public CTNSNameSource {
public:
    // Ids outside 0 to 8 give an empty name. The tick stream sends only 7 and 8, so its rows read
    // NYSE or CHX. The names are static, so the returned view stays valid.
    std::string_view MarketName(long id) override
    {
        static const char* const kNames[] = {"", "OTC", "OTCBB", "PINK", "NMS", "NASDAQ", "NYSEALT", "NYSE", "CHX"};
        return id >= 0 && id < 9 ? kNames[id] : "";
    }
    // The stream writes conditions in hex, as 1 or E01; the bytes of 0x0E01 are 14 and 1, the two
    // codes named here.
    std::string ConditionName(unsigned code) override { return code == 1 ? "REGULAR" : code == 14 ? "ODDLOT" : ""; }
};

// Tick reply lines as nyrolink sends them, for request number `number`.
std::string TickStream(uint64_t number)
{
    std::string s;
    // Each line starts with this id, so the number must be the one the registry gave the store.
    // The baseline looks nothing up and can pass 1.
    const std::string id = "0" + std::to_string(number);
    long long volume = 1000000;
    for (int i = 0; i < kTickLines; ++i) {
        // Ten ticks share a second, counted from 34200, which is 09:30:00. The last tick, 199999,
        // falls in second 54199, or 15:03:19.
        const int second = 34200 + i / 10;
        const int size = 100 * (1 + i % 7);
        // The volume is a running total that includes this tick: the first line has size 100 and
        // volume 1000100.
        volume += size;
        const double price = 120.0 + double(i % 500) / 100.0;
        // The microseconds scatter within a second, so ticks of one second are not in order of
        // their fraction. The product i * 7919 peaks near 1.58e9 and fits an int; more than about
        // 271,000 lines would overflow it.
        s += halv::CFormat("%s,2024-01-05 %02d:%02d:%02d.%06d,%.2f,%d,%lld,%.2f,%.2f,%d,%c,%d,%X,\r\n", id.c_str(),
                           second / 3600, second / 60 % 60, second % 60, (i * 7919) % 1000000, price, size, volume,
                           price - 0.01, price + 0.01, i + 1, i % 50 ? 'C' : 'E', i % 3 ? 7 : 8,
                           i % 20 ? 1u : 0x0E01u);
    }
    s += id + ",!ENDMSG!,\r\n";
    return s;
}

void BM_SplitIntoStringsBaseline(benchmark::State& state)
{
    const std::string stream = TickStream(1);
    long long lines = 0;
    std::vector<std::string> fields;
    for (auto _ : state) {
        std::istringstream in(stream);
        std::string line;
        while (std::getline(in, line)) {
            // A line ends in a comma, CR and LF, and getline removes only the LF. A CR left here
            // would become one more field after the last comma.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            fields.clear();
            std::istringstream cut(line);
            std::string field;
            while (std::getline(cut, field, ','))
                fields.push_back(field);
            // The end line counts too, as it does in BM_HistoryLoad, so both rates are over the
            // same number of lines.
            ++lines;
            benchmark::DoNotOptimize(fields.data());
        }
    }
    state.SetItemsProcessed(lines);
}

void BM_HistoryLoad(benchmark::State& state)
{
    FixedNames names;
    CTNSRequestManagerThread thread;
    thread.SetNameSource(&names);
    CTNSDataStore store;
    store.SetRequestType(kHTX);
    store.SetExtendedTrades(true);
    // Registering comes before the stream is built, because the number returned goes into every
    // line of it.
    const uint64_t number = CTNSStoreRegistry::Instance().Register(&store);
    const std::string stream = TickStream(number);
    benchloop::MemoryHistorySocket socket(&thread);
    // The socket gets a pointer, so the stream must outlive the load loop.
    socket.stream = &stream;
    long long lines = 0;
    for (auto _ : state) {
        // Each pass has to start with an empty, incomplete store and the stream at its beginning.
        // Without the reset, rows of earlier passes would add up and the row count check after the
        // loop would fail.
        state.PauseTiming();
        store.ResetData();
        store.SetComplete(false);
        socket.pos = 0;
        state.ResumeTiming();
        // One call may take only a part of the stream; the loop relies on OnReceive moving pos
        // forward, or it would not end.
        while (socket.pos < stream.size())
            socket.OnReceive(0);
        lines += kTickLines + 1;
    }
    // This checks the last pass: every tick must be a row, and since the flag was cleared before
    // the load, a complete store means that the end line was handled too.
    if (store.GetRowCount() != kTickLines || !store.IsComplete())
        state.SkipWithError("rows lost");
    state.SetItemsProcessed(lines);
}

// Live heap bytes per tick row of a store of a million rows, and of the same
// rows kept as records (row-wise, with their strings).
void BM_TickRowMemory(benchmark::State& state)
{
    TNS_TRADE_RECORD r;
    r.timeStamp.dateTime = OleDateTime(2024, 1, 5, 10, 0, 0);
    r.info = "C";
    double storeBytes = 0, recordBytes = 0, accounted = 0;
    for (auto _ : state) {
        // The reading is taken before the store exists, so the store object itself is part of the
        // difference, spread over a million rows.
        const long long before = g_heapBytes.load();
        auto store = std::make_unique<CTNSDataStore>();
        store->SetRequestType(kHTX);
        for (int i = 0; i < kMemoryRows; ++i) {
            r.price = 100 + i % 300;
            r.tickId = unsigned(i);
            r.marketCenter = i % 3 ? "NYSE" : "CHX";
            r.tradeConditions = i % 20 ? "REGULAR" : "ODDLOT/REGULAR";
            store->AppendRow(r);
        }
        storeBytes = double(g_heapBytes.load() - before) / kMemoryRows;
        // The store's own count of its row bytes, reported beside the heap's count for comparison.
        accounted = double(store->RowBytes()) / kMemoryRows;
        state.PauseTiming();
        store.reset();
        // The store is released before this reading; otherwise its bytes would be in the starting
        // value and the records' share would still be right only while it stayed alive.
        const long long beforeRecords = g_heapBytes.load();
        {
            std::vector<TNS_TRADE_RECORD> rows;
            for (int i = 0; i < kMemoryRows; ++i) {
                r.marketCenter = i % 3 ? "NYSE" : "CHX";
                r.tradeConditions = i % 20 ? "REGULAR-TRADE-AT-NYSE" : "ODDLOT/REGULAR";
                rows.push_back(r);
            }
            // Read while the vector is still in scope. The figure includes the spare capacity that
            // push_back growth has left, not just the million records.
            recordBytes = double(g_heapBytes.load() - beforeRecords) / kMemoryRows;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMemoryRows);
    state.counters["store_bytes_per_row"] = storeBytes;
    state.counters["column_bytes_per_row"] = accounted;
    state.counters["record_bytes_per_row"] = recordBytes;
    std::printf("memory: %.1f bytes per tick row in the store (goal <= 100), %.1f as records\n", storeBytes,
                recordBytes);
}

// Reads one reply to its end line; returns its line count, or -1 when the
// link ended before the end line: a part of a reply is no reply.
long long ReadReply(int fd, const std::string& endLine)
{
    // The buffer is static, so this function may run on only one thread at a time.
    static char buf[1 << 16];
    std::string tail;
    long long lines = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        for (ssize_t i = 0; i < n; ++i)
            lines += buf[i] == '\n';
        // The end line can be split between two reads, so the last 64 bytes are carried over and
        // searched with the new ones. The text sought, such as "31,!ENDMSG!,", has to fit within
        // them.
        tail.append(buf, size_t(n));
        if (tail.size() > 64)
            tail.erase(0, tail.size() - 64);
        if (tail.find(endLine) != std::string::npos)
            return lines;
    }
}

// Every minute bar nyrolink has of a symbol (forty trading days), read raw.
void BM_NyrolinkAllDataReply(benchmark::State& state)
{
    benchloop::FeedThread feed([](nyro::FeedOptions& o) { o.manualClock = true; });
    const int fd = feed.startAndConnect(state, &nyro::FeedOptions::lookupPort);
    if (fd < 0)
        return;
    long long lines = 0;
    int request = 0;
    for (auto _ : state) {
        // A new id for each request, 31, 32 and so on, keeps the end line of one reply from being
        // taken for that of another.
        const std::string id = "3" + std::to_string(++request);
        const std::string line = "HIX,IBM,60,0,1," + id + "\n";
        // MSG_NOSIGNAL: a lost link is an error of this run, not the end of
        // the program by SIGPIPE.
        if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size())) {
            // Leaving by break, not return, still reaches the close of the socket below.
            state.SkipWithError("the link to the feed was lost: the request was not sent");
            break;
        }
        const long long reply = ReadReply(fd, id + ",!ENDMSG!,");
        if (reply < 0) {
            state.SkipWithError("the link to the feed was lost before the reply's end");
            break;
        }
        lines += reply;
    }
    state.SetItemsProcessed(lines);
    ::close(fd);
}

BENCHMARK(BM_SplitIntoStringsBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickRowMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
// Real time is used because this thread mostly waits in read while the feed makes the reply; its
// CPU time would leave that wait out.
BENCHMARK(BM_NyrolinkAllDataReply)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

// Replaces the program's global operator new. A request for 0 bytes asks malloc for 1, since
// malloc(0) may return null and would look like a failure.
void* operator new(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    // The block's usable size is counted, not the size asked for, because delete can find the same
    // figure again from the pointer alone. Relaxed order is enough for a plain sum.
    g_heapBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}
void operator delete(void* p) noexcept
{
    // The size has to be read before the block is freed.
    if (p)
        g_heapBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
// Forwards to the unsized form, so that a block is subtracted once whichever form is called.
void operator delete(void* p, size_t) noexcept { operator delete(p); }

int main(int argc, char** argv)
{
    return halvbench::RunRatio<QCoreApplication>(
        argc, argv,
        {.about = "The time-and-sales history load and nyrolink's all-data reply, against splitting into strings."},
        {"BM_SplitIntoStringsBaseline", "BM_HistoryLoad",
         "history load: %.3g lines/s, split into strings %.3g, ratio %.2fx (goal >= 1e6 lines/s, 3x)\n"},
        [](const RatioReporter& reporter) {
            const double nyrolink = reporter.RateOf("BM_NyrolinkAllDataReply");
            // A rate is 0 when its benchmark did not run, for instance when filtered out; the line
            // is then left out and nothing is divided by 0.
            if (nyrolink > 0 && reporter.subject > 0)
                std::printf("nyrolink all-data reply: %.3g lines/s, %.2fx the client's load (goal > 1x)\n", nyrolink,
                            nyrolink / reporter.subject);
        });
}
