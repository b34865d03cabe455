// Headlines, story counts and alert e-mail against nyrolink over real TCP.
#include "quoteboard/core/alertemailsocket.h"
#include "quoteboard/core/newslookupthread.h"
#include "quoteboard/core/newsmap.h"
#include "quoteboard/core/newsmessages.h"
#include "quoteboard/core/scrollingnewssocket.h"

#include "nyrolink/storyservice.h"
#include "quoteboard/core/quoteboardconstants.h"

#include "support/testenv.h"
#include <QElapsedTimer>
#include "support/testfeed.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "platform/windowhandle.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

using namespace halv;

namespace {

// A window that keeps the texts of the messages it is posted.
struct TextWindow {
    // Grows in step with ids: texts[i] is what the message ids[i] carried. A test that starts a
    // second phase has to clear both, or front() still gives an entry of the first.
    QStringList texts;
    std::vector<MsgId> ids;
    // The handler captures this and fills both lists, so the struct has to stay where it was
    // built. The window is declared after the lists, which means they exist before its handler can
    // run and outlive it on destruction.
    WindowHandle window{[this](MsgId msg, WParam w, LParam) -> LResult {
        // A null result means the message carries no text; it is then answered with 0 like the
        // others and leaves no entry.
        if (const QString* text = WindowBus::messageText(w)) {
            texts << *text;
            ids.push_back(msg);
        }
        return 0;
    }};
};

void Fill(CNewsMap& map, std::initializer_list<const char*> symbols)
{
    for (const char* s : symbols)
        map.AddNewsSymbol(QString::fromLatin1(s));
}

} // namespace

TEST(NewsMap, HeadlinesRaiseCountsOfListedSymbolsOnly)
{
    CNewsMap map;
    Fill(map, {"IBM", "MSFT", "DELL"});
    // Commas split the line only up to the sixth field: the fourth holds the symbols, parted by
    // colons, and the rest is the headline with its own commas kept. The result names the matched
    // symbols, each followed by a comma. NOPE is left out since the map lacks it.
    EXPECT_EQ(map.ApplyHeadline(QStringLiteral("N,A,B,IBM:MSFT:NOPE,D,Big news, today")), QStringLiteral("IBM,MSFT,"));
    EXPECT_EQ(map.GetHeadline(QStringLiteral("IBM")), QStringLiteral("Big news, today"));
    EXPECT_TRUE(map.GetNewHeadline(QStringLiteral("MSFT")));
    EXPECT_EQ(map.GetStoryCount(QStringLiteral("MSFT")), 1);
    EXPECT_FALSE(map.GetNewHeadline(QStringLiteral("DELL")));
    // A headline does not add symbols to the map; only AddNewsSymbol does.
    EXPECT_EQ(map.Find(QStringLiteral("NOPE")), nullptr);
    // Too few fields: nothing matched.
    EXPECT_EQ(map.ApplyHeadline(QStringLiteral("N,A,B,IBM,D")), QString());
    // Adding again marks it read and keeps the rest.
    map.AddNewsSymbol(QStringLiteral("IBM"));
    EXPECT_FALSE(map.GetNewHeadline(QStringLiteral("IBM")));
    // Still 1, so neither the short line nor the second AddNewsSymbol touched the count.
    EXPECT_EQ(map.GetStoryCount(QStringLiteral("IBM")), 1);
}

