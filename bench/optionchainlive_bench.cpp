// A live chain of 2,000 options: update lines stream over loopback into the
// chain window's level-1 link and through its timer's read (ReadPending),
// the routing (HandleLine) and the row update (ApplyOptionUpdate) into the
// grids of a shown window, offscreen. The baseline takes the same lines,
// already in memory, and writes every field of the row without asking
// whether the cell changed. Goals: 50,000 lines a second on one core, and
// within 2 times the baseline's time. Also printed: the longest tick of the
// timer while the stream saturates it, and the cost of one update line in
// chains of 2,000, 20,000 and 100,000 options a side (goal: the largest
// within 2 times the smallest).
#include "bench/benchmain.h"
#include "bench/loopback.h"
#include "bench/ratioreporter.h"
#include "controls/optionchains/engine/optionchainsconstants.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "controls/optionchains/window/putsgrid.h"

#include "common/splitcommalist.h"
#include "feedwire/feedports.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <vector>
#include <string>
#include <thread>

using namespace halv;
using namespace halv::optionchains;

namespace {

constexpr int kOptions = 2000;
constexpr int kLinesPerOption = 10;
constexpr int kLines = kOptions * kLinesPerOption;
constexpr int kSendBufferBytes = 8 << 20; // the kernel may keep less
constexpr int kWrittenLimitMs = 2000;

QString optionSymbol(int i)
{
    return QStringLiteral("XYZ2601%1%2%3").arg(16 + i % 3).arg(i < kOptions / 2 ? u'C' : u'P').arg(10 + i);
}

// Update lines of every option in turn, prices moving each pass.
QByteArray updateLines(int pass)
{
    QByteArray out;
    for (int n = 0; n < kLinesPerOption; ++n)
        for (int i = 0; i < kOptions; ++i) {
            const int step = (pass * kLinesPerOption + n + i) % 17;
            const double last = 1.0 + i % 50 + step * 0.05;
            out += "Q," + optionSymbol(i).toLatin1() + ",5," + QByteArray::number(last, 'f', 2) + ','
                + QByteArray::number(step * 0.05 - 0.4, 'f', 2) + ',' + QByteArray::number(100 + step * 3) + ",1,"
                + QByteArray::number(last + 0.5, 'f', 2) + ',' + QByteArray::number(last - 0.5, 'f', 2) + ','
                + QByteArray::number(last - 0.05, 'f', 2) + ',' + QByteArray::number(last + 0.05, 'f', 2)
                + ",10,12,14:30:0" + QByteArray::number(step % 10) + ",500,1.00,1.10,,01/15/26,,,3,40,"
                + (step % 2 ? "173" : "175") + ",C,\r\n";
        }
    return out;
}

// The feed's side: takes the window's connection, then writes what it is
// given and says when all of it is with the kernel. Its send buffer holds a
// whole batch, so the window can find it all there, as a feed that keeps up
// leaves it between the timer's ticks.
class Streamer {
public:
    explicit Streamer(quint16 port) : m_port(port)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 1);
        m_thread = std::thread([this] { run(); });
    }
    ~Streamer()
    {
        m_stop = true;
        m_work.release();
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
        if (m_peer >= 0)
            ::close(m_peer);
    }
    void send(const QByteArray* bytes)
    {
        m_bytes = bytes;
        m_work.release();
    }
    // Waits, without using the processor, until the last send is written;
    // false when it took longer than the limit (a send buffer too small on
    // this machine): the reading then frees room.
    bool waitWritten(int limitMs) { return m_written.tryAcquire(1, limitMs); }
    void waitWritten() { m_written.acquire(); }

