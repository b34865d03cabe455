// The news program stand-in: its command line, the headline lines it reads,
// its window against a running nyrolink (headlines, stories, symbols), and
// the program itself steered by the registry hand-off and the two registered
// messages from this process over the window bus.
#include "outside/news/newsfeed.h"
#include "outside/news/newsheadline.h"
#include "outside/news/newsoptions.h"
#include "outside/news/newswindow.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "support/endsignalcases.h"
#include "support/floodpeer.h"
#include "support/testfeed.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>

using namespace halv;

namespace {

// Tests the news client from its parsers up to the running program. Option and headline parsing
// are checked on plain values, and the feed's links against peers that flood it or stop reading.
// The window is compared with headlines that a raw socket client collects from the same feed
// process, whose clock moves only when told to. The program tests start the real executable, find
// its window by caption on the window bus, and follow its actions through a trace file. Most steps
// are asynchronous, so they poll up to the limit set here.
constexpr int kWaitMs = 30000;


// A raw client of one port, collecting lines.
class Client {
public:
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(halvtest::kWaitLimitMs);
    }
    // The caller supplies the line endings. Flushing hands the bytes over now instead of leaving
    // them for the next turn of the event loop.
    void send(const QByteArray& text)
    {
        socket.write(text);
        socket.flush();
    }
    // Lines up to and including the first that starts with `last`.
    QStringList readUntil(const QString& last)
    {
        // If the wait runs out, the lines gathered so far are returned without an error, so
        // callers have to check the size or the content.
        QStringList got;
        (void)QTest::qWaitFor([&] {
            // An unfinished line stays in the socket until its newline comes, and lines after the
            // matching one stay there for the next call.
            while (socket.canReadLine()) {
                got.append(QString::fromUtf8(socket.readLine()).trimmed());
                if (got.last().startsWith(last))
                    return true;
            }
            return false;
        }, kWaitMs);
        return got;
    }
    QTcpSocket socket;
};

} // namespace

TEST(NewsOptions, ReadsSymbolAndNameAsArgumentsOfTheirOwn)
{
    struct Case {
        QStringList args;
        bool ok;
        const char* symbol;
        const char* name;
    };
    // In the fifth case the first "-n" is taken as the value of "-s", and the second one is the
    // option that names "x".
    const Case cases[] = {
        {{"-s", "IBM", "-n", "Quoteboard"}, true, "IBM", "Quoteboard"},
        {{"-n", "Workspace"}, true, "", "Workspace"},
        {{"-s", "IBM"}, true, "IBM", ""},
        {{}, true, "", ""},
        {{"-s", "-n", "-n", "x"}, true, "-n", "x"},         // a value is never taken for an option
        {{"-s", "A B; rm", "-n", "a \"b\""}, true, "A B; rm", "a \"b\""},
        {{"-n", "--help"}, true, "", "--help"},              // nor for a help request
        {{"-s"}, false, "", ""},                             // a missing value
        {{"--other", "-s", "GE"}, false, "", ""},
        {{"-s", "GE", "extra"}, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QString error;
        const auto o = NewsOptions::parse(c.args, &error);
        ASSERT_EQ(o.has_value(), c.ok);
        if (!o) {
            // A refusal must explain itself in a single line. There are no options to look at
            // then, so the round ends here.
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(error.contains('\n'));
            continue;
        }
        EXPECT_FALSE(o->helpAsked || o->versionAsked);
        EXPECT_EQ(o->symbol, QString::fromUtf8(c.symbol));
        EXPECT_EQ(o->name, QString::fromUtf8(c.name));
    }
    // Help is recognised after a complete "-s IBM" pair, unlike the "--help" in the table that
    // stands as the value of "-n".
    EXPECT_TRUE(NewsOptions::parse({"-s", "IBM", "-h"})->helpAsked);
    EXPECT_TRUE(NewsOptions::parse({"--version"})->versionAsked);
}

TEST(NewsHeadline, ParsesFeedLinesAndRefusesMalformedOnes)
{
    // The text is everything after the fifth comma, so the comma inside the headline survives,
    // while the trailing carriage return is dropped.
    const auto h = NewsHeadline::parse("N,NYRO,12,IBM:MSFT,20240105 093015,IBM beats estimates, raises outlook\r");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->source, "NYRO");
    EXPECT_EQ(h->storyId, "12");
    EXPECT_EQ(h->symbols, (std::vector<std::string>{"IBM", "MSFT"}));
    EXPECT_EQ(h->dateTime, "20240105 093015");
    EXPECT_EQ(h->timeOfDay(), "09:30:15");
    EXPECT_EQ(h->text, "IBM beats estimates, raises outlook");
    EXPECT_TRUE(h->names("MSFT"));
    // Symbols match whole: "IB" is only the beginning of "IBM".
    EXPECT_FALSE(h->names("IB"));

    // In order: an empty line, no text field, a wrong record letter, a story number that isn't
    // numeric, no symbols, a stamp in another format, and a symbol list holding only its
    // separator.
    for (const char* bad : {"", "N,NYRO,12,IBM,20240105 093015", "Q,NYRO,12,IBM,20240105 093015,x",
                            "N,NYRO,x12,IBM,20240105 093015,x", "N,NYRO,12,,20240105 093015,x",
                            "N,NYRO,12,IBM,2024-01-05 09:30,x", "N,NYRO,12,:,20240105 093015,x"}) {
        EXPECT_FALSE(NewsHeadline::parse(bad)) << bad;
    }
}

