// The one lost-link state every feed window shows.
#include "common/feedlinkstate.h"
#include "support/testenv.h"

#include <QLabel>
#include <QSignalSpy>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using State = FeedLinkState::State;

namespace {

struct Step {
    const char* name;
    // Member function pointers, called in this order on one fresh link.
    std::vector<void (FeedLinkState::*)()> reports;
    State state;
    bool down;
};

class FeedLinkStateSteps : public ::testing::TestWithParam<Step> {};

TEST_P(FeedLinkStateSteps, EndsInItsStateAndText)
{
    FeedLinkState link;
    for (auto report : GetParam().reports)
        (link.*report)();
    EXPECT_EQ(link.state(), GetParam().state);
    EXPECT_EQ(link.IsDown(), GetParam().down);
    // The text follows IsDown: a link that is connecting or live has nothing to say, one that is
    // lost or absent must say something.
    EXPECT_EQ(link.StatusText().isEmpty(), !GetParam().down);
}

// SetDown looks at what came before: after SetLive it gives Lost, on a link that was never up it
// gives Absent, and on a lost link it changes nothing. SetConnecting forgets the past, so a link
// that was lost is no longer down.
INSTANTIATE_TEST_SUITE_P(
    Reports, FeedLinkStateSteps,
    ::testing::Values(Step{"Fresh", {}, State::Connecting, false},
                      Step{"Live", {&FeedLinkState::SetLive}, State::Live, false},
                      Step{"DownFromLiveIsLost", {&FeedLinkState::SetLive, &FeedLinkState::SetDown}, State::Lost, true},
                      Step{"NeverUpIsAbsent", {&FeedLinkState::SetDown}, State::Absent, true},
                      Step{"LostStaysLostWhenARetryFails",
                           {&FeedLinkState::SetLive, &FeedLinkState::SetLost, &FeedLinkState::SetDown},
                           State::Lost, true},
                      Step{"ANewLinkStartsAfresh",
                           {&FeedLinkState::SetLive, &FeedLinkState::SetLost, &FeedLinkState::SetConnecting},
                           State::Connecting, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A window with two links says which one is down; the feed link's own
// words stay as they were.
TEST(FeedLinkState, ANamedLinkSaysWhichLinkIsDown)
{
    FeedLinkState headlines;
    headlines.SetLinkName(QStringLiteral("headline link"));
    headlines.SetDown();
    // The name is used as given inside the sentence, while the lost text below starts with it and
    // so gets a capital letter.
    EXPECT_EQ(headlines.StatusText(), "No headline link: close and reopen this window once the feed runs");
    headlines.SetLive();
    EXPECT_TRUE(headlines.StatusText().isEmpty());
    headlines.SetLost();
    EXPECT_EQ(headlines.StatusText(), "Headline link lost: close and reopen this window");
    // These texts belong to the class, not to one link, so the name set above does not reach them.
    EXPECT_EQ(FeedLinkState::LostText(), "Feed link lost: close and reopen this window");
    EXPECT_EQ(FeedLinkState::AbsentText(), "No feed link: close and reopen this window once the feed runs");
    FeedLinkState chains;
    // Replaces only the advice after the colon; the part that says what happened stays.
    chains.SetComesBackBy(QStringLiteral("the next Get Data connects again"));
    chains.SetLost();
    EXPECT_EQ(chains.StatusText(), "Feed link lost: the next Get Data connects again");
}

// The brief form says the same in fewer words; other states keep their own.
TEST(FeedLinkState, TheBriefTextOfAFeedThatDoesNotAnswer)
{
    FeedLinkState link;
    link.SetLive();
    EXPECT_TRUE(link.BriefText().isEmpty());
    link.SetUnanswered(31);
    EXPECT_EQ(link.BriefText(), "No answer from the feed for 31 s: values stale");
    EXPECT_EQ(link.StatusText(), "Feed link: the feed has not answered for 31 s; values shown are stale");
    link.SetLive();
    link.SetLost();
    // Only the unanswered state has a shorter form; for a lost link the brief text is the full
    // one.
    EXPECT_EQ(link.BriefText(), FeedLinkState::LostText());
}

// A link that stopped answering and then went down was up: it is lost, not
// a feed that never ran.
TEST(FeedLinkState, AnUnansweredLinkThatGoesDownIsLost)
{
    FeedLinkState link;
    link.SetLive();
    link.SetUnanswered(12);
    link.SetDown();
    EXPECT_EQ(link.state(), State::Lost);
    EXPECT_EQ(link.StatusText(), FeedLinkState::LostText());
}

TEST(FeedLinkState, TellsEachChangeOnceAndReachesAWindowFromAnotherThread)
{
    FeedLinkState link;
    QLabel status;
    // The label is the context object, so Qt queues these calls to this thread and the label is
    // never touched from the reporter. The text is read when the call runs. That happens only
    // after the reporter has ended, so both calls find the lost text.
    QObject::connect(&link, &FeedLinkState::changed, &status,
                     [&](State) { status.setText(link.StatusText()); });
    // The spy is called directly in the reporting thread, so its count is complete once that
    // thread has ended, without waiting for events here.
    QSignalSpy spy(&link, &FeedLinkState::changed);
    QThread* reporter = QThread::create([&] {
        link.SetLive();
        link.SetLive();
        link.SetLost();
    });
    reporter->start();
    ASSERT_TRUE(reporter->wait(5000));
    delete reporter;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status.text().isEmpty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(status.text(), "Feed link lost: close and reopen this window");
    // Connecting to Live and Live to Lost are the two changes; the second SetLive changes nothing
    // and sends no signal.
    EXPECT_EQ(spy.count(), 2);
}

TEST(FeedLinkState, StaleValuesAreGreyedAndShownAgainWhenLive)
{
    QLabel values(QStringLiteral("121.50"));
    values.setStyleSheet(QStringLiteral("color: rgb(0, 160, 0)"));
    values.resize(80, 20);
    FeedLinkState::MarkStale(&values, true);
    EXPECT_TRUE(FeedLinkState::IsMarkedStale(&values));
    const QImage grey = values.grab().toImage();
    bool green = false;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            const QColor c = grey.pixelColor(x, y);
            // The label's own colour has green 160 above red, while a grey has equal channels. The
            // margin of 60 lets small tints from drawing the text pass.
            green = green || (c.green() > c.red() + 60);
        }
    EXPECT_FALSE(green); // the up colour is gone with the link
    FeedLinkState::MarkStale(&values, false);
    EXPECT_FALSE(FeedLinkState::IsMarkedStale(&values));
    // The greying is a graphics effect on the widget. It must be taken off again, not just
    // switched off, and the label's own style sheet then shows as before.
    EXPECT_EQ(values.graphicsEffect(), nullptr);
}

} // namespace

// What a link's guard tells of its question: seconds unanswered make a live
// link stale and kept, 0 brings only an unanswered link back; a link that is
// down, or never went unanswered, stays as it is.
TEST(FeedLinkState, AQuietReportMovesOnlyBetweenLiveAndUnanswered)
{
    struct Case {
        const char* name;
        void (FeedLinkState::*before)();
        int seconds;
        State after;
    };
    for (const Case& c : {Case{"LiveUnanswered", &FeedLinkState::SetLive, 35, State::Unanswered},
                          Case{"LiveAnswersStaysLive", &FeedLinkState::SetLive, 0, State::Live},
                          Case{"LostStaysLost", &FeedLinkState::SetLost, 35, State::Lost},
                          Case{"LostIsNotMadeLive", &FeedLinkState::SetLost, 0, State::Lost},
                          Case{"ConnectingIsNotMadeLive", &FeedLinkState::SetConnecting, 0, State::Connecting}}) {
        SCOPED_TRACE(c.name);
        FeedLinkState link;
        (link.*c.before)();
        link.SetQuiet(c.seconds);
        EXPECT_EQ(link.state(), c.after);
    }
    FeedLinkState link;
    link.SetLive();
    // Attached after SetLive, so that first change is not counted.
    QSignalSpy changes(&link, &FeedLinkState::changed);
    link.SetQuiet(35);
    link.SetQuiet(40);
    EXPECT_EQ(link.UnansweredSeconds(), 40);
    // Unanswered is stale but not down: the values are old, yet the link is still there and can
    // come back.
    EXPECT_TRUE(link.IsStale());
    EXPECT_FALSE(link.IsDown());
    link.SetQuiet(0);
    EXPECT_EQ(link.state(), State::Live);
    // Going unanswered at 35 s is one change, the new number 40 is another although the state
    // stays the same, and the answer is the third. A window that shows the seconds is therefore
    // told when they grow.
    EXPECT_EQ(changes.count(), 3);
}
