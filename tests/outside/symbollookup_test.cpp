/*
 * Checks symbol search at two levels: the text line that carries a search, built and parsed
 * without a connection, and the server that sends it to a feed and relays the answer as signals.
 * The server tests start a fake feed, write its port to the settings, and only then make the
 * request. A log joins the result and error signals into one ordered list, so that the order
 * between them can be compared too. The tests wait for the end marker among the results, since it
 * closes failed requests as well as good ones.
 */
#include "outside/symbollookup/symbollookupserver.h"
#include "outside/symbollookup/symbolsearchline.h"
#include "support/fakelookupfeed.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace halv;

namespace {

void setLookupPort(quint16 port)
{
    // Only the third port is the lookup feed's. The others get free ports, so a request sent to
    // one of them by mistake does not reach the fake feed.
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), port, halvtest::freePort());
}

// Every event of one request, in order, as "R:" or "E:" and its text.
struct EventLog {
    // Both connections capture this and name no receiver, so the log must stay where it was built,
    // and the server must not emit once the log is gone.
    explicit EventLog(SymbolLookupServer& server)
    {
        QObject::connect(&server, &SymbolLookupServer::resultLine,
                         [this](const QString& l) { events << QStringLiteral("R:") + l; });
        QObject::connect(&server, &SymbolLookupServer::errorLine,
                         [this](const QString& l) { events << QStringLiteral("E:") + l; });
    }
    bool waitForEnd(int ms = 10000)
    {
        return QTest::qWaitFor([this] { return ended() > 0; }, ms);
    }
    // Counts whole entries equal to the end marker, so a second end shows up as 2 instead of
    // passing unseen.
    int ended() const
    {
        return int(events.count(QStringLiteral("R:") + SymbolLookupServer::kEndOfResults));
    }
    QStringList events;
};

} // namespace

TEST(SymbolSearchLine, BuildsCheckedRequestLines)
{
    // The members follow the argument order of the builder, while the line puts the text last:
    // field, kind, codes, text. That is why "Smith, Jones & Co" may keep its comma. Codes are
    // numbers up to 255 with exactly one space between them, so "4  5", "4 " and "256" are
    // refused.
    struct Case {
        const char *field, *text, *kind, *codes;
        const char* line; // nullptr: refused
    } cases[] = {
        {"d", "acme", "", "", "SSS,d,,,acme\r\n"},
        {"s", "IB", "e", "4 5 7", "SSS,s,e,4 5 7,IB\r\n"},
        {"s", "A", "t", "255", "SSS,s,t,255,A\r\n"},
        {"d", "Smith, Jones & Co", "", "", "SSS,d,,,Smith, Jones & Co\r\n"},
        {"d", "", "", "", "SSS,d,,,\r\n"},
        {"d", "ACME\r\nSLM", "", "", nullptr},
        {"d", "ACME\nSLM", "", "", nullptr},
        {"d", "tab\there", "", "", nullptr},
        {"x", "acme", "", "", nullptr},
        {"d", "acme", "q", "", nullptr},
        {"d", "acme", "e", "4,5", nullptr},
        {"d", "acme", "e", "4  5", nullptr},
        {"d", "acme", "e", "256", nullptr},
        {"d", "acme", "e", "-1", nullptr},
        {"d", "acme", "e", "4 ", nullptr},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a reason left by an earlier case cannot satisfy the
        // check that a refusal gives one.
        std::string why;
        const auto line = BuildSymbolSearchLine(c.field, c.text, c.kind, c.codes, &why);
        if (c.line) {
            ASSERT_TRUE(line) << c.text << ": " << why;
            EXPECT_EQ(*line, c.line);
            // What the feed reads back is what was asked.
            const auto query = ParseSymbolSearchLine(std::string_view(*line).substr(
                0, line->size() - 2));
            ASSERT_TRUE(query) << *line;
            EXPECT_EQ(query->field, c.field);
            EXPECT_EQ(query->text, c.text);
            EXPECT_EQ(query->filterKind, c.kind);
        } else {
            EXPECT_FALSE(line) << c.field << "|" << c.text << "|" << c.kind << "|" << c.codes;
            EXPECT_FALSE(why.empty());
        }
    }
    // One character over the limit is refused, and the call leaves out the reason, which is
    // optional.
    EXPECT_FALSE(BuildSymbolSearchLine("d", std::string(kMaxSymbolSearchText + 1, 'A'), "", ""));
}

TEST(SymbolSearchLine, ParsesOnlyWholeSearchLines)
{
    // The text is everything after the fourth comma, so "AC,ME" stays whole. "SSS,s,e,4" below has
    // only three commas and is refused.
    const auto q = ParseSymbolSearchLine("SSS,s,e,4 19,AC,ME");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->codes, (std::vector<int>{4, 19}));
    EXPECT_EQ(q->text, "AC,ME");
    for (const char* bad : {"SSS", "SSS,s", "SSS,s,e,4", "SLM,s,,,x", "SSS,s,,,a\rb", "sss,s,,,a"})
        EXPECT_FALSE(ParseSymbolSearchLine(bad)) << bad;
}