// Headlines order by their stamp, and within one second by the story
// number the service gave them, as numbers (story 10 after story 9).
TEST(NewsHeadline, OrdersByStampThenByStoryNumber)
{
    const auto at = [](const char* stamp, const char* id) {
        NewsHeadline h;
        h.dateTime = stamp;
        h.storyId = id;
        return h;
    };
    // The first and third pairs give the newer headline the smaller story number, so they fail if
    // the number is compared before the stamp. In the second the stamps are equal and 10 must beat
    // 9, which a text comparison would get wrong.
    const struct {
        NewsHeadline newer, older;
    } cases[] = {
        {at("20240105 103001", "1"), at("20240105 103000", "2")},
        {at("20240105 103000", "10"), at("20240105 103000", "9")},
        {at("20240106 090000", "3"), at("20240105 160000", "4")},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.newer.isNewerThan(c.older)) << c.newer.dateTime << ' ' << c.newer.storyId;
        EXPECT_FALSE(c.older.isNewerThan(c.newer));
    }
    // The order is strict: a headline is not newer than one with the same stamp and number.
    EXPECT_FALSE(at("20240105 103000", "5").isNewerThan(at("20240105 103000", "5")));
}

TEST(NewsFeed, ALineTooLongDropsTheLevel1LinkAndSaysSo)
{
    // News taken on, then a line of 100 KB with no end.
    halvtest::FloodPeer peer({.greeting = "S,CURRENT PROTOCOL,5.2\n" + std::string(100 * 1024, 'N')});
    const quint16 none = halvtest::freePort();
    // The flooding peer takes the first port, level 1. The ports are written before the feed
    // starts, since that is how it is led to this peer.
    halvtest::writeFeedPorts(peer.port(), none, none, none);
    NewsFeed feed;
    QList<bool> states;
    // Connected before start() so that the first change of state is not missed.
    QObject::connect(&feed, &NewsFeed::level1StateChanged, [&](bool up) { states << up; });
    feed.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= 2; }, kWaitMs));
    // Up, then down. Only the first two changes are compared, as more may have arrived by the time
    // the wait ends.
    EXPECT_EQ(states.mid(0, 2), (QList<bool>{true, false}));
    EXPECT_FALSE(feed.level1Connected());
}

// A feed that takes the lookup link and reads nothing: requests past what
// the kernel holds wait, and at the send stall time the link is dropped as a
// lost one, as every feed link is.
TEST(NewsFeed, ALookupLinkTheFeedStopsReadingIsDropped)
{
    halvtest::FloodPeer peer({.reads = false});
    const quint16 none = halvtest::freePort();
    halvtest::writeFeedPorts(none, none, peer.port(), none);
    NewsFeed feed;
    // Shortened so the stall falls well within the test's own wait.
    feed.setSendStallAfter(std::chrono::milliseconds(500));
    feed.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed.lookupConnected(); }, kWaitMs));
    // Every request must be accepted although the peer reads nothing: what can't be sent yet is
    // held back, and the drop comes from the stall time, not from a refused request.
    for (int i = 0; i < 200000; ++i)
        ASSERT_TRUE(feed.requestHeadlines(QStringLiteral("S%1").arg(i)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !feed.lookupConnected(); }, kWaitMs))
        << "the link stayed up with a feed that reads nothing";
}

