// The depth window on the process's own stores while one of its two links
// does not answer: said and greyed, the book and the links kept, and live
// again at the link's next line with no reopen.
#include "common/feedlinkstate.h"
#include "controls/depth/engine/depthstores.h"
#include "controls/depth/window/l2ctrl.h"
#include "controls/depth/window/l2frame.h"
#include "platform/registrystore.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QApplication>
#include <QImage>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace halv;
using namespace halv::depth;

namespace {

// Drives the depth control against a feed started in the fixture and sets one store link
// unanswered by hand, the parameter choosing level 1 or level 2. Both cases then take one path:
// wait for rows, mark the link, check the status text, the kept rows and the grey drawing, set the
// link live and check that the message and the grey are gone and the rows move again. The helpers
// look widgets up by object name under the host, so they work only once the control has been built
// there.
struct StaleCase {
    const char* name;
    bool level2;
};

class DepthStale : public ::testing::TestWithParam<StaleCase> {
protected:
    void SetUp() override { ASSERT_TRUE(feed.start()) << feed.why().toStdString(); }
    QTableView* List(const char* view) const
    {
        QWidget* v = host->findChild<QWidget*>(QString::fromLatin1(view));
        return v ? v->findChild<QTableView*>() : nullptr;
    }
    // A hidden bar reads as empty, like a visible one without a message; the test takes either as
    // a live link.
    QString Status() const
    {
        const auto* bar = host->findChild<QStatusBar*>(QStringLiteral("linkStatus"));
        return bar && bar->isVisible() ? bar->currentMessage() : QString();
    }
    static QString Rows(QTableView* list)
    {
        QString text;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            for (int column = 0; column < list->model()->columnCount(); ++column)
                text += list->model()->index(row, column).data().toString() + u'|';
        return text;
    }

    // Declared before host, so that members, destroyed in reverse order, take the widgets down
    // while the feed still exists, also when an ASSERT leaves the body early.
    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process};
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
};

TEST_P(DepthStale, AFeedThatDoesNotAnswerIsSaidGreyedAndLiveAgainOnTheSameLinks)
{
    host->resize(640, 480);
    auto* ctrl = new CL2Ctrl(host.get(), &CDepthStores::Live());
    ctrl->setGeometry(host->rect());
    host->show();
    ctrl->putProperty(kDispStockSymbol, QStringLiteral("IBM"));
    QTableView* bid = List("BidView");
    ASSERT_NE(bid, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bid->model()->rowCount() > 0; }, halvtest::kWaitLimitMs));
    EXPECT_TRUE(Status().isEmpty()) << Status().toStdString();
    // Two levels of tolerance below the stale colour: greyed drawing has nothing darker than this
    // in the measured area, while live text does.
    const int stale = FeedLinkState::StaleColor().red() - 2;
    QWidget* frame = ctrl->Frame();
    const QRect values = halvtest::areaIn(frame, bid->viewport());

    // Where the store's socket reports a question left unanswered.
    FeedLinkState* link = GetParam().level2 ? CDepthStores::Live().Level2Link() : CDepthStores::Live().Level1Link();
    ASSERT_NE(link, nullptr);
    link->SetUnanswered(36);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == link->StatusText(); }, halvtest::kWaitLimitMs))
        << Status().toStdString();
    EXPECT_TRUE(Status().contains(QStringLiteral("has not answered for 36 s"))) << Status().toStdString();
    EXPECT_GT(bid->model()->rowCount(), 0); // the book is kept
    const QImage shot = frame->grab().toImage(); // with its status bar
    if (GetParam().level2)
        ASSERT_TRUE(shot.save(halvtest::outputDir() + QStringLiteral("/depth-unanswered.png")));
    EXPECT_GE(halvtest::darkestGrey(shot, values), stale);

    link->SetLive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status().isEmpty(); }, halvtest::kWaitLimitMs)) << Status().toStdString();
    EXPECT_LT(halvtest::darkestGrey(frame->grab().toImage(), values), stale);
    // The book moves again on the same watch.
    const QString before = Rows(bid);
    // The feed is stepped only while the rows still equal the earlier text, so polling ends at the
    // first visible change.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (Rows(bid) == before)
                feed.step(5);
            return Rows(bid) != before;
        },
        halvtest::kWaitLimitMs));
    // Tears the widgets down first and then lets pending events run while the feed is still there.
    host.reset();
    QApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Links, DepthStale, ::testing::Values(StaleCase{"level1", false}, StaleCase{"level2", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
