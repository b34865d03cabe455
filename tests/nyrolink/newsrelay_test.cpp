// Story counts, published headlines and the mail relay, over real TCP.
#include "support/feedclient.h"
#include "support/smalldisk.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "feedwire/feedsymbol.h"
#include "feedwire/suiteconstants.h"
#include "nyrolink/headlinedesk.h"
#include "nyrolink/mailrelay.h"
#include "nyrolink/sessionclock.h"
#include "nyrolink/storyservice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// The n-th story id of a manual clock that stands at its start, 2024-01-05 09:30:00.
std::string storyId(int n)
{
    const int64_t second = nyro::SessionClock::daysFromCivil(2024, 1, 5) * 86400 + 34200;
    return std::to_string(second * nyro::HeadlineDesk::kIdsPerSecond + n);
}

// One whole lookup reply (through "!ENDMSG!," and its line end) to request.
std::string lookupReply(quint16 port, const std::string& request)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(halvtest::kWaitLimitMs))
        return "no connection";
    s.write(request.data(), qint64(request.size()));
    QByteArray reply;
    (void)QTest::qWaitFor([&] {
        reply += s.readAll();
        return reply.endsWith("!ENDMSG!,\r\n") || reply.endsWith("!ENDMSG!,\n");
    }, 20000);
    return reply.toStdString();
}

// Sends text to the relay, shuts the sending side and reads the answer to
// the close, as a client that wants it would.
std::string relayExchange(quint16 port, const std::string& text, bool shutSending = true)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return "no connection";
    }
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    if (shutSending)
        ::shutdown(fd, SHUT_WR);
    std::string answer;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 15000) > 0) {
        char buf[256];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        answer.append(buf, size_t(n));
    }
    ::close(fd);
    return answer;
}

// n symbols AAA, AAB, ... of three letters, then longer ones where n asks
// for more: the generated ones the feed knows among them are a chance few.
std::vector<std::string> Symbols(size_t n, size_t length = 3)
{
    std::vector<std::string> out;
    for (size_t i = 0; out.size() < n; ++i) {
        std::string s(length, 'A');
        size_t k = i;
        for (size_t at = length; at-- > 0 && k; k /= 26)
            s[at] = char('A' + k % 26);
        out.push_back(s);
    }
    return out;
}

std::string Join(const std::vector<std::string>& symbols)
{
    std::string list;
    for (const std::string& s : symbols)
        list += (list.empty() ? "" : ":") + s;
    return list;
}

// The request of a watch list, and the whole reply to it.
std::string CountsReply(quint16 port, const std::string& list)
{
    return lookupReply(port, "S,SET CLIENT NAME,HalvNyro QUOTEBOARD\r\nS,SET PROTOCOL,5.2\r\nNSC," + list
                                 + ",x,,20240105\r\n");
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

// The Name of every symbol element, in order.
std::vector<std::string> Named(const std::string& xml)
{
    std::vector<std::string> out;
    const std::string open = "<symbol Name=\"";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const size_t from = at + open.size();
        out.push_back(xml.substr(from, xml.find('"', from) - from));
    }
    return out;
}

class NewsFeed : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(feed.start()) << feed.why().toStdString(); }
    // A level-1 client that takes the news, once the feed has seen it ask.
    bool newsClient(FeedClient& news)
    {
        if (!news.connectTo(feed.level1))
            return false;
        news.send(std::string("S,SET CLIENT NAME,HalvNyro News\nS,NEWSON\n") + '\0');
        news.send("S,REQUEST STATS\n");
        return news.waitForPrefix("S,STATS,") >= 0;
    }
    // On a thread of its own: the relay test's client blocks while it waits.
    halvtest::TestFeed feed{halvtest::TestFeed::Where::OwnThread,
                            {"--manual-clock", "--news-interval", "0", "--login", "jdoe", "--account", "777"}};
};

} // namespace