TEST(NewsMap, StoryCountsOnlyGrowAndBadXmlIsIgnored)
{
    CNewsMap map;
    Fill(map, {"IBM", "MSFT", "DELL"});
    // Five headlines put IBM above the 3 reported below, and two leave MSFT under it, so one reply
    // tries both directions.
    for (int i = 0; i < 5; ++i)
        map.ApplyHeadline(QStringLiteral("N,A,B,IBM,D,x"));
    map.ApplyHeadline(QStringLiteral("N,A,B,MSFT,D,x"));
    map.ApplyHeadline(QStringLiteral("N,A,B,MSFT,D,x"));
    // Four outcomes in one reply: IBM stays at 5 because 3 is lower, MSFT goes from 2 to 3, DELL
    // is passed over because its element is spelled Symbol with a capital, and GONE is not added
    // because the map does not list it.
    const std::vector<QString> grown = map.ApplyStoryCounts(QStringLiteral("<StoryCounts><symbol Name=\"IBM\" StoryCount=\"3\"/>"
                                        "<symbol Name=\"MSFT\" StoryCount=\"3\"/><Symbol Name=\"DELL\" StoryCount=\"9\"/>"
                                        "<symbol Name=\"GONE\" StoryCount=\"4\"/></StoryCounts>"));
    EXPECT_EQ(map.GetStoryCount(QStringLiteral("IBM")), 5);
    EXPECT_EQ(map.GetStoryCount(QStringLiteral("MSFT")), 3);
    EXPECT_EQ(map.GetStoryCount(QStringLiteral("DELL")), 0);
    EXPECT_EQ(map.Find(QStringLiteral("GONE")), nullptr);
    EXPECT_EQ(grown, std::vector<QString>{QStringLiteral("MSFT")}); // the rows to repaint
    // The closing root tag is missing. DELL's element can be read before the error shows, yet its
    // 9 must not be taken: a reply is applied whole or not at all.
    EXPECT_TRUE(map.ApplyStoryCounts(QStringLiteral("<StoryCounts><symbol Name=\"DELL\" StoryCount=\"9\"/>")).empty());
    EXPECT_EQ(map.GetStoryCount(QStringLiteral("DELL")), 0);
}

TEST(NewsStream, LinesArePostedWholeOnceAndAnOverlongOneEndsTheStream)
{
    TextWindow frame;
    CScrollingNewsSocket news;
    news.AddWindow(frame.window.hwnd());
    const std::string first = "N,NYRO,1,IBM:MSFT,20240105 09:30:00,Big news, today";
    // Three whole lines of other kinds, 12 bytes in all. The comparison at the end shows that none
    // of them reaches the window.
    news.Receive("T,x\nS,y\nQ,z\n", 12);
    // One headline in three pieces: 20 bytes, the remainder, then the newline alone. The line is
    // complete only with the newline, which is not part of the posted text.
    news.Receive(first.data(), 20);
    news.Receive(first.data() + 20, qsizetype(first.size()) - 20);
    news.Receive("\n", 1);
    // Longer than the buffer: a fault of the feed, and nothing after it is
    // taken, not even a whole line behind it.
    const std::string huge = std::string(CScrollingNewsSocket::kBufferBytes + 10, 'N') + "NN\nN,NYRO,2,DELL,t,After\n";
    news.Receive(huge.data(), qsizetype(huge.size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.texts.size() >= 1; }, halvtest::kWaitLimitMs));
    // Messages arrive through the event loop, so one more turn lets a wrongly posted second text
    // show up before the lists are compared.
    QTest::qWait(0);
    EXPECT_EQ(frame.texts, QStringList{QString::fromStdString(first)});
    EXPECT_EQ(frame.ids.front(), ScrollNewsMessage());
}

