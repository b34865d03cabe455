// The watch list while a feed link of its own does not answer: the quotes'
// level-1 link or the headline link. The list says so, greys what that link
// fills, stays open, and is live again at the link's next line.
#include "common/feedlinkstate.h"
#include "datalayer/l1datastore.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/core/scrollingnewssocket.h"
#include "quoteboard/quoteboardfixture.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

using namespace halv;
using namespace halvtest::quoteboard;

namespace {

class QuoteboardStale : public Quoteboard {
protected:
    QuoteboardStale() : Quoteboard({"--manual-clock", "--news-interval", "0"}) {}
};

struct StaleCase {
    const char* name;
    bool quotes; // the quotes' link, else the headline link
};

class QuoteboardStaleLink : public QuoteboardStale, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(QuoteboardStaleLink, IsSaidAndGreyedWithTheListKeptAndLiveAgainAtItsNextLine)
{
    const QString path = WriteList(
        QStringLiteral("Quiet"), QStringLiteral("RowNumbers:300;Symbol:700;Last:800;News:600;Latest Headline:2600;"),
        QStringLiteral("IBM:1,;MSFT:2,;"), QString(), QStringLiteral("30;30;900;300;FALSE;FALSE"));
    CQuoteboardApp& app = Start({path});
    CMainFrame& frame = *app.Frame();
    CQuoteboardDoc& d = *app.Document();
    const int headline = Column(d, "Latest Headline"), last = Column(d, "Last");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frame.NewsSocket().LinkState().state() == FeedLinkState::State::Live; }, kLimitMs));
    ASSERT_TRUE(feed.news("IBM", "Before the silence"));
    ASSERT_TRUE(StepUntil([&] {
        return Cell(app, 1, headline) == QStringLiteral("Before the silence") && !Cell(app, 2, last).isEmpty();
    }));
    EXPECT_EQ(frame.StatusText(0), QStringLiteral("Ready"));

    // The owner's report of a question left unanswered: the socket's own
    // (the headline link's is read-only to its windows).
    FeedLinkState& link = GetParam().quotes
                              ? CL1DataStore::Instance().LinkState()
                              : const_cast<FeedLinkState&>(frame.NewsSocket().LinkState());
    CQuoteboardGrid& grid = frame.View().Grid();
    const QPoint origin = grid.viewport()->mapTo(&frame, QPoint(0, 0));
    const auto cellArea = [&](int row, int column) {
        return grid.GetCellRect(row, column).translated(origin).adjusted(2, 2, -2, -2);
    };
    const int stale = FeedLinkState::StaleColor().red() - 2;
    const int greyed = GetParam().quotes ? last : headline;
    const int row = GetParam().quotes ? 2 : 1;

    link.SetUnanswered(31);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.StatusText(0) == link.StatusText(); }, kLimitMs))
        << frame.StatusText(0).toStdString();
    EXPECT_TRUE(frame.StatusText(0).contains(QStringLiteral("has not answered for 31 s")))
        << frame.StatusText(0).toStdString();
    link.SetUnanswered(32); // the seconds go on in the window
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.StatusText(0).contains(QStringLiteral("for 32 s")); }, kLimitMs));
    EXPECT_FALSE(frame.IsClosing());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(FeedLinkState::IsMarkedStale(&grid), GetParam().quotes);
    QCoreApplication::processEvents();
    const QImage shot = frame.grab().toImage();
    ASSERT_TRUE(shot.save(halvtest::outputDir() + QStringLiteral("/quoteboard-unanswered-%1.png")
                                                      .arg(QString::fromLatin1(GetParam().name))));
    EXPECT_GE(halvtest::darkestGrey(shot, cellArea(row, greyed)), stale);

    // The link's next line: live again in the same window, values moving.
    link.SetLive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.StatusText(0) == QStringLiteral("Ready"); }, kLimitMs))
        << frame.StatusText(0).toStdString();
    EXPECT_FALSE(FeedLinkState::IsMarkedStale(&grid));
    QCoreApplication::processEvents();
    const QImage back = frame.grab().toImage();
    if (!GetParam().quotes)
        ASSERT_TRUE(back.save(halvtest::outputDir() + QStringLiteral("/quoteboard-answered-again.png")));
    EXPECT_LT(halvtest::darkestGrey(back, cellArea(row, greyed)), stale);
    const QString before = Cell(app, 2, last);
    EXPECT_TRUE(StepUntil([&] { return Cell(app, 2, last) != before; }, 2 * kLimitMs));
    ASSERT_TRUE(feed.news("IBM", "After the silence"));
    EXPECT_TRUE(StepUntil([&] { return Cell(app, 1, headline) == QStringLiteral("After the silence"); }));
    EXPECT_FALSE(frame.IsClosing());
}

INSTANTIATE_TEST_SUITE_P(Links, QuoteboardStaleLink,
                         ::testing::Values(StaleCase{"quotes", true}, StaleCase{"headlines", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