private:
    void run()
    {
        m_peer = ::accept(m_listen, nullptr, nullptr);
        const int room = kSendBufferBytes;
        if (m_peer >= 0)
            ::setsockopt(m_peer, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        while (m_peer >= 0) {
            m_work.acquire();
            if (m_stop)
                return;
            const char* p = m_bytes->constData();
            qsizetype left = m_bytes->size();
            while (left > 0) {
                const ssize_t n = ::send(m_peer, p, size_t(left), MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                p += n;
                left -= n;
            }
            m_written.release();
        }
    }

    quint16 m_port;
    int m_listen = -1;
    int m_peer = -1;
    std::atomic<bool> m_stop{false};
    QSemaphore m_work;
    QSemaphore m_written;
    const QByteArray* m_bytes = nullptr;
    std::thread m_thread;
};

struct Chain {
    std::unique_ptr<COptChainsMainDlg> window;
    std::unique_ptr<Streamer> streamer;
};

QString replyLine()
{
    QStringList tokens;
    for (int i = 0; i < kOptions; ++i) {
        if (i == kOptions / 2)
            tokens << QStringLiteral(":");
        tokens << optionSymbol(i);
    }
    return tokens.join(u',') + u',';
}

// A shown window of XYZ with the reply's rows in its grids.
std::unique_ptr<COptChainsMainDlg> shownChain(const QString& reply)
{
    auto window = std::make_unique<COptChainsMainDlg>();
    window->resize(1400, 900);
    window->show();
    QString symbol = QStringLiteral("XYZ");
    window->SetSymbol(symbol);
    window->Level1Socket().m_underlying = symbol;
    window->OnLookupReply(reply);
    window->OnLookupReply(QStringLiteral("!ENDMSG!"));
    return window;
}

// A shown window with the chain in its grids, linked to a streamer.
Chain& liveChain()
{
    static Chain chain = [] {
        Chain c;
        const quint16 port = benchloop::freePort();
        RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey,
                                   QString::fromLatin1(FeedPorts::entry(FeedPort::Level1).valueName),
                                   QString::number(port));
        RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey,
                                   QString::fromLatin1(FeedPorts::entry(FeedPort::Lookup).valueName),
                                   QString::number(benchloop::freePort()));
        c.streamer = std::make_unique<Streamer>(port);
        c.window = shownChain(replyLine());
        QElapsedTimer limit;
        limit.start();
        while (!c.window->Level1Socket().IsLinked() && limit.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return c;
    }();
    return chain;
}

const QByteArray& batch(int i)
{
    static const QByteArray batches[2] = {updateLines(0), updateLines(1)};
    return batches[i % 2];
}

double g_longestTickMs = 0;

void StreamThroughTheLink(benchmark::State& state)
{
    Chain& chain = liveChain();
    CNyroLinkSocket& link = chain.window->Level1Socket();
    if (!link.IsLinked()) {
        state.SkipWithError("the window's level-1 link did not connect");
        return;
    }
    batch(0); // made before the clock runs
    int pass = 0;
    long ticks = 0;
    for (auto _ : state) {
        const QByteArray& bytes = batch(pass++);
        const auto target = link.GetStatistics().bytesReceived.value + bytes.size();
        chain.streamer->send(&bytes);
        // The batch waits whole for the window, so its ticks end by their
        // budget, not by the moment the reading overtakes the writing: each
        // tick is followed by a paint, and their number would follow the
        // machine's scheduling.
        const bool written = chain.streamer->waitWritten(kWrittenLimitMs);
        while (link.GetStatistics().bytesReceived.value < target) {
            // A tick, then back to the event loop as the window's timer does.
            QElapsedTimer tick;
            tick.start();
            link.ReadPending(0);
            g_longestTickMs = std::max(g_longestTickMs, tick.nsecsElapsed() / 1e6);
            QCoreApplication::processEvents();
            ++ticks;
        }
        if (!written)
            chain.streamer->waitWritten();
    }
    state.counters["ticks"] = benchmark::Counter(double(ticks), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kLines);
}

