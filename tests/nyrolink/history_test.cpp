// nyrolink's history on the lookup port, hosted in-process.
#include "support/feedclient.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/lineconnection.h"
#include "nyrolink/lookupserver.h"
#include "nyrolink/marketengine.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <map>

using namespace nyro;

namespace {

class History : public ::testing::Test {
protected:
    void Start(const QString& start = {}, qint64 maxQueue = 8 << 20)
    {
        QStringList args{"--manual-clock", "--news-interval", "0", "--max-queue", QString::number(maxQueue)};
        if (!start.isEmpty())
            args << "--start" << start;
        feed = std::make_unique<halvtest::TestFeed>(halvtest::TestFeed::Where::InProcess, args);
        ASSERT_TRUE(feed->start()) << feed->why().toStdString();
        service = &feed->service();
    }
    std::unique_ptr<halvtest::TestFeed> feed;
    FeedService* service = nullptr;
    // The reply's lines without their line ends.
    std::vector<std::string> Answer(const std::string& line)
    {
        std::vector<std::string> out;
        const std::string text = service->lookup().answer(line);
        size_t start = 0;
        for (size_t lf = text.find('\n'); lf != std::string::npos; start = lf + 1, lf = text.find('\n', start)) {
            std::string l = text.substr(start, lf - start);
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            out.push_back(l);
        }
        return out;
    }
    int Index(const char* symbol) { return service->engine().universe().find(symbol); }
    void Trade(const char* symbol, int seconds)
    {
        service->engine().watch(Index(symbol));
        for (int i = 0; i < seconds; ++i)
            service->engine().step();
    }
};

} // namespace

TEST_F(History, ErrorsAnswerWithTheIdAndEnd)
{
    Start();
    const struct {
        const char* request;
        const char* error;
    } cases[] = {
        {"HTX,NOPE,5,1,-07", "-07,E,Invalid symbol,"},
        {"HTX,IBM,x,1,07", "07,E,Invalid field,"},
        {"HTX,IBM,-1,1,07", "07,E,Invalid field,"},
        {"HTX,IBM,5,2,07", "07,E,Invalid field,"},
        {"HTX,IBM,5,07", "07,E,Invalid request,"},
        {"HIX,IBM,0,5,1,37", "37,E,Invalid field,"},
        {"HTD,IBM,2,,1000,,1,17", "17,E,Invalid field,"},
        {"HTT,IBM,20240132 093000,,,,,1,27", "27,E,Invalid field,"},
        {"HDT,IBM,2024,,,1,77", "77,E,Invalid field,"},
        {"HQX,IBM,5,1,03", "03,E,!SYNTAX_ERROR!,"}, // an unknown history command
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = Answer(c.request);
        ASSERT_EQ(lines.size(), 2u) << c.request;
        EXPECT_EQ(lines[0], c.error) << c.request;
        EXPECT_EQ(lines[1], std::string(c.error).substr(0, std::string(c.error).find(',')) + ",!ENDMSG!,");
    }
}

TEST_F(History, TodaysTicksAreTheStreamsTradesAndBarsAggregateThem)
{
    Start();
    Trade("IBM", 120);
    const int ibm = Index("IBM");
    const TickHistory& recorded = service->engine().tradesUpToNow(ibm);
    ASSERT_GT(recorded.size(), 20u);

    const std::vector<std::string> ticks = Answer("HTD,IBM,1,,,,1,17");
    ASSERT_EQ(ticks.size(), recorded.size() + 1);
    EXPECT_EQ(ticks.back(), "17,!ENDMSG!,");
    const std::vector<std::string> last = splitFields(ticks[ticks.size() - 2]);
    const QuoteState& quote = service->engine().quoteUpToNow(ibm);
    EXPECT_EQ(last[2], QString::number(quote.last, 'f', 2).toStdString());
    EXPECT_EQ(last[7], std::to_string(quote.tickId));
    EXPECT_EQ(last[4], std::to_string(quote.volume));
    EXPECT_EQ(last[1].substr(0, 11), "2024-01-05 ");

    // Today's minute bars hold the same trades.
    int64_t barVolume = 0, tickVolume = 0;
    for (const std::string& line : Answer("HID,IBM,60,1,,,,1,47"))
        if (line.find("!ENDMSG!") == std::string::npos)
            barVolume += std::stoll(splitFields(line)[7]);
    for (size_t i = 0; i < recorded.size(); ++i)
        if (recorded[i].basis == 'C' || recorded[i].basis == 'O')
            tickVolume += recorded[i].size;
    EXPECT_EQ(barVolume, tickVolume);

    // The previous trading day's bar closes at today's level-1 close.
    const std::vector<std::string> days = Answer("HDX,IBM,2,1,67");
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(splitFields(days[0])[1], "2024-01-04");
    EXPECT_EQ(splitFields(days[0])[5], QString::number(quote.close, 'f', 2).toStdString());
    EXPECT_EQ(splitFields(days[1])[1], "2024-01-05");
    EXPECT_EQ(splitFields(days[1])[5], QString::number(quote.last, 'f', 2).toStdString());
}