TEST(NewsWindow, ShowsASymbolsHeadlinesAndStoriesFromNyrolink)
{
    // With a manual clock and a news interval of 1, each simulated second yields one headline,
    // which makes the counts of 30 and 90 below exact.
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "1"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();

    // Thirty simulated seconds: thirty headlines, as a level-1 client sees them.
    Client stepper;
    ASSERT_TRUE(stepper.connectTo(feed.level1));
    // News is switched on before the clock moves; the other way round, the stepped headlines would
    // pass this client by.
    stepper.send("S,NEWSON\r\nX,STEP,30\r\n");
    QStringList lines = stepper.readUntil(QStringLiteral("X,STEPPED"));
    std::vector<NewsHeadline> all;
    for (const QString& l : lines)
        if (auto h = NewsHeadline::parse(l.toStdString()))
            all.push_back(*h);
    ASSERT_EQ(all.size(), 30u);
    // Captures the list by reference, so the same call counts the later headlines too once they
    // are appended.
    auto countNaming = [&](const std::string& s) {
        return int(std::count_if(all.begin(), all.end(), [&](const NewsHeadline& h) { return h.names(s); }));
    };
    // The symbol with the most headlines, so that "newest" means something.
    std::string symbol = all.front().symbols.front();
    for (const NewsHeadline& h : all)
        if (countNaming(h.symbols.front()) > countNaming(symbol))
            symbol = h.symbols.front();
    auto naming = [&] { return countNaming(symbol); };
    // Headlines are appended as they arrive, so the search runs from the back. The iterator points
    // into the vector and must not be used once more headlines have been appended.
    const auto newest = std::find_if(all.rbegin(), all.rend(), [&](const NewsHeadline& h) { return h.names(symbol); });

    // The stories on the lookup port.
    Client lookup;
    ASSERT_TRUE(lookup.connectTo(feed.lookup));
    lookup.send(QByteArray("NST,") + QByteArray::fromStdString(all.front().storyId) + "\r\n");
    QStringList story = lookup.readUntil(QStringLiteral("!ENDMSG!"));
    // At least the headline, one line of story and the end marker.
    ASSERT_GE(story.size(), 3);
    EXPECT_EQ(story.first().toStdString(), all.front().text);
    EXPECT_EQ(story.last(), QStringLiteral("!ENDMSG!,"));
    // Story 0, a number beyond the thirty stories so far, a malformed number and a request with a
    // field too many all get the same two-line answer. Reading up to the end marker leaves nothing
    // over for the next request.
    for (const char* bad : {"NST,0\r\n", "NST,999\r\n", "NST,1x\r\n", "NHL,A,B\r\n"}) {
        lookup.send(bad);
        EXPECT_EQ(lookup.readUntil(QStringLiteral("!ENDMSG!")),
                  (QStringList{"E,!NO_DATA!,", "!ENDMSG!,"})) << bad;
    }

    NewsOptions options;
    // Given in lower case on purpose: the window has to turn it into the feed's upper-case form,
    // as the check on symbol() shows.
    options.symbol = QString::fromStdString(symbol).toLower();
    options.name = QStringLiteral("Test");
    NewsWindow window(options);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Test ~ Nyro - News"));
    EXPECT_EQ(window.symbol().toStdString(), symbol);
    auto* list = window.findChild<QListWidget*>(QStringLiteral("headlines"));
    auto* text = window.findChild<QPlainTextEdit*>(QStringLiteral("story"));
    ASSERT_TRUE(list && text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == naming(); }, kWaitMs)) << list->count();
    // With a single headline, the checks on order would prove nothing.
    EXPECT_GE(naming(), 2);
    // The newest on top, its story shown.
    EXPECT_TRUE(list->item(0)->text().endsWith(QString::fromStdString(newest->text)));
    EXPECT_EQ(list->currentRow(), 0);
    // The story comes by a request of its own, after the list is filled, so it is waited for
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text->toPlainText().isEmpty(); }, kWaitMs));
    EXPECT_TRUE(text->toPlainText().startsWith(QString::fromStdString(newest->text)));

    // Live headlines for the symbol join the list; others do not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.feed().level1Connected(); }, kWaitMs));
    stepper.send("X,STEP,60\r\n");
    lines = stepper.readUntil(QStringLiteral("X,STEPPED"));
    for (const QString& l : lines)
        if (auto h = NewsHeadline::parse(l.toStdString()))
            all.push_back(*h);
    ASSERT_EQ(all.size(), 90u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == naming(); }, kWaitMs))
        << list->count() << " of " << naming();
    window.grab().save(halvtest::outputDir() + QStringLiteral("/news-window.png"));
    // Newest first all the way down, history and live ones together.
    for (int row = 1; row < list->count(); ++row)
        EXPECT_GE(list->item(row - 1)->text().left(8), list->item(row)->text().left(8)) << "row " << row;

    // An unsafe symbol changes nothing; another symbol lists its own.
    EXPECT_FALSE(window.setSymbol(QStringLiteral("IBM\r\nS,NEWSOFF")));
    // The refused text held a line break, which would have put a second command, S,NEWSOFF, on the
    // feed link. The old symbol must still stand.
    EXPECT_EQ(window.symbol().toStdString(), symbol);
    const auto otherHeadline =
        std::find_if(all.begin(), all.end(), [&](const NewsHeadline& h) { return h.symbols.front() != symbol; });
    ASSERT_NE(otherHeadline, all.end());
    const std::string other = otherHeadline->symbols.front();
    ASSERT_TRUE(window.setSymbol(QString::fromStdString(other)));
    // Both batches count here, since headlines that came while the first symbol was showing must
    // be found for this one too. The check for more than zero keeps an empty list from passing.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return list->count() > 0 && list->count() == int(std::count_if(all.begin(), all.end(), [&](const NewsHeadline& h) {
                   return h.names(other);
               }));
    }, kWaitMs));
}

