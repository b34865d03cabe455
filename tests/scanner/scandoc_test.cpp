// The scanner's document against nyrolink's scan servers over real TCP, and
// against stand-ins for the failures nyrolink never shows.
#include "fakescanservice.h"

#include "scanner/doc/level1socket.h"
#include "scanner/doc/marketscandoc.h"
#include "scanner/doc/scanserversocket.h"
#include "scanner/engine/scanconstants.h"
#include "scanner/engine/scanlines.h"
#include "scanner/frame/aboutdlg.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/scanserver.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"
#include "platform/socketerrors.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace halv;
using namespace halv::scan;

namespace {

constexpr int kLimitMs = 20000;

// A document driven as the frame drives it, its end recorded.
struct DrivenDoc {
    DrivenDoc()
    {
        // The document reports a finished connection by a signal and goes on only when its slot is
        // called; without these two connections the login would stop after the first link.
        QObject::connect(&doc, &CMarketScanDoc::level1ConnectStatus, &doc, &CMarketScanDoc::OnLevel1ConnectStatus);
        QObject::connect(&doc, &CMarketScanDoc::scansLoginConnectStatus, &doc,
                         &CMarketScanDoc::OnScansLoginConnectStatus);
        QObject::connect(&doc, &CMarketScanDoc::exitRequested, &doc, [this](int code) { exitCode = code; });
    }
    // Waits for either outcome, so a document that has given up does not use the whole limit; the
    // second IsLoggedIn() then tells a login from an end.
    bool loggedIn() { return QTest::qWaitFor([this] { return doc.IsLoggedIn() || exitCode >= 0; }, kLimitMs) && doc.IsLoggedIn(); }
    bool ended() { return QTest::qWaitFor([this] { return exitCode >= 0; }, kLimitMs); }

    CMarketScanDoc doc;
    // -1 stands for still running, since 0 is a code the document really ends with.
    int exitCode = -1;
};

std::vector<QString> messages(const DialogScript& script)
{
    std::vector<QString> out;
    for (const DialogRecord& r : script.shown(DialogKind::MessageBox))
        out.push_back(r.text);
    return out;
}

bool shows(const DialogScript& script, const QString& text)
{
    const auto all = messages(script);
    // Only the start is compared, since a message can go on with details that vary, such as what
    // follows "closed at".
    return std::any_of(all.begin(), all.end(), [&](const QString& m) { return m.startsWith(text); });
}

class ScanDocument : public testing::Test {
protected:
    void SetUp() override
    {
        // Stored before a document is opened, so the login line carries an id; the failure table
        // stores none and sees an empty one sent.
        RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, kLoginValue, QStringLiteral("jdoe"));
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    }

    bool known(const QString& symbol)
    {
        return feed.service().engine().universe().find(symbol.toStdString()) >= 0;
    }

    // Declared before the feed and so destroyed after it, while a test's own document goes before
    // both: a box raised during the closing down still finds the script.
    DialogScript script;
    // In the same process, because the tests reach into feed.service() for the port and the
    // symbols.
    halvtest::TestFeed feed{halvtest::TestFeed::Where::InProcess};
};

TEST_F(ScanDocument, LogsInAndGetsRankedResultsAgainAsTheMarketMoves)
{
    DrivenDoc d;
    ASSERT_TRUE(d.doc.OnNewDocument());
    ASSERT_TRUE(d.loggedIn()) << messages(script).size();
    EXPECT_EQ(d.doc.ScanServerAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(d.doc.ScanServerPort(), feed.service().scanServer().port());

    // Average volume, close at least 2, all exchanges and the preferreds (mask 15).
    d.doc.SetScan(7, 0, 7, 10, false, QStringLiteral("14,5,2,0"));
    d.doc.SendScanRequest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.doc.CurrentList().isEmpty(); }, kLimitMs));
    const QStringList first = d.doc.CurrentList();
    EXPECT_LE(first.size(), 10);
    for (const QString& s : first)
        EXPECT_TRUE(known(s)) << s.toStdString();

    const int count = d.doc.ScanMessageCount();
    ASSERT_TRUE(feed.step(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.doc.ScanMessageCount() > count; }, kLimitMs));
    // gtest evaluates what follows << only when the check fails, and then there is a front() to
    // read.
    EXPECT_TRUE(messages(script).empty()) << messages(script).front().toStdString();
    EXPECT_EQ(d.exitCode, -1);
}