TEST_F(History, DaysAreCalendarDaysAndWeekendsHaveNoTrades)
{
    Start();
    // Friday 2024-01-05: three calendar days reach back to Wednesday.
    std::map<std::string, int> perDay;
    for (const std::string& line : Answer("HTD,IBM,3,,100000,100500,1,17"))
        if (line.find("!ENDMSG!") == std::string::npos) {
            const std::vector<std::string> f = splitFields(line);
            ++perDay[f[1].substr(0, 10)];
            EXPECT_GE(f[1].substr(11, 8), "10:00:00");
            EXPECT_LE(f[1].substr(11, 8), "10:05:00");
        }
    EXPECT_EQ(perDay.size(), 2u); // Wednesday and Thursday; today has no trades yet
    EXPECT_TRUE(perDay.count("2024-01-03") && perDay.count("2024-01-04"));
    for (const std::string& line : Answer("HTT,IBM,20231230 000000,20231231 235959,,,,1,27"))
        EXPECT_NE(line.find("!ENDMSG!"), std::string::npos) << line;

    // Datapoints 0 means all; a chart may ask for 15,360 minute bars.
    EXPECT_EQ(Answer("HIX,IBM,60,15360,1,37").size(), 15361u);
    EXPECT_GT(Answer("HDX,IBM,0,1,67").size(), 1000u); // years of daily bars
    EXPECT_EQ(Answer("HWX,IBM,10,1,87").size(), 11u);
    EXPECT_EQ(Answer("HMX,IBM,12,0,97").size(), 13u);
}

TEST_F(History, DailyBarsFillAChartsRequestsAndHoldTheirBarsVolume)
{
    Start();
    // A chart asks 1,000 daily and weekly bars and 240 monthly ones.
    const struct {
        const char* request;
        size_t rows;
    } full[] = {{"HDX,IBM,1000,1,67", 1000}, {"HWX,IBM,1000,1,87", 1000}, {"HMX,IBM,240,1,97", 240}};
    for (const auto& c : full)
        EXPECT_EQ(Answer(c.request).size(), c.rows + 1) << c.request;

    // A past day's volume is what its interval bars add up to; its extended
    // trades are in neither.
    const std::vector<std::string> day = Answer("HDT,IBM,20240104,20240104,,1,77");
    ASSERT_EQ(day.size(), 2u);
    int64_t barVolume = 0;
    for (const std::string& line : Answer("HIT,IBM,300,20240104 000000,20240104 235959,,,,1,57"))
        if (line.find("!ENDMSG!") == std::string::npos)
            barVolume += std::stoll(splitFields(line)[7]);
    EXPECT_GT(barVolume, 0);
    EXPECT_EQ(std::stoll(splitFields(day[0])[6]), barVolume);
}