// The headline link is a level-1 link: silence never drops it (the watch
// list would close). A quiet feed is asked; one that answers stays live, one
// that answers nothing is shown unanswered with the link kept, and live
// again at its next line.
TEST(NewsStream, AQuietFeedIsAskedAndKeptOneThatAnswersNothingIsShownUntilItSendsAgain)
{
    // All three are well below a second, so that the wait of ten times askAfter further down stays
    // short.
    const FeedSilence::Times kQuick{std::chrono::milliseconds(300), std::chrono::milliseconds(600),
                                    std::chrono::milliseconds(200)};
    // Both passes run the same steps on a new server and socket; only the peer's reply differs.
    // The trace tells which pass a failure belongs to.
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        QTcpServer feed;
        ASSERT_TRUE(feed.listen(QHostAddress::LocalHost, 0));
        // A port with no listener, given for the three feeds this test does without. The first
        // port is the one ConnectNews uses, and it has to be written before that call.
        const quint16 none = halvtest::freePort();
        halvtest::writeFeedPorts(feed.serverPort(), none, none, none);
        TextWindow frame;
        CScrollingNewsSocket news;
        news.AddWindow(frame.window.hwnd());
        news.SetQuietTimes(kQuick);
        ASSERT_TRUE(news.ConnectNews());
        ASSERT_TRUE(QTest::qWaitFor([&] { return feed.hasPendingConnections(); }, halvtest::kWaitLimitMs));
        // Qt makes the server the parent of this socket. The pointer is declared after feed and so
        // deletes the socket first, which takes it off the server's list and avoids a second
        // delete.
        std::unique_ptr<QTcpSocket> peer(feed.nextPendingConnection());
        QObject::connect(peer.get(), &QTcpSocket::readyRead, peer.get(), [&] {
            // readAll stands first in the condition so that the silent pass also drains the
            // question and merely withholds the answer.
            if (peer->readAll().contains("S,REQUEST STATS") && answers) {
                peer->write("S,STATS,1,2,3,4,5,6,7,8,9,10,11,12,13,14\n");
                peer->flush();
            }
        });
        const std::string lines = "S,KEY,NYRO\nT,20240105 09:30:00\nN,NYRO,1,IBM,20240105 09:30:00,News\n";
        peer->write(lines.data(), qint64(lines.size()));
        peer->flush();
        // Only the N line of the three is posted, hence one text. Waiting for it makes sure the
        // link has taken data before the quiet spell begins.
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame.texts.size() == 1; }, halvtest::kWaitLimitMs));
        // Some ten of the question's silences.
        QElapsedTimer clock;
        clock.start();
        // A dropped link ends the wait early, and the IsConnected check below then reports it.
        // Otherwise the wait runs its full time, long enough for questions to go unanswered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !news.IsConnected() || clock.elapsed() >= 10 * kQuick.askAfter.count(); },
                                    halvtest::kWaitLimitMs));
        EXPECT_TRUE(news.IsConnected());
        EXPECT_GT(news.QuestionsSent(), 0);
        EXPECT_EQ(news.LinkState().state(), answers ? FeedLinkState::State::Live : FeedLinkState::State::Unanswered);
        if (!answers) {
            // An ordinary headline, not a reply to the question, is enough to bring the state back
            // to Live. It travels over the same connection, as the peer is never replaced.
            const std::string more = "N,NYRO,2,MSFT,20240105 09:31:00,More\n";
            peer->write(more.data(), qint64(more.size()));
            peer->flush();
            ASSERT_TRUE(QTest::qWaitFor([&] { return news.LinkState().state() == FeedLinkState::State::Live; }, 2000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame.texts.size() == 2; }, halvtest::kWaitLimitMs));
            EXPECT_TRUE(news.IsConnected());
        }
    }
}

TEST(NewsStream, FeedHeadlinesAndStoryCountsReachTheFrame)
{
    halvtest::TestFeed feed;
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    TextWindow frame;
    CScrollingNewsSocket news;
    news.AddWindow(frame.window.hwnd());
    ASSERT_TRUE(news.ConnectNews());
    // The feed has taken news on once it answers the lookup of a headline's story.
    ASSERT_TRUE(feed.news("IBM:MSFT", "Big news, today"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.texts.isEmpty(); }, halvtest::kWaitLimitMs));
    // Only the start, the symbols with the year, and the end are compared; the story number and
    // exact time are left open.
    EXPECT_TRUE(frame.texts.front().startsWith(QStringLiteral("N,NYRO,")));
    EXPECT_TRUE(frame.texts.front().contains(QStringLiteral(",IBM:MSFT,2024")));
    EXPECT_TRUE(frame.texts.front().endsWith(QStringLiteral(",Big news, today")));

    // Emptied so that front() below is the lookup's message and not the headline.
    frame.texts.clear();
    frame.ids.clear();
    CNewsLookupThread* lookup = StartNewsLookup(QStringLiteral("IBM:MSFT:DELL"), frame.window.hwnd());
    QSignalSpy done(lookup, &QThread::finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.texts.isEmpty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(frame.ids.front(), SymbolCountNewsMessage());
    // One element for each symbol asked for, in the order of the request. DELL has no story and
    // still gets an element, with a count of 0.
    EXPECT_EQ(frame.texts.front(), QStringLiteral("<StoryCounts><symbol Name=\"IBM\" StoryCount=\"1\"/>"
                                                  "<symbol Name=\"MSFT\" StoryCount=\"1\"/>"
                                                  "<symbol Name=\"DELL\" StoryCount=\"0\"/></StoryCounts>"));
    // The thread may already have finished during the wait above. QSignalSpy::wait looks for a
    // further signal and would then time out, so the count is tested first.
    ASSERT_TRUE(done.count() > 0 || done.wait(10000));
}

// A list of 3,000 symbols asks for all their counts in one request; the
// feed's reply, on as many lines as it takes, gives the counts of symbols
// at its start, middle and end.
// The feed takes the counts of as many symbols as a list has rows.
static_assert(size_t(qb::kMaxRow) <= nyro::StoryService::kMaxCountSymbols);