TEST(NewsProgram, HonoursItsCommandLineCaptionAndTheLaunchersMessages)
{
    ASSERT_TRUE(WindowBus::instance().isConnected());
    const QString trace = halvtest::tempRoot() + QStringLiteral("/trace.txt");
    // Reads the whole file anew on each call. Until the program has created it, the result is an
    // empty list, so the helper can be polled.
    auto traced = [&] {
        QFile file(trace);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    };
    // The process number keeps this caption apart from that of another test run on the same window
    // bus.
    const QString name = QStringLiteral("OptionChain %1").arg(QCoreApplication::applicationPid());
    const QString caption = name + QStringLiteral(" ~ Nyro - News");

    QProcess news;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALV_NEWS_TRACE"), trace);
    news.setProcessEnvironment(env);
    news.start(halvtest::binPath(QStringLiteral("news")), {"-s", "ibm", "-n", name});
    ASSERT_TRUE(news.waitForStarted(kWaitMs));
    Hwnd window = kNoWindow;
    // The assignment inside the condition keeps the handle that ended the wait, for use in the
    // messages below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = WindowBus::instance().findWindow(caption)) != kNoWindow; },
                                kWaitMs)) << news.readAllStandardError().constData();
    // Finding the caption isn't enough; the window must belong to the process started here.
    EXPECT_EQ(processOfWindow(window), std::uint32_t(news.processId()));
    EXPECT_TRUE(traced().contains(QStringLiteral("symbol IBM")));

    // Registering the same string gives the same message number in both processes, which is how
    // the program recognises the message.
    const MsgId change = registerWindowMessage(QStringLiteral("NEWS_LAUNCHER_CHANGE_SYMBOL_MESSAGE"));
    const MsgId close = registerWindowMessage(QStringLiteral("NEWS_LAUNCHER_CLOSE_NEWSAPP_MESSAGE"));
    // The symbol travels through the registry and the message only says to read it, so the value
    // is written before anything is posted.
    RegistryStore::writeValue(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\News"),
                              RegValue::fromString(QStringLiteral("SharedMemory"), QStringLiteral("dell")));
    // wParam other than 1 is not a hand-off; the value is read only with 1.
    ASSERT_TRUE(postMessage(window, change, 0, 5));
    // Posts are handled in order, so once DELL shows in the trace the earlier one with wParam 0
    // has been dealt with as well. Two symbol lines, IBM and DELL, then show that it was ignored.
    ASSERT_TRUE(postMessage(window, change, 1, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return traced().contains(QStringLiteral("symbol DELL")); }, kWaitMs))
        << traced().join('\n').toStdString();
    EXPECT_EQ(traced().filter(QStringLiteral("symbol ")).size(), 2);

    // A hand-off that is no symbol is refused.
    RegistryStore::writeValue(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\News"),
                              RegValue::fromString(QStringLiteral("SharedMemory"), QStringLiteral("A,B\r\nS,NEWSOFF")));
    ASSERT_TRUE(postMessage(window, change, 1, 17));
    EXPECT_EQ(sendMessage(window, WM_NULL, 0, 0), 0); // a round trip: the post was handled before it
    EXPECT_EQ(traced().filter(QStringLiteral("symbol ")).size(), 2);

    // Sent, not posted: the call returns after the window has handled it, so the window can be
    // checked for right away.
    sendMessage(window, close, 0, 0);
    EXPECT_FALSE(WindowBus::instance().isWindow(window));
    ASSERT_TRUE(news.waitForFinished(kWaitMs));
    EXPECT_EQ(news.exitCode(), 0);
    EXPECT_TRUE(traced().contains(QStringLiteral("close")));
}