TEST_F(History, TradeBasesAndConditions)
{
    Start();
    std::map<char, int> bases;
    int multiple = 0;
    for (const std::string& line : Answer("HTX,IBM,0,1,07")) {
        const std::vector<std::string> f = splitFields(line);
        if (f.size() < 11)
            continue;
        ++bases[f[8][0]];
        const std::string time = f[1].substr(11, 8);
        EXPECT_EQ(f[8] == "E", time < "09:30:00" || time >= "16:00:00") << line;
        multiple += std::stoul(f[10], nullptr, 16) > 0xFF;
        EXPECT_LE(f[10].size(), 8u);
    }
    EXPECT_GT(bases['C'], 1000);
    EXPECT_GT(bases['E'], 10);
    EXPECT_GT(bases['O'], 0);
    EXPECT_GT(multiple, 0);
    EXPECT_EQ(bases.count('S'), 0u);

    // A future settles at 16:00.
    int settles = 0;
    for (const std::string& line : Answer("HTD,@ESH24,2,,155900,160000,1,17")) {
        const std::vector<std::string> f = splitFields(line);
        if (f.size() > 10 && f[8] == "S") {
            ++settles;
            EXPECT_EQ(f[1].substr(11), "16:00:00.000000");
            EXPECT_EQ(f[10], "14"); // SETTLE
        }
    }
    EXPECT_EQ(settles, 1);
}

TEST_F(History, LiveTradesOutsideTheSessionAreExtended)
{
    Start("2024-01-05 08:00:00");
    Trade("IBM", 60);
    const TickHistory& recorded = service->engine().tradesUpToNow(Index("IBM"));
    ASSERT_GT(recorded.size(), 0u);
    for (size_t i = 0; i < recorded.size(); ++i)
        EXPECT_EQ(recorded[i].basis, 'E');
}

TEST_F(History, RepliesInterleaveAndASlowReaderIsNotDropped)
{
    Start({}, 4096); // a backlog of 64 KiB would drop the client
    // A reader that falls behind: it takes in this much and no more until it
    // reads. Small kernel buffers on both ends keep the reply from vanishing
    // into them, so the server has to hold it back.
    constexpr qint64 kTaken = 64 << 10;
    FeedClient client;
    client.socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(kTaken));
    ASSERT_TRUE(client.connectTo(feed->lookup));
    client.socket.setReadBufferSize(kTaken);
    LineConnection* server = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto open = service->lookup().findChildren<LineConnection*>();
            server = open.isEmpty() ? nullptr : open.first();
            return server != nullptr;
        },
        halvtest::kWaitLimitMs));
    server->socket()->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(kTaken));
    client.send("HIX,IBM,60,0,1,31\r\nHTX,IBM,0,1,01\r\n");
    // While it does not read, the reply waits for room rather than piling up:
    // the server keeps the client and holds back all but what its socket takes.
    LineConnection* held = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (client.socket.bytesAvailable() < kTaken)
                return false;
            for (LineConnection* c : service->lookup().findChildren<LineConnection*>())
                if (c->isOpen() && !c->canTakeMore())
                    held = c;
            return held != nullptr;
        },
        halvtest::kWaitLimitMs));
    // The queue is all the server holds: it writes to the descriptor itself.
    EXPECT_LE(qint64(held->queue().queuedBytes()),
              qint64(SendQueue::kRoomBelow) + 4 * qint64(LookupServer::kPieceBytes));
    client.socket.setReadBufferSize(0);
    ASSERT_GE(client.waitForLine("31,!ENDMSG!,\r", 20000), 0);
    ASSERT_GE(client.waitForLine("01,!ENDMSG!,\r", 20000), 0);
    size_t firstTick = 0, lastBar = 0, end01 = 0, end31 = 0;
    for (size_t i = 0; i < client.lines.size(); ++i) {
        const std::string& l = client.lines[i];
        if (l.rfind("01,", 0) == 0 && !firstTick)
            firstTick = i;
        if (l.rfind("31,2", 0) == 0)
            lastBar = i;
        if (l == "01,!ENDMSG!,\r")
            end01 = i;
        if (l == "31,!ENDMSG!,\r")
            end31 = i;
    }
    EXPECT_LT(firstTick, lastBar); // the tick reply started before the bars were through
    EXPECT_GT(end31, lastBar);
    for (size_t i = end01 + 1; i < client.lines.size(); ++i)
        EXPECT_NE(client.lines[i].rfind("01,", 0), 0u);
    EXPECT_GT(client.lines.size(), 15000u);
}