TEST(NewsStream, StoryCountsOfAThreeThousandSymbolListReachTheMap)
{
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "0"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    // IBM is in three headlines, DELL in two and MSFT in one. With three different counts, a
    // mix-up between symbols would show.
    ASSERT_TRUE(feed.news("IBM:MSFT:DELL", "One"));
    ASSERT_TRUE(feed.news("IBM:DELL", "Two"));
    ASSERT_TRUE(feed.news("IBM", "Three"));
    // Three letters each from AAA on: the feed knows a good few of them.
    QStringList symbols{QStringLiteral("DELL")};
    // Counts in base 26: i = 0 gives AAA, i = 27 gives ABB, and the last, i = 2997, gives ELH. The
    // run stops short of IBM, so that symbol is in the list just once.
    for (int i = 0; symbols.size() < 2999; ++i)
        symbols << QString(QChar(u'A' + i / 676)) + QChar(u'A' + i / 26 % 26) + QChar(u'A' + i % 26);
    // Puts MSFT at index 1500, between DELL at 0 and IBM at 3000, which makes 3,001 symbols in
    // all.
    symbols.insert(1500, QStringLiteral("MSFT"));
    symbols << QStringLiteral("IBM");
    ASSERT_EQ(symbols.size(), 3001);
    CNewsMap map;
    // The map has to list the symbols before the counts come, because ApplyStoryCounts skips those
    // it does not know.
    for (const QString& symbol : symbols)
        map.AddNewsSymbol(symbol);

    TextWindow frame;
    CNewsLookupThread* lookup = StartNewsLookup(symbols.join(QLatin1Char(':')), frame.window.hwnd());
    QSignalSpy done(lookup, &QThread::finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.texts.isEmpty(); }, halvtest::kWaitLimitMs));
    // Only the first text is applied, so the whole reply must come as a single message, however
    // many lines the feed used.
    map.ApplyStoryCounts(frame.texts.front());
    EXPECT_EQ(map.GetStoryCount(QStringLiteral("DELL")), 2);
    EXPECT_EQ(map.GetStoryCount(QStringLiteral("MSFT")), 1);
    EXPECT_EQ(map.GetStoryCount(QStringLiteral("IBM")), 3);
    ASSERT_TRUE(done.count() > 0 || done.wait(10000));
}

TEST(NewsStream, LookupWithoutAWholeReplyPostsNothingWithinItsLimit)
{
    // A lookup port that takes the request and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, halvtest::freePort()));
    // The third port is the one for lookups. The other three have no listener.
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), silent.serverPort(), halvtest::freePort());
    TextWindow frame;
    // Built directly instead of through StartNewsLookup, so that the spy is attached before
    // start() and the exit code can be read afterwards. The test owns the thread.
    auto* lookup = new CNewsLookupThread(QStringLiteral("IBM"), frame.window.hwnd());
    QSignalSpy done(lookup, &QThread::finished);
    lookup->start();
    // No count check is needed here, since the signal cannot come before the spy exists. The ten
    // seconds are slack on top of the thread's own limit.
    ASSERT_TRUE(done.wait(CNewsLookupThread::kLimitMs + 10000));
    EXPECT_EQ(lookup->ExitCode(), CNewsLookupThread::kExitCode);
    EXPECT_TRUE(frame.texts.isEmpty());
    // Qt aborts the program when a running QThread is deleted, so this has to come after the wait
    // for finished.
    delete lookup;
}

TEST(NewsStream, RequestAndReplyCutting)
{
    // The two setup lines go ahead of the NSC line, which carries the symbols as given and the
    // date as its last field. Each line ends in CR LF.
    EXPECT_EQ(CNewsLookupThread::Request(QStringLiteral("IBM:MSFT"), QStringLiteral("20240105")),
              QByteArray("S,SET CLIENT NAME,HalvNyro QUOTEBOARD\r\nS,SET PROTOCOL,5.2\r\nNSC,IBM:MSFT,x,,20240105\r\n"));
    // The protocol line, the end mark and the line break before it are cut, leaving the bare XML.
    // The error reply below comes back unchanged, end mark included.
    EXPECT_EQ(CNewsLookupThread::CutReply("S,CURRENT PROTOCOL,5.2\r\n<a/>\r\n!ENDMSG!,\r\n"), QStringLiteral("<a/>"));
    EXPECT_EQ(CNewsLookupThread::CutReply("E,!SYNTAX_ERROR!,\n!ENDMSG!,\n"), QStringLiteral("E,!SYNTAX_ERROR!,\n!ENDMSG!,\n"));
}

