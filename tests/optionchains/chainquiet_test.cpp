// Option chains windows, each reading its level-1 link on a timer of its
// own, against stand-in feeds that tell no time at all: on one that answers
// every question at once they are asked again and again and never shown
// stale; on one that answers nothing they are shown stale within the bound,
// their values greyed, and their links kept.
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/optchainsmaindlg.h"

#include "common/feedlinkstate.h"
#include "feedwire/feedports.h"
#include "feedwire/feedsilence.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"
#include "support/pacedfeed.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace halv;
using namespace halv::optionchains;
using namespace std::chrono_literals;

namespace {

// The silences of the suite, scaled down: a question after 1 s, stale 2 s
// after the last bytes, the seconds told again every 0.5 s.
const FeedSilence::Times kQuick{1000ms, 2000ms, 500ms};
constexpr int kWindows = 6;
// Questions each answered window must have asked before the watch ends.
constexpr int kQuestionsEach = 8;

void setPort(FeedPort port, quint16 number)
{
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey,
                               QString::fromLatin1(FeedPorts::entry(port).valueName), QString::number(number));
}

// One window, and what its level-1 link state did from the watch's start.
struct Watched {
    std::unique_ptr<COptChainsMainDlg> chain;
    QElapsedTimer since;  // from its quick silences on
    qint64 staleAt = -1;  // when it was first shown unanswered
    int staleTimes = 0;

    bool Live() const { return chain->Level1Link().state() == FeedLinkState::State::Live; }
    // Short silences, a request so the window's own timer reads the link,
    // and every change of the link's state noted.
    void Watch()
    {
        chain->Level1Socket().SetQuietTimes(kQuick);
        since.start();
        QObject::connect(&chain->Level1Link(), &FeedLinkState::changed, chain.get(), [this](FeedLinkState::State state) {
            if (state != FeedLinkState::State::Unanswered)
                return;
            ++staleTimes;
            if (staleAt < 0)
                staleAt = since.elapsed();
        });
        chain->SymbolBox()->setEditText(QStringLiteral("IBM"));
        chain->GetData();
    }
};

std::vector<std::unique_ptr<Watched>> openWindows(unsigned short level1Port)
{
    setPort(FeedPort::Level1, level1Port);
    std::vector<std::unique_ptr<Watched>> windows;
    for (int i = 0; i < kWindows; ++i) {
        auto window = std::make_unique<Watched>();
        window->chain = std::make_unique<COptChainsMainDlg>();
        window->chain->resize(700, 400);
        window->chain->show();
        windows.push_back(std::move(window));
    }
    return windows;
}

} // namespace

TEST(ChainQuietFeed, AnsweredWindowsAreNeverStaleAndUnansweredOnesAreShownStaleWithinTheBound)
{
    // The lookup link goes to a peer that stays silent: the requests wait,
    // the level-1 links are what is watched.
    QTcpServer lookup;
    ASSERT_TRUE(lookup.listen(QHostAddress::LocalHost, 0));
    setPort(FeedPort::Lookup, lookup.serverPort());
    halvtest::PacedFeed answering({halvtest::PacedFeed::Kind::Level1, {}, false, true});
    halvtest::PacedFeed silent({halvtest::PacedFeed::Kind::Level1, {}, false, false});

    std::vector<std::unique_ptr<Watched>> answered = openWindows(answering.port());
    std::vector<std::unique_ptr<Watched>> unanswered = openWindows(silent.port());
    auto all = [&](const auto& windows, auto test) {
        for (const auto& window : windows)
            if (!test(*window))
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return all(answered, [](const Watched& w) { return w.Live(); })
                && all(unanswered, [](const Watched& w) { return w.Live(); });
        },
        halvtest::kWaitLimitMs));
    for (auto* windows : {&answered, &unanswered})
        for (const auto& window : *windows)
            window->Watch();

    // Until every answered window has asked again and again, and every
    // unanswered one has been shown stale.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return all(answered, [](const Watched& w) { return w.chain->Level1Socket().QuestionsSent() >= kQuestionsEach; })
                && answering.questions() >= kWindows * kQuestionsEach
                && all(unanswered, [](const Watched& w) { return w.staleAt >= 0; });
        },
        halvtest::kWaitLimitMs));

    EXPECT_EQ(answering.timeLines(), 0);
    for (const auto& window : answered) {
        COptChainsMainDlg& chain = *window->chain;
        EXPECT_EQ(window->staleTimes, 0) << "first shown stale " << window->staleAt << " ms into the watch";
        EXPECT_TRUE(window->Live());
        EXPECT_FALSE(chain.Level1Socket().IsUnanswered());
        EXPECT_FALSE(FeedLinkState::IsMarkedStale(chain.CallsGrid()));
        EXPECT_FALSE(chain.StatusPart(1)->text().contains(QStringLiteral("has not answered")));
    }

    // The bound scales with the silences as the suite's 45 s with its 30 s.
    const qint64 bound = kQuick.unansweredAfter.count() * 3 / 2;
    EXPECT_GE(silent.questions(), kWindows);
    for (const auto& window : unanswered) {
        COptChainsMainDlg& chain = *window->chain;
        EXPECT_GE(window->staleAt, kQuick.unansweredAfter.count() - 100);
        EXPECT_LE(window->staleAt, bound);
        EXPECT_TRUE(chain.Level1Socket().IsUnanswered());
        EXPECT_TRUE(chain.Level1Socket().IsLinked()) << "silence never ends the link";
        EXPECT_TRUE(FeedLinkState::IsMarkedStale(chain.CallsGrid()));
        EXPECT_TRUE(chain.StatusPart(1)->text().contains(QStringLiteral("has not answered")))
            << chain.StatusPart(1)->text().toStdString();
    }
    EXPECT_EQ(answering.ended(), 0);
    EXPECT_EQ(silent.ended(), 0);
}