TEST_F(NewsFeed, PublishedHeadlineReachesNewsSessionsAndTheStoryCounts)
{
    FeedClient news;
    ASSERT_TRUE(newsClient(news));

    // From the level-1 port too, with commas in the text.
    FeedClient l1;
    ASSERT_TRUE(l1.connectTo(feed.level1));
    l1.send("X,NEWS,IBM:MSFT,Big news, today\r\n");
    ASSERT_GE(l1.waitForLine("X,NEWSED," + storyId(1)), 0);
    ASSERT_TRUE(feed.news("IBM", "Second story"));

    const int at = news.waitFor([](const std::string& l) { return l.find(",Big news, today") != std::string::npos; });
    ASSERT_GE(at, 0);
    EXPECT_TRUE(startsWith(news.lines[size_t(at)], "N,NYRO," + storyId(1) + ",IBM:MSFT,2024")) << news.lines[size_t(at)];
    EXPECT_GE(news.waitFor([](const std::string& l) { return startsWith(l, "N,NYRO," + storyId(2) + ",IBM,") && l.find(",Second story") != std::string::npos; }), 0);

    const std::string hello = "S,SET CLIENT NAME,HalvNyro QUOTEBOARD\r\nS,SET PROTOCOL,5.2\r\n";
    EXPECT_EQ(lookupReply(feed.lookup, hello + "NSC,IBM:MSFT:NOSUCH1:DELL,x,,20240105\r\n"),
              "S,CURRENT PROTOCOL,5.2\r\n<StoryCounts><symbol Name=\"IBM\" StoryCount=\"2\"/>"
              "<symbol Name=\"MSFT\" StoryCount=\"1\"/><symbol Name=\"DELL\" StoryCount=\"0\"/>"
              "</StoryCounts>\r\n!ENDMSG!,\r\n");
    // The story itself is there for NST.
    EXPECT_NE(lookupReply(feed.lookup, "NST," + storyId(1) + "\r\n").find("Big news, today"), std::string::npos);
}

// A headline's news line is longer than the command that publishes it, by
// the story id and the time: the longest text whose line fits the line the
// clients keep is published whole, one byte more is refused on either port
// and takes no story id.
TEST_F(NewsFeed, AHeadlineWhoseNewsLineWouldPassTheLineBoundIsRefused)
{
    FeedClient news;
    ASSERT_TRUE(newsClient(news));
    FeedClient l1;
    ASSERT_TRUE(l1.connectTo(feed.level1));

    // The room a text has: the bound less the rest of a line with a story
    // id as long as the next ones.
    ASSERT_TRUE(feed.news("IBM", "x"));
    const int first = news.waitForPrefix("N,NYRO," + storyId(1) + ",IBM,");
    ASSERT_GE(first, 0);
    const size_t room = size_t(halv::kMaxFeedLineBytes) - (news.lines[size_t(first)].size() - 1);

    const struct {
        bool admin;
        size_t length;
        bool published;
    } cases[] = {{false, room, true}, {false, room + 1, false}, {true, room, true}, {true, room + 1, false}};
    int id = 1;
    for (const auto& c : cases) {
        const std::string where = std::string(c.admin ? "admin" : "level-1") + " port, " + std::to_string(c.length);
        const std::string text = std::string(c.length - 1, 'n') + 'Z';
        FeedClient& port = c.admin ? feed.adminLink() : l1;
        port.pump();
        port.scanned = port.lines.size();
        port.send("X,NEWS,IBM," + text + "\r\n");
        if (!c.published) {
            EXPECT_GE(port.waitForPrefix("E,!SYNTAX_ERROR!,"), 0) << where;
            continue;
        }
        ++id;
        EXPECT_GE(port.waitForLine("X,NEWSED," + storyId(id)), 0) << where;
        const int at = news.waitForPrefix("N,NYRO," + storyId(id) + ",IBM,");
        ASSERT_GE(at, 0) << where;
        const std::string& line = news.lines[size_t(at)];
        EXPECT_EQ(line.size(), size_t(halv::kMaxFeedLineBytes)) << where;
        EXPECT_EQ(line.substr(line.size() - text.size()), text) << where;
    }
    // The refused took no story id: the next headline has the one after
    // the last published, and no news line came between.
    ASSERT_TRUE(feed.news("IBM", "last"));
    const int last = news.waitForPrefix("N,NYRO," + storyId(id + 1) + ",IBM,");
    ASSERT_GE(last, 0);
    std::vector<std::string> ids;
    for (const std::string& line : news.lines)
        if (startsWith(line, "N,"))
            ids.push_back(splitFields(line)[2]);
    EXPECT_EQ(ids, (std::vector<std::string>{storyId(1), storyId(2), storyId(3), storyId(4)}));
}