TEST(AlertEmail, RelayFilesTheRequestExactly)
{
    halvtest::TestFeed feed{halvtest::TestFeed::Where::InProcess,
                            {"--manual-clock", "--news-interval", "0", "--login", "jdoe", "--account", "777"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    EXPECT_EQ(GetRelayKeyName(), QStringLiteral("Server06"));
    EXPECT_EQ(GetRelayPort(), QStringLiteral(" %1").arg(feed.relay)); // with the main program's blank

    // A filed mail is the address, the subject and the body, each closed by a newline. The CR LF
    // inside the first body stays as it is, and the empty body still gives its own newline, hence
    // the two at the end.
    const struct {
        QString body;
        QByteArray mail;
    } cases[] = {
        {QStringLiteral("Line one\r\nLast: 21.500000"), "me@example.com\nHalv Nyro alert: IBM Last = 21.500000\nLine one\r\nLast: 21.500000\n"},
        {QString(), "me@example.com\nHalv Nyro alert: IBM Last = 21.500000\n\n"},
    };
    // Mails are numbered from 1 in the order they are filed. After the loop n is 2, so the next
    // one to be filed is number 3.
    int n = 0;
    for (const auto& c : cases) {
        CAlertEmailSocket* mail = SendAlertEmail(QStringLiteral("Halv Nyro alert: IBM Last = 21.500000"), c.body,
                                                 QStringLiteral("me@example.com"), QStringLiteral("jdoe"),
                                                 QStringLiteral("777"));
        ASSERT_NE(mail, nullptr);
        ++n;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.mail(n).isEmpty(); }, halvtest::kWaitLimitMs));
        EXPECT_EQ(feed.mail(n), c.mail);
    }
    // A wrong account is refused: the next mail filed is the one after it.
    QSignalSpy sent(SendAlertEmail(QStringLiteral("S"), QString(), QStringLiteral("a@b"), QStringLiteral("jdoe"),
                                   QStringLiteral("778")),
                    &CAlertEmailSocket::finished);
    // Waits until the refused request is over before the next is sent. Had it been filed, it would
    // hold number n + 1 with the subject S, and the last comparison would fail.
    ASSERT_TRUE(sent.wait(10000));
    ASSERT_NE(SendAlertEmail(QStringLiteral("Later"), QString(), QStringLiteral("a@b"), QStringLiteral("jdoe"),
                             QStringLiteral("777")),
              nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.mail(n + 1).isEmpty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(feed.mail(n + 1), QByteArray("a@b\nLater\n\n"));
}

TEST(AlertEmail, NoConnectionWithoutAccountOrRelay)
{
    // The relay is set up in full first, so that the empty login or account alone accounts for the
    // null results below.
    halvtest::writeRelayServer(halvtest::freePort());
    EXPECT_EQ(SendAlertEmail("S", "B", "a@b", "", "777"), nullptr);
    EXPECT_EQ(SendAlertEmail("S", "B", "a@b", "jdoe", ""), nullptr);
    const QString key = kServersIPAndPortsKey + QStringLiteral("\\Server06");
    for (const char* value : {"IP", "Port"}) {
        // Written anew on each pass so that just one value is blank at a time; otherwise the blank
        // IP of the first pass would still be there when Port is tried.
        halvtest::writeRelayServer(halvtest::freePort());
        RegistryStore::writeString(RegRoot::CurrentUser, key, QString::fromLatin1(value), QString());
        EXPECT_EQ(SendAlertEmail("S", "B", "a@b", "jdoe", "777"), nullptr) << value;
    }
    // A number value is not an address.
    halvtest::writeRelayServer(halvtest::freePort());
    // The type is what counts here: the same key holds a Port, but as a DWORD instead of a string,
    // and no socket is made.
    RegistryStore::writeValue(RegRoot::CurrentUser, key, RegValue::fromDword(QStringLiteral("Port"), 60025));
    EXPECT_EQ(SendAlertEmail("S", "B", "a@b", "jdoe", "777"), nullptr);
}