TEST(SymbolLookupServer, RelaysTheFeedAnswerAsEvents)
{
    // The second reply mixes an error line, the end and a row behind it. The error line must not
    // stop the request, and the row after the end must never be reported.
    FakeLookupFeed feed({"ACME,7,1,ACME WIDGETS\r\nACMX,5,1,ACME EXPRESS\r\n",
                         "E,Partial results,\r\n!ENDMSG!,\r\nIGNORED,1,1,AFTER END\r\n"});
    ASSERT_TRUE(feed.listen());
    setLookupPort(feed.port());
    SymbolLookupServer server;
    EventLog log(server);
    server.RequestSymbols("d", "acme", "e", "5 7", "");
    EXPECT_TRUE(log.events.isEmpty()) << "events never arrive inside the request call";
    ASSERT_TRUE(log.waitForEnd());
    // Each line comes out with its CR LF turned into a single "\n", and the feed's own error line
    // arrives by the error signal in its place among the results.
    EXPECT_EQ(log.events, QStringList({"R:ACME,7,1,ACME WIDGETS\n", "R:ACMX,5,1,ACME EXPRESS\n",
                                       "E:E,Partial results,\n",
                                       "R:" + SymbolLookupServer::kEndOfResults}));
    EXPECT_EQ(feed.requests(), QList<QByteArray>({"SSS,d,e,5 7,acme\r\n"}));
}

TEST(SymbolLookupServer, EveryFailureEndsWithAnErrorAndTheEnd)
{
    struct Case {
        const char* name;
        QList<QByteArray> reply;
        bool hang, listen;
        // Compared as a prefix, because the first case goes on with a cause that is not fixed
        // here.
        QString text, error;
    } cases[] = {
        {"feed not running", {}, false, false, "acme", "E:E,Symbol lookup unavailable: "},
        {"closed before the end", {"ACME,7,1,ACME WIDGETS\r\n"}, false, true, "acme",
         "E:E,Symbol lookup ended early,\n"},
        {"accepts and never answers", {}, true, true, "acme", "E:E,Symbol lookup timed out,\n"},
        // A fault of the feed, even with the end behind it.
        {"a line too long", {QByteArray(10000, 'A') + "\r\n!ENDMSG!,\r\n"}, false, true, "acme",
         "E:E,Symbol lookup answer holds a line longer than 4094 bytes,\n"},
        {"text that would add a command", {}, false, true, "acme\r\nSLM",
         "E:E,Invalid character in search text,\n"},
    };
    for (const Case& c : cases) {
        FakeLookupFeed feed(c.reply, c.hang);
        if (c.listen) {
            ASSERT_TRUE(feed.listen());
        }
        // A free port with nobody listening stands for a feed that is not running.
        setLookupPort(c.listen ? feed.port() : halvtest::freePort());
        SymbolLookupServer server;
        // Half a second keeps the feed that never answers well inside the ten seconds of
        // waitForEnd.
        server.setTimeLimit(500);
        EventLog log(server);
        server.RequestSymbols("d", c.text, "", "", "");
        ASSERT_TRUE(log.waitForEnd()) << c.name;
        // Fatal, because the next check indexes the last entry but one. The error is looked for
        // there and not at the front, since the feed that closes early delivers a row first.
        ASSERT_GE(log.events.size(), 2) << c.name;
        EXPECT_TRUE(log.events[log.events.size() - 2].startsWith(c.error))
            << c.name << ": " << log.events.join(" | ").toStdString();
        EXPECT_EQ(log.ended(), 1) << c.name;
        if (QString(c.text).contains('\n')) {
            // The bad text is refused before a connection is made, so nothing of it reaches the
            // feed.
            EXPECT_EQ(feed.connections(), 0) << c.name;
        }
        // Nothing follows the end.
        const int count = int(log.events.size());
        QCoreApplication::processEvents();
        EXPECT_EQ(log.events.size(), count) << c.name;
    }
}

TEST(SymbolLookupServer, NewRequestDropsTheOneRunning)
{
    FakeLookupFeed slow({}, /*hang=*/true);
    ASSERT_TRUE(slow.listen());
    setLookupPort(slow.port());
    SymbolLookupServer server;
    EventLog log(server);
    server.RequestSymbols("d", "first", "", "", "");
    // The first request must have reached the slow feed; otherwise the second would replace one
    // that was never under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.requests().size() == 1; }, halvtest::kWaitLimitMs));

    FakeLookupFeed quick({"BOLT,4,1,BOLT MOTORS\r\n!ENDMSG!,\r\n"});
    ASSERT_TRUE(quick.listen());
    // The server already exists, so it has to read the port anew for each request to find the
    // quick feed.
    setLookupPort(quick.port());
    server.RequestSymbols("s", "B", "", "", "");
    ASSERT_TRUE(log.waitForEnd());
    // The dropped request leaves no row, no error and no end of its own: the two events are both
    // the second request's.
    EXPECT_EQ(log.events,
              QStringList({"R:BOLT,4,1,BOLT MOTORS\n", "R:" + SymbolLookupServer::kEndOfResults}));
}
