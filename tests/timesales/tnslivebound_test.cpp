// A time-and-sales window of a live symbol at its store's bound: the store
// keeps taking the newest ticks and showing them, while a view scrolled away
// keeps its rows. The feed's clock is stepped, so its trades come as fast as
// the test asks, and the bound is set low enough for them to pass it.
#include "controls/timesales/engine/tnsdatastore.h"

#include "outside/corewell/corewell.h"
#include "support/testfeed.h"
#include "tnswindowhost.h"

#include <QEvent>
#include <functional>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::timesales;

namespace {

constexpr int kLimitMs = 120000;

// Counts the paints of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST(TNSLiveBound, AFullStoreKeepsTakingAndShowingTheNewestTicks)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--start", "2024-01-05 10:00:00", "--news-interval", "0"});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    Corewell::IsSuiteRunning(0);
    halvtest::TnsWindowHost window;
    ASSERT_TRUE(window.open(QStringLiteral("IBM")));
    CTNSDataStore* store = window.list->Store();
    EXPECT_EQ(store->RowLimit(), CTNSDataStore::kLiveRowLimit) << "the request is for the last 1000 ticks";
    store->SetLiveRowLimit(300);
    const int limit = store->RowLimit();
    EXPECT_EQ(limit, 1000) << "the request's own count holds above a smaller bound";
    const int tickId = window.column("TickID");
    ASSERT_GE(tickId, 0);
    // The feed's clock moves only when stepped: each second trades as its volume is due.
    const auto stepUntil = [&](const std::function<bool()>& done) {
        return QTest::qWaitFor([&] {
            if (done())
                return true;
            feed.step(60);
            return done();
        }, kLimitMs);
    };

    ASSERT_TRUE(stepUntil([&] { return store->GetAppendCount() > uint64_t(limit) + 200; }))
        << "rows taken: " << store->GetAppendCount();
    EXPECT_EQ(store->GetRowCount(), limit);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window.list->StatusText(0) == QStringLiteral("Displaying %1 datapoints.").arg(limit)
               && window.list->Grid()->GetRowCount() == limit + 1;
    }, kLimitMs)) << window.list->StatusText(0).toStdString();

    // At the bound the count stands still; the list still repaints with the newest tick on top.
    PaintCounter counter;
    window.list->Grid()->viewport()->installEventFilter(&counter);
    const QString top = window.list->Grid()->GetItemText(1, tickId);
    const uint64_t taken = store->GetAppendCount();
    EXPECT_TRUE(stepUntil([&] { return store->GetAppendCount() > taken + 100 && counter.paints >= 3; }));
    EXPECT_NE(window.list->Grid()->GetItemText(1, tickId), top);
    EXPECT_GT(window.list->Grid()->GetItemText(1, tickId).toLongLong(),
              window.list->Grid()->GetItemText(2, tickId).toLongLong());
    window.list->Grid()->viewport()->removeEventFilter(&counter);

    // Scrolled away: the rows in view stay the rows they were while old ones drop.
    window.list->Grid()->SetScrollPos(SB_VERT, 40);
    ASSERT_TRUE(stepUntil([&] { return store->GetViewOffset() != -1; }));
    const int row = 50;
    const QString held = window.list->Grid()->GetItemText(row, tickId);
    ASSERT_FALSE(held.isEmpty());
    const int nearBottom = limit - 100;
    const uint64_t frozenAt = store->GetAppendCount();
    ASSERT_TRUE(stepUntil([&] { return store->GetAppendCount() > frozenAt + 200; }));
    window.list->OnTimer();
    EXPECT_EQ(window.list->Grid()->GetRowCount(), limit + 1);
    EXPECT_EQ(window.list->Grid()->GetItemText(row, tickId), held) << "the row in view is the same tick";
    EXPECT_EQ(window.list->Grid()->GetItemText(nearBottom, tickId), "") << "a dropped tick leaves its row empty";

    // Back at the top, the newest tick again.
    window.list->Grid()->SetScrollPos(SB_VERT, 0);
    window.list->OnTimer();
    EXPECT_EQ(store->GetViewOffset(), -1);
    EXPECT_GT(window.list->Grid()->GetItemText(1, tickId).toLongLong(), held.toLongLong());
}