TEST_F(NewsFeed, BadStoryCountAndNewsRequestsAreSyntaxErrors)
{
    // More symbols than a watch list holds, or none.
    std::string many = "NSC,";
    for (size_t i = 0; i <= nyro::StoryService::kMaxCountSymbols; ++i)
        many += (i ? ":A" : "A") + std::to_string(i);
    many += ",x,,20240105\r\n";
    for (const std::string& request : {std::string("NSC,,x,,20240105\r\n"), many})
        EXPECT_EQ(lookupReply(feed.lookup, request), "E,!SYNTAX_ERROR!,\n!ENDMSG!,\n") << request.substr(0, 30);
    // A symbol the feed cannot know is passed over, not the whole request.
    EXPECT_EQ(lookupReply(feed.lookup, "NSC,IBM::IB M:MSFT,x,,1\r\n"),
              "<StoryCounts><symbol Name=\"IBM\" StoryCount=\"0\"/><symbol Name=\"MSFT\" StoryCount=\"0\"/>"
              "</StoryCounts>\r\n!ENDMSG!,\r\n");

    FeedClient& admin = feed.adminLink();
    for (const char* bad : {"X,NEWS,IBM", "X,NEWS,IBM,", "X,NEWS,,text", "X,NEWS,I BM,text"}) {
        admin.scanned = admin.lines.size();
        feed.adminLine(bad);
        EXPECT_GE(admin.waitForPrefix("E,!SYNTAX_ERROR!"), 0) << bad;
    }
}

TEST_F(NewsFeed, RelayFilesAcceptedMailsExactlyAndRefusesOthers)
{
    const std::string mail = "someone@example.com\nIBM Alert\nLine one\r\nLast: 12.50\r\n\n";
    EXPECT_EQ(relayExchange(feed.relay, "jdoe,777\n" + mail), "OK\r\n");
    EXPECT_EQ(feed.mail(1).toStdString(), mail);

    EXPECT_EQ(relayExchange(feed.relay, "jdoe,778\n" + mail), "E,!REFUSED!\r\n");
    EXPECT_EQ(relayExchange(feed.relay, "jdoe,777"), "E,!REFUSED!\r\n");
    // Over the size limit: dropped without an answer, and nothing filed.
    EXPECT_EQ(relayExchange(feed.relay, "jdoe,777\n" + std::string(70 * 1024, 'x')), "");

    EXPECT_EQ(relayExchange(feed.relay, "jdoe,777\nb@example.com\nSubject\n\n"), "OK\r\n");
    EXPECT_EQ(feed.mail(2).toStdString(), "b@example.com\nSubject\n\n");
    EXPECT_TRUE(feed.mail(3).isEmpty());
}

// A mailbox on a full disk, at every size the relay takes: the sender is
// answered the refusal, and no mail (not even an empty one) is filed; with
// room again the same mail is filed whole.
TEST(MailRelayFullDisk, AMailTheDiskCannotTakeIsRefusedAndNotFiled)
{
    for (const auto& c : halvtest::kFullDiskCases) {
        if (c.size >= nyro::MailRelay::kMaxBytes)
            continue; // never taken off the wire
        SCOPED_TRACE(c.name);
        const std::string mail = "someone@example.com\nIBM Alert\n" + std::string(size_t(c.size), 'x');
        const QString mountPoint = QDir(halvtest::tempRoot()).filePath(QStringLiteral("smalldisk-mail"));
        const int status = halvtest::OnSmallDisk(mountPoint, halvtest::kFullDiskSize, [&] {
            const QString mailbox = mountPoint + QStringLiteral("/mailbox");
            if (!QDir().mkpath(mailbox) || !halvtest::FillDiskLeaving(mountPoint, c.room))
                return 1;
            nyro::MailRelay relay("jdoe,777", mailbox);
            if (relay.handle("jdoe,777\n" + mail) != "E,!REFUSED!\r\n")
                return 2;
            if (!QDir(mailbox).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
                return 3;
            QFile::remove(mountPoint + QStringLiteral("/filler"));
            if (relay.handle("jdoe,777\n" + mail) != "OK\r\n")
                return 4;
            QFile filed(mailbox + QStringLiteral("/mail-1.txt"));
            return filed.open(QIODevice::ReadOnly) && filed.readAll().toStdString() == mail ? 0 : 5;
        });
        if (status == halvtest::kNoSmallDisk)
            GTEST_SKIP() << "no private mount here";
        EXPECT_EQ(status, 0) << "step that failed: " << status;
    }
}

TEST(NewsFeedProgram, NewsNeedsTheManualClockAndHelpTellsOfTheRelay)
{
    QProcess help;
    help.start(halvtest::binPath("nyrolink"), {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    const QByteArray text = help.readAllStandardOutput();
    for (const char* part : {"NSC,SYM:SYM,x,,YYYYMMDD", "X,NEWS,SYM:SYM,text", "--mailbox DIR", "E,!REFUSED!"})
        EXPECT_TRUE(text.contains(part)) << part;

    halvtest::TestFeed live{halvtest::TestFeed::Where::Process, {"--news-interval", "0"}};
    ASSERT_TRUE(live.start()) << live.why().toStdString();
    ASSERT_TRUE(live.adminLine("X,NEWS,IBM,Nothing"));
    EXPECT_GE(live.adminLink().waitForPrefix("E,!SYNTAX_ERROR!"), 0);
    // The program's relay, with its default account.
    EXPECT_EQ(relayExchange(live.relay, "halvdemo,100001\na@example.com\nS\n\n"), "OK\r\n");
    EXPECT_EQ(live.mail(1).toStdString(), "a@example.com\nS\n\n");
}

namespace {

// The feed program, as the suite runs it.
class StoryCounts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(feed.start()) << feed.why().toStdString(); }
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "0"}};
};

} // namespace