void WriteEveryField(benchmark::State& state)
{
    Chain& chain = liveChain();
    COptChainsMainDlg& w = *chain.window;
    QList<QString> lines[2];
    for (int b = 0; b < 2; ++b)
        for (const QByteArray& l : batch(b).split('\n'))
            if (!l.isEmpty())
                lines[b] << QString::fromLatin1(l);
    QStringList fields;
    const auto& positions = w.ColumnPositions();
    int pass = 0;
    for (auto _ : state) {
        for (const QString& line : lines[pass++ % 2]) {
            SplitCommaList(line, fields);
            const QString& symbol = fields[kFieldSymbol];
            const bool call = w.CallsRows().contains(symbol);
            CGridCtrl& grid = call ? static_cast<CGridCtrl&>(*w.CallsGrid()) : *w.PutsGrid();
            const int row = (call ? w.CallsRows() : w.PutsRows()).value(symbol).toInt();
            static constexpr std::pair<int, int> kWrites[] = {
                {kPosTradeTime, kFieldTradeTime}, {kPosLast, kFieldLast},         {kPosTickVol, kFieldTradeSize},
                {kPosChange, kFieldChange},       {kPosVolume, kFieldVolume},     {kPosAsk, kFieldAsk},
                {kPosBid, kFieldBid},             {kPosHigh, kFieldHigh},         {kPosLow, kFieldLow},
                {kPosOpen, kFieldOpen},           {kPosClose, kFieldClose},       {kPosOpenInt, kFieldOpenInterest},
                {kPosTradeDate, kFieldTradeDate}, {kPosSettle, kFieldSettle},     {kPosPrevVol, kFieldPrevVolume},
                {kPosAskSize, kFieldAskSize},     {kPosBidSize, kFieldBidSize}};
            for (const auto& [position, field] : kWrites) {
                grid.SetItemText(row, positions[size_t(position)], fields[field]);
                grid.RedrawCell(row, positions[size_t(position)]);
            }
        }
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// One update line into chains of 2,000, 20,000 and 100,000 options a side:
// a line's cost must not grow with the chain. Each size has its own shown
// window; the lines go through the window's routing (HandleLine) to spread
// rows, each line moving its row's prices.
constexpr int kSizes[] = {2000, 20000, 100000};
constexpr int kRowsTouched = 1000;
constexpr std::size_t kLinesPerTick = 2000;

struct SizedChain {
    std::unique_ptr<COptChainsMainDlg> window;
    std::vector<QString> lines;
};

QString sizedSymbol(int i, bool call)
{
    return QStringLiteral("XYZ2601%1%2%3").arg(16 + i % 3).arg(call ? u'C' : u'P').arg(10 + i);
}

std::map<int, SizedChain>& sizedChains()
{
    static std::map<int, SizedChain> chains;
    return chains;
}

SizedChain& sizedChain(int perSide)
{
    SizedChain& c = sizedChains()[perSide];
    if (c.window)
        return c;
    QStringList tokens;
    for (int i = 0; i < perSide; ++i)
        tokens << sizedSymbol(i, true);
    tokens << QStringLiteral(":");
    for (int i = 0; i < perSide; ++i)
        tokens << sizedSymbol(i, false);
    c.window = shownChain(tokens.join(u',') + u',');
    // Zero-volume rows hidden: every line that brings a volume of 0 or
    // back above it changes its row's height.
    c.window->Settings().displayZeroVolCalls = false;
    c.window->Settings().displayZeroVolPuts = false;
    // Two passes of different prices and volumes, so every line changes its
    // row and its height.
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < kRowsTouched; ++k) {
            const int i = int((long long)k * perSide / kRowsTouched);
            const double last = 1.0 + k % 50 + pass * 0.05;
            c.lines.push_back(QStringLiteral("Q,%1,5,%2,%3,%4,1,%5,%6,%7,%8,10,12,14:30:0%9,500,1.00,1.10,,01/15/26,,,3,40,%10,C,")
                                  .arg(sizedSymbol(i, k % 2 == 0))
                                  .arg(last, 0, 'f', 2)
                                  .arg(pass ? 0.05 : -0.05, 0, 'f', 2)
                                  .arg(pass * 100)
                                  .arg(last + 0.5, 0, 'f', 2)
                                  .arg(last - 0.5, 0, 'f', 2)
                                  .arg(last - 0.05, 0, 'f', 2)
                                  .arg(last + 0.05, 0, 'f', 2)
                                  .arg(pass)
                                  .arg(pass ? 173 : 175));
        }
    QCoreApplication::processEvents();
    return c;
}

void OneUpdateLine(benchmark::State& state)
{
    SizedChain& chain = sizedChain(int(state.range(0)));
    CNyroLinkSocket& link = chain.window->Level1Socket();
    std::size_t next = 0;
    for (auto _ : state) {
        link.HandleLine(chain.lines[next]);
        // Back to the event loop as between the window's ticks: what waits
        // for the lines at hand (heights, painting) is counted too.
        if (++next % kLinesPerTick == 0)
            QCoreApplication::processEvents();
        if (next == chain.lines.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// Rates by the window thread's own time: one core's work, whatever else the
// machine runs.
BENCHMARK(WriteEveryField)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(StreamThroughTheLink)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OneUpdateLine)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    const halvbench::BenchSetup setup{
        .about = "A live option chain's update lines through its link into the grids, against writing every "
                 "field."};
    const halvbench::Ratio ratio{"WriteEveryField", "StreamThroughTheLink", nullptr};
    return halvbench::RunRatio<QApplication>(argc, argv, setup, ratio, [](const RatioReporter& reporter) {
        if (reporter.HasRatio())
            std::printf("live chain of %d options: %.0f lines/s through the link (goal >= 50,000), every field "
                        "written %.0f lines/s; %.2fx the baseline's time (goal <= 2); longest timer tick %.1f ms\n",
                        kOptions, reporter.subject, reporter.baseline, reporter.baseline / reporter.subject,
                        g_longestTickMs);
        // Runs are named with their arguments after the size ("/min_time:...").
        const auto rate = [&reporter](int size) { return reporter.RateOf("OneUpdateLine/" + std::to_string(size)); };
        if (rate(kSizes[0]) > 0 && rate(kSizes[2]) > 0)
            std::printf("one update line: %.0f lines/s at %d a side, %.0f at %d, %.0f at %d; the largest chain "
                        "takes %.2fx the smallest's time (goal <= 2)\n",
                        rate(kSizes[0]), kSizes[0], rate(kSizes[1]), kSizes[1], rate(kSizes[2]), kSizes[2],
                        rate(kSizes[0]) / rate(kSizes[2]));
        sizedChains().clear();
        liveChain().window.reset();
    });
}
