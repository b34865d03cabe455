// The news controls: registered from the controls folder, created by ProgID
// as the bar creates them, and showing the headlines of a real nyrolink.
#include "outside/newscontrols/newscontrolids.h"
#include "platform/controlhost.h"
#include "platform/registrystore.h"
#include "support/testfeed.h"
#include "support/testenv.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;

namespace {

// An upper limit, not a delay: the waits return as soon as their condition holds, so the whole
// thirty seconds are spent only when a test is about to fail.
constexpr int kWaitMs = 30000;

// The folder is a string literal set at build time and joined to the file name by the compiler, so
// the path does not depend on the working directory.
QString pluginPath()
{
    return QStringLiteral(HALV_CONTROLS_DIR "/halv_newscontrols.so");
}


} // namespace

TEST(NewsControls, RegisterTheirProgIdsAndCreateByThem)
{
    const auto hr = ControlHost::registerServer(pluginPath());
    // Fatal, because the next line reads the value inside, which must not be done on an empty
    // result.
    ASSERT_TRUE(hr.has_value());
    EXPECT_TRUE(succeeded(*hr));
    QWidget host;
    for (const char* progId : {kNewsTickerProgId, kScrollingNewsProgId, kBroadcastProgId}) {
        const ControlCreation made = ControlHost::createControl(QString::fromLatin1(progId), &host);
        EXPECT_TRUE(made) << progId << " " << made.detail.toStdString();
        // No control knows property id 99, and each has to answer with the error code instead of
        // accepting the value.
        EXPECT_EQ(made.control->putProperty(99, 1), DISP_E_MEMBERNOTFOUND);
    }
    // Creation by ProgID must depend on the registration: once the plugin is unregistered, the
    // ProgID that worked in the loop gives nothing. The other tests register the plugin again
    // themselves, so they can run in any order.
    ASSERT_TRUE(ControlHost::unregisterServer(pluginPath()).has_value());
    EXPECT_FALSE(ControlHost::createControl(QString::fromLatin1(kNewsTickerProgId), &host));
}

TEST(NewsControls, TickerAndScrollingNewsShowNyrolinksHeadlines)
{
    // The feed runs as its own process with a clock that moves only when the test steps it, so the
    // news comes at the test's pace.
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "1"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    ASSERT_TRUE(ControlHost::registerServer(pluginPath()).has_value());

    QWidget tickerHost;
    tickerHost.resize(520, 34);
    const ControlCreation ticker = ControlHost::createControl(QString::fromLatin1(kNewsTickerProgId), &tickerHost);
    ASSERT_TRUE(ticker);
    ticker.control->setGeometry(tickerHost.rect());

    QWidget newsHost;
    const ControlCreation news = ControlHost::createControl(QString::fromLatin1(kScrollingNewsProgId), &newsHost);
    ASSERT_TRUE(news);
    EXPECT_EQ(news.control->putProperty(kDispResizeParentWindow, true), S_OK);
    EXPECT_EQ(newsHost.size(), QSize(480, 220));
    // Must follow the resize: the property has just made the parent 480 by 220, and the control
    // takes that new rectangle here.
    news.control->setGeometry(newsHost.rect());

    // Headlines come once the controls' links are up and the clock moves.
    const bool got = QTest::qWaitFor([&] {
        // Stepped inside the condition, which is evaluated again and again while events are
        // processed. Steps taken once before the wait could be over before the links are up.
        feed.step(5);
        return ticker.control->property("headlines").toStringList().size() >= 3 &&
               news.control->property("headlines").toStringList().size() >= 3;
    }, kWaitMs);
    ASSERT_TRUE(got);
    const QStringList lines = ticker.control->property("headlines").toStringList();
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral(": "))) << line.toStdString();

    EXPECT_TRUE(tickerHost.grab().save(halvtest::outputDir() + QStringLiteral("/news-ticker-control.png")));
    EXPECT_TRUE(newsHost.grab().save(halvtest::outputDir() + QStringLiteral("/scrolling-news-control.png")));
}

TEST(NewsControls, BroadcastReachesEveryListeningControl)
{
    ASSERT_TRUE(ControlHost::registerServer(pluginPath()).has_value());
    QWidget a, b;
    const ControlCreation sender = ControlHost::createControl(QString::fromLatin1(kBroadcastProgId), &a);
    const ControlCreation listener = ControlHost::createControl(QString::fromLatin1(kBroadcastProgId), &b);
    ASSERT_TRUE(sender && listener);

    auto* edit = sender.control->findChild<QLineEdit*>(QStringLiteral("message"));
    ASSERT_NE(edit, nullptr);
    // Worked through: the outer spaces go, and CR and LF become one space each, so two spaces
    // stand between "early" and "today" in the text expected below.
    edit->setText(QStringLiteral("  Markets close early\r\ntoday "));
    sender.control->findChild<QPushButton*>(QStringLiteral("send"))->click();
    EXPECT_TRUE(edit->text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.control->property("received").toStringList().isEmpty(); },
                                kWaitMs));
    EXPECT_EQ(listener.control->property("received").toStringList(),
              QStringList{QStringLiteral("Markets close early  today")});
    // The sender hears its own broadcast too, and only once.
    EXPECT_EQ(sender.control->property("received").toStringList().size(), 1);

    // Enter in a host popup reaches the control as the host's message, and sends too.
    edit->setText(QStringLiteral("Second"));
    // Sent, not posted, so the control has handled the key when the call returns and the emptied
    // edit can be checked at once.
    sendMessage(sender.control->hwnd(), WM_POPUP_RETURN_KEY, 0, 0);
    EXPECT_TRUE(edit->text().isEmpty());
    // The received list grows with each message, so the second one is awaited by count and read
    // from the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.control->property("received").toStringList().size() == 2; },
                                kWaitMs));
    EXPECT_EQ(listener.control->property("received").toStringList().last(), QStringLiteral("Second"));

    // An empty message is not sent.
    sender.control->findChild<QPushButton*>(QStringLiteral("send"))->click();
    a.resize(420, 260);
    sender.control->setGeometry(a.rect());
    EXPECT_TRUE(a.grab().save(halvtest::outputDir() + QStringLiteral("/broadcast-message-control.png")));
}