// A list of thousands of symbols is counted whole: the symbols the feed
// knows, wherever they stand in the request, in lines the client keeps.
TEST_F(StoryCounts, StoryCountsOfAWholeWatchListAreAnswered)
{
    ASSERT_TRUE(feed.news("IBM", "First"));
    ASSERT_TRUE(feed.news("IBM:MSFT", "Second"));
    struct Case {
        const char* what;
        std::vector<std::string> symbols;
    };
    std::vector<std::string> three = Symbols(2998);
    three.insert(three.begin() + 1500, "MSFT");
    three.push_back("IBM");
    // As many as a list holds, each as long as a symbol the feed knows.
    std::vector<std::string> most = Symbols(size_t(nyro::StoryService::kMaxCountSymbols) - 1, halv::kMaxFeedSymbolLength);
    most.push_back("IBM");
    // What the feed cannot know is passed over, not the request.
    const std::vector<std::string> odd = {"IB M", "", "MSFT", std::string(41, 'A'), "IBM"};
    // Known symbols all: the reply goes on over many lines.
    const std::vector<std::string> known(3000, "IBM");
    for (const Case& c : {Case{"3,000", three}, Case{"the most", most}, Case{"odd", odd}, Case{"known", known}}) {
        const std::string reply = CountsReply(feed.lookup, Join(c.symbols));
        ASSERT_TRUE(startsWith(reply, "S,CURRENT PROTOCOL,5.2\r\n<StoryCounts>")) << c.what << ": " << reply.substr(0, 80);
        const std::string end = "</StoryCounts>\r\n!ENDMSG!,\r\n";
        ASSERT_GE(reply.size(), end.size()) << c.what;
        EXPECT_EQ(reply.substr(reply.size() - end.size()), end) << c.what;
        const std::vector<std::string> lines = Lines(reply);
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), size_t(halv::kMaxFeedLineBytes)) << c.what;
        const std::vector<std::string> named = Named(reply);
        if (c.symbols.size() == known.size() && c.symbols == known) {
            EXPECT_EQ(named.size(), known.size());
            EXPECT_GT(lines.size(), 20u);
        }
        const std::set<std::string> asked(c.symbols.begin(), c.symbols.end());
        for (const std::string& name : named)
            EXPECT_TRUE(asked.count(name)) << c.what << ": " << name;
        ASSERT_FALSE(named.empty()) << c.what;
        EXPECT_EQ(named.back(), "IBM") << c.what;
        EXPECT_NE(reply.find("<symbol Name=\"IBM\" StoryCount=\"2\"/>"), std::string::npos) << c.what;
        if (asked.count("MSFT")) {
            EXPECT_NE(reply.find("<symbol Name=\"MSFT\" StoryCount=\"1\"/>"), std::string::npos) << c.what;
        }
    }
}

TEST_F(StoryCounts, StoryCountRequestsBeyondAWatchListAreRefused)
{
    std::vector<std::string> over = Symbols(size_t(nyro::StoryService::kMaxCountSymbols) + 1);
    for (const std::string& list : {std::string(), Join(over)})
        EXPECT_EQ(CountsReply(feed.lookup, list), "S,CURRENT PROTOCOL,5.2\r\nE,!SYNTAX_ERROR!,\n!ENDMSG!,\n")
            << list.size() << " bytes";
    // A line longer than any list: refused, and the link goes on.
    const std::string longer = Join(Symbols(size_t(nyro::StoryService::kMaxCountSymbols), 60));
    const std::string reply = CountsReply(feed.lookup, longer);
    EXPECT_NE(reply.find("E,!SYNTAX_ERROR!,"), std::string::npos) << reply.substr(0, 80);
}