TEST_F(ScanDocument, PreferredsComeOnlyWhenNotFiltered)
{
    DrivenDoc d;
    ASSERT_TRUE(d.doc.OnNewDocument());
    ASSERT_TRUE(d.loggedIn());
    const auto hasPreferred = [&] {
        const QStringList list = d.doc.CurrentList();
        return std::any_of(list.begin(), list.end(), [](const QString& s) { return s.contains(QLatin1Char('-')); });
    };
    // Beta, smallest first: the preferred issues move least.
    d.doc.SetScan(8, 1, 7, 50, false, QString::fromLatin1(kNoCriteria));
    d.doc.SendScanRequest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.doc.CurrentList().isEmpty(); }, kLimitMs));
    EXPECT_TRUE(hasPreferred());
    d.doc.SetScan(8, 1, 7, 50, true, QString::fromLatin1(kNoCriteria));
    d.doc.SendScanRequest();
    // Relies on the new request having emptied the old list: a leftover would end this wait at
    // once and still hold preferreds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.doc.CurrentList().isEmpty(); }, kLimitMs));
    EXPECT_FALSE(hasPreferred());
}

TEST_F(ScanDocument, TwoCopiesSideBySideBothLogIn)
{
    DrivenDoc first, second;
    // Both are opened before either is waited for, so the two logins run side by side in one event
    // loop.
    ASSERT_TRUE(first.doc.OnNewDocument());
    ASSERT_TRUE(second.doc.OnNewDocument());
    EXPECT_TRUE(first.loggedIn());
    EXPECT_TRUE(second.loggedIn());
    EXPECT_TRUE(messages(script).empty());
}

TEST_F(ScanDocument, ServerConnectedWatchesEveryResultSymbolAgain)
{
    // Set up before the document connects, so that the record holds the link's first lines, which
    // the last check looks for.
    auto& relay = feed.relayLevel1();
    DrivenDoc d;
    ASSERT_TRUE(d.doc.OnNewDocument());
    ASSERT_TRUE(d.loggedIn());
    d.doc.SetCurrentList({QStringLiteral("IBM"), QStringLiteral("MSFT")});
    feed.call([](nyro::FeedService& s) { s.setServiceConnected(false); });
    feed.call([](nyro::FeedService& s) { s.setServiceConnected(true); });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto lines = relay.clientLines();
            return std::count(lines.begin(), lines.end(), "wIBM\n") == 1
                && std::count(lines.begin(), lines.end(), "wMSFT\n") == 1;
        },
        kLimitMs));
    const std::string sent = relay.clientBytes();
    EXPECT_NE(sent.find("S,SET CLIENT NAME,HalvNyro MarketScans\nS,KEY,H\n"), std::string::npos) << sent;
}

// Within one batch of result lists a symbol leaves (its row goes) and comes
// back: the feed is asked afresh, so its row fills again.
TEST_F(ScanDocument, ASymbolThatLeavesAndComesBackWithinABatchGetsItsRowAgain)
{
    auto& relay = feed.relayLevel1();
    DrivenDoc d;
    ASSERT_TRUE(d.doc.OnNewDocument());
    ASSERT_TRUE(d.loggedIn());
    // Column 18 is the name, which the feed sends for a watched symbol; it is empty while the
    // symbol has no filled row.
    const auto named = [&](const char* symbol) { return !d.doc.GetRowField(QString::fromLatin1(symbol), 18).isEmpty(); };
    d.doc.TakeScanResult("IBM,MSFT");
    d.doc.SendWatchChanges();
    ASSERT_TRUE(QTest::qWaitFor([&] { return named("IBM") && named("MSFT"); }, kLimitMs));
    // Cleared once both rows are filled, so the exact comparison at the end sees only what the
    // batch sent.
    relay.clearClientBytes();

    // Over these two lists the set of symbols ends as it began, IBM and MSFT, yet IBM's row is
    // removed on the way. Comparing only the start with the end would send nothing and leave that
    // row empty.
    d.doc.TakeScanResult("MSFT");
    d.doc.TakeScanResult("IBM,MSFT");
    EXPECT_FALSE(named("IBM"));
    d.doc.SendWatchChanges();
    EXPECT_TRUE(QTest::qWaitFor([&] { return named("IBM"); }, kLimitMs));
    // MSFT was in both lists, so nothing is sent for it; for IBM the unwatch goes before the
    // watch.
    EXPECT_EQ(relay.clientLines(), (std::vector<std::string>{"rIBM\n", "wIBM\n"}));
}