// A session's end, a closed terminal or Ctrl+C closes the news window as
// the launcher's close message does, and the program ends with status 0.
TEST(NewsProgram, EachEndSignalClosesItsWindowAndEndsIt)
{
    const QString trace = halvtest::tempRoot() + QStringLiteral("/signal-trace.txt");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALV_NEWS_TRACE"), trace);
    // Counts the close lines and does not just look for one, so closing twice would show. A
    // missing file counts as none.
    const auto closes = [&] {
        QFile file(trace);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count("close\n") : 0;
    };
    for (const halvtest::EndSignalCase& c : halvtest::endSignalCases()) {
        SCOPED_TRACE(c.name);
        // Removed each round, so the single close line expected at the end belongs to this signal.
        QFile::remove(trace);
        const QString caption = QStringLiteral("Signalled %1 ~ Nyro - News").arg(QLatin1String(c.name));
        QProcess news;
        news.setProcessEnvironment(env);
        // Prepares the process for this case, so it has to come before start().
        halvtest::startsAsIn(news, c);
        // The part of the caption before " ~ " becomes the name option, which keeps the window
        // searched for and the name passed in step.
        news.start(halvtest::binPath(QStringLiteral("news")), {"-s", "ibm", "-n", caption.section(" ~ ", 0, 0)});
        ASSERT_TRUE(news.waitForStarted(kWaitMs));
        Hwnd window = kNoWindow;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (window = WindowBus::instance().findWindow(caption)) != kNoWindow; },
                                    kWaitMs)) << news.readAllStandardError().constData();
        // Sent only when the window is on the bus, so that there is a window for the signal to
        // close.
        halvtest::sendAsIn(news.processId(), c);
        ASSERT_TRUE(QTest::qWaitFor([&] { return news.state() == QProcess::NotRunning; }, kWaitMs))
            << "the news program runs on";
        // A process killed by a signal it didn't handle is reported as a crash, so a normal exit
        // shows that the program ended by itself.
        EXPECT_EQ(news.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(news.exitCode(), 0);
        const QString said = QString::fromLocal8Bit(news.readAllStandardOutput());
        EXPECT_TRUE(said.contains(halvtest::endLine(QStringLiteral("news"), c))) << said.toStdString();
        // One report for one signal: a second line would mean it was handled twice.
        EXPECT_EQ(said.count(QStringLiteral(" received: ")), 1) << said.toStdString();
        EXPECT_EQ(closes(), 1);
        EXPECT_FALSE(WindowBus::instance().isWindow(window));
    }
}