TEST_F(ScanDocument, AbortedFeedLinkEndsSilently)
{
    DrivenDoc d;
    ASSERT_TRUE(d.doc.OnNewDocument());
    ASSERT_TRUE(d.loggedIn());
    // Called directly, so the end is there on return and needs no wait. An abort gives its own
    // number as the exit code, unlike the feed closing the link, which ends with 0 and a message.
    d.doc.Level1Socket()->OnClose(kWsaEConnAborted);
    EXPECT_EQ(d.exitCode, kWsaEConnAborted);
    EXPECT_TRUE(messages(script).empty());
    EXPECT_TRUE(d.doc.Level1LinkState().IsDown());
}

TEST_F(ScanDocument, FeedClosingTheLinkSaysSoAndEnds)
{
    DrivenDoc d;
    ASSERT_TRUE(d.doc.OnNewDocument());
    ASSERT_TRUE(d.loggedIn());
    feed.stop();
    ASSERT_TRUE(d.ended());
    EXPECT_EQ(d.exitCode, 0);
    EXPECT_TRUE(d.doc.Level1LinkState().IsDown());
    EXPECT_TRUE(shows(script, QStringLiteral("Remote socket closed at ")));
}

// Has its own suite name because gtest does not let TEST and TEST_F share one.
TEST(ScanDocumentAlone, NoFeedClientRunning)
{
    DialogScript script;
    // All four ports are free ones, so the connection is refused; the document tries it inside
    // OnNewDocument, which then returns false.
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    DrivenDoc d;
    EXPECT_FALSE(d.doc.OnNewDocument());
    EXPECT_TRUE(shows(script, QStringLiteral("Communications Error - We were unable to establish communications with "
                                             "the server at TCP/IP address 127.0.0.1")));
    EXPECT_TRUE(shows(script, QStringLiteral("Socket Error - The attempt to connect was rejected.")));
    EXPECT_TRUE(shows(script, QStringLiteral("Communications Error - Since we failed to connect to our Level 1 server")));
    EXPECT_TRUE(d.doc.Level1LinkState().IsDown());
}

// Each failure of the sequence ends the program with its message.
struct FailureCase {
    const char* name;
    // Where the sequence goes wrong: no login server named in the feed's greeting, a malformed
    // login reply, or a scan server that closes. OtherFeedsDigits ends in that same close, after a
    // reply whose spare digits are in use.
    enum { NoEntry9, LetterInReply, ShortReply, ScanServerCloses, OtherFeedsDigits } road;
    const char* message;
};

class ScanFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(ScanFailures, EndTheProgramWithTheirMessage)
{
    const FailureCase& c = GetParam();
    DialogScript script;
    scantest::FakeServer scan({}, true);
    // Spare digits of zeros, or another feed's level-1 port in them: the
    // scanner logs in either way.
    scantest::FakeServer login(c.road == FailureCase::LetterInReply      ? "0000721010000000A020\n"
                               : c.road == FailureCase::ShortReply       ? "0000721010000000020\n"
                               : c.road == FailureCase::OtherFeedsDigits ? scantest::LoginReply(scan.port(), 5010)
                                                                         : scantest::LoginReply(scan.port()));
    scantest::FakeServer level1(
        scantest::Level1Greeting("127.0.0.1 " + std::to_string(login.port()), c.road != FailureCase::NoEntry9));
    halvtest::writeFeedPorts(level1.port(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    DrivenDoc d;
    // Succeeds in each case: the feed's link does open, and the failure comes later, from the
    // event loop.
    ASSERT_TRUE(d.doc.OnNewDocument());
    ASSERT_TRUE(d.ended());
    EXPECT_EQ(d.exitCode, 0);
    EXPECT_TRUE(shows(script, QString::fromLatin1(c.message))) << (messages(script).empty() ? std::string("no message") : messages(script).back().toStdString());
    // Only these two roads get as far as the scan server; the others end before it, so there it
    // must have received nothing.
    if (c.road == FailureCase::ScanServerCloses || c.road == FailureCase::OtherFeedsDigits)
        EXPECT_EQ(scan.received(), ",real_time,100001,2.5.0.0,E\n"); // no login id stored: sent empty
    else
        EXPECT_EQ(scan.received(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScanFailures,
    testing::Values(FailureCase{"NoEntry9", FailureCase::NoEntry9,
                                "Communications Error - Since we failed to connect to Login Scan server"},
                    FailureCase{"LetterInLoginReply", FailureCase::LetterInReply,
                                "Communications Error - Scan's login server message not in the expected format."},
                    FailureCase{"TooFewDigitsInLoginReply", FailureCase::ShortReply,
                                "Communications Error - Scan's login server message not in the expected format."},
                    FailureCase{"ScanServerCloses", FailureCase::ScanServerCloses,
                                "Communications Error - Our socket connection to the server was unexpectedly closed!"},
                    FailureCase{"OtherFeedsDigitsInLoginReply", FailureCase::OtherFeedsDigits,
                                "Communications Error - Our socket connection to the server was unexpectedly closed!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The scan server sends its lists as often as it likes (on a change, or
// never again), so its silence ends nothing: the scanner stays up with its
// list as it was. Neither does the feed's: a quiet feed is asked, and one
// that answers is live however still; one that told the time and then hangs
// is shown unanswered, and the scanner stays up with its link.
struct SilenceCase {
    const char* name;
    int repeats;        // the scan server's answers after the first
    int everyMs;        // one every so often
    int feedTimeLines;  // time lines the feed sends with its greeting
    int holdMs;         // the silence that follows
    bool feedAnswers;   // the feed answers the link's questions
};

class ScanSilence : public testing::TestWithParam<SilenceCase> {};

TEST_P(ScanSilence, NoSilenceEndsTheScannerAnUnansweredFeedIsShown)
{
    const SilenceCase& c = GetParam();
    // Short enough that a quiet feed is asked, and one that does not answer is found out, well
    // inside the 4 s hold.
    const FeedSilence::Times kQuick{std::chrono::milliseconds(300), std::chrono::milliseconds(600),
                                    std::chrono::milliseconds(200)};
    DialogScript script;
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, kLoginValue, QStringLiteral("jdoe"));
    scantest::ScheduledScanServer scan(c.repeats, c.everyMs);
    scantest::FakeServer login(scantest::LoginReply(scan.port()));
    std::string timeLines;
    for (int i = 0; i < c.feedTimeLines; ++i)
        timeLines += "T,20240105 09:30:00\n";
    scantest::FakeServer level1(scantest::Level1Greeting("127.0.0.1 " + std::to_string(login.port())) + timeLines);
    level1.setAnswers(c.feedAnswers);
    halvtest::writeFeedPorts(level1.port(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    DrivenDoc d;
    ASSERT_TRUE(d.doc.OnNewDocument());
    CLevel1Socket* feedLink = d.doc.Level1Socket();
    ASSERT_NE(feedLink, nullptr);
    // The normal time is checked before it is replaced, as the short one would hide a wrong
    // default.
    EXPECT_EQ(feedLink->QuietTimes().askAfter, std::chrono::milliseconds(kQuietAskMs));
    feedLink->SetQuietTimes(kQuick);
    ASSERT_TRUE(d.loggedIn());
    CScanServerSocket* scanLink = d.doc.ScanServerSocket();
    ASSERT_NE(scanLink, nullptr);
    d.doc.SetScan(7, 0, 7, 10, false, QStringLiteral("14,5,2,0"));
    d.doc.SendScanRequest();
    // The limit grows with the schedule: 4 repeats 1000 ms apart add 4 s to the 20. An exit ends
    // the wait too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan.hung() || d.exitCode >= 0; }, kLimitMs + c.repeats * c.everyMs));
    EXPECT_EQ(scan.sent(), 1 + c.repeats);
    const QStringList list = d.doc.CurrentList();
    EXPECT_EQ(list, QStringList({"IBM", "MSFT", "INTC"}));
    // The silence, and the scanner goes on with its list as it was.
    EXPECT_FALSE(QTest::qWaitFor([&] { return d.exitCode >= 0; }, c.holdMs));
    EXPECT_TRUE(scanLink->IsConnected());
    EXPECT_EQ(scanLink->QuestionsSent(), 0); // the scan server is asked nothing
    EXPECT_TRUE(feedLink->IsConnected());
    // Shows that the feed was really asked during the hold, so a live state below rests on answers
    // and not on a question never sent.
    EXPECT_GT(feedLink->QuestionsSent(), 0);
    EXPECT_EQ(feedLink->IsUnanswered(), !c.feedAnswers);
    EXPECT_EQ(d.doc.Level1LinkState().state(),
              c.feedAnswers ? FeedLinkState::State::Live : FeedLinkState::State::Unanswered);
    EXPECT_EQ(d.doc.CurrentList(), list);
    EXPECT_TRUE(messages(script).empty()) << messages(script).front().toStdString();
}

// ScanServerEverySecond, for example, expects 1 + 4 answers a second apart and then a hold of 4 s.
// The first row holds for 60 s, so it alone takes over a minute. Only the last row has a feed that
// does not answer, and only there must the link end as Unanswered.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanSilence,
    testing::Values(SilenceCase{"ScanServerRepeatedOnceThenHoldsStill", 1, 100, 0, 60000, true},
                    SilenceCase{"ScanServerAnsweredOnce", 0, 100, 0, 4000, true},
                    SilenceCase{"ScanServerEverySecond", 4, 1000, 0, 4000, true},
                    SilenceCase{"FeedToldTheTimeOnce", 0, 100, 1, 4000, true},
                    SilenceCase{"FeedToldTheTimeThenHangs", 0, 100, 2, 4000, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST_F(ScanDocument, ResultSymbolsAreWatchedAndTheirRowsFollowTheFeed)
{
    auto& relay = feed.relayLevel1();
    DrivenDoc d;
    ASSERT_TRUE(d.doc.OnNewDocument());
    ASSERT_TRUE(d.loggedIn());
    d.doc.SetScan(7, 0, 7, 10, false, QStringLiteral("14,5,2,0"));
    d.doc.SendScanRequest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.doc.CurrentList().isEmpty(); }, kLimitMs));
    // One symbol is kept from here on, since a later list may have another at its top.
    const QString top = d.doc.CurrentList().front();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto lines = relay.clientLines();
            return std::count(lines.begin(), lines.end(), "w" + top.toStdString() + "\n") == 1;
        },
        kLimitMs));
    // Last from the quote lines, Name from the fundamental line.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !d.doc.GetRowField(top, 41).isEmpty() && !d.doc.GetRowField(top, 18).isEmpty(); }, kLimitMs))
        << top.toStdString();
    EXPECT_EQ(d.doc.GetRowField(top, 0), top);

    // The About box of a live document: both servers and counters that move.
    CAboutDlg about(&d.doc);
    about.show();
    // Takes what follows the label's first colon as a number; text that is no number gives 0,
    // which the check for more than 0 catches.
    const auto count = [&](const char* id) {
        return about.findChild<QLabel*>(QString::fromLatin1(id))->text().section(QLatin1Char(':'), 1).trimmed().toInt();
    };
    const int scans = count("1040");
    EXPECT_GT(count("1041"), 0);
    ASSERT_TRUE(feed.step(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return count("1040") > scans; }, kLimitMs));
    EXPECT_TRUE(about.findChild<QLabel*>(QStringLiteral("1035"))->text().contains(QStringLiteral("127.0.0.1 : ")));
    EXPECT_TRUE(about.grab().save(QDir(halvtest::outputDir()).filePath(QStringLiteral("scan-about.png"))));
}
