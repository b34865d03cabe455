// The level-1 strip and the trades pane of a depth window in a host of its
// own, on this process's level-1 store, against nyrolink on a manual clock:
// each pane is checked cell by cell against the store's record.
#include "common/popupdialog.h"
#include "controls/depth/engine/depthconstants.h"
#include "controls/depth/window/l2ctrl.h"
#include "controls/depth/window/l2frame.h"
#include "controls/depth/engine/level1table.h"
#include "controls/depth/window/level1view.h"
#include "controls/depth/window/timeandsalesview.h"
#include "controls/depth/engine/tradelistmodel.h"
#include "datalayer/l1datastore.h"
#include "datalayer/l1fieldtables.h"
#include "platform/controlhost.h"
#include "platform/controlregistry.h"
#include "support/l1relay.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace halv;
using namespace halv::depth;

namespace {

// An update line with the named fields set and every other field empty.
std::string QuoteLine(std::initializer_list<std::pair<std::string_view, std::string>> fields)
{
    // One slot for each field of the update line, so the line has its full number of fields
    // however few the caller names.
    std::vector<std::string> values(kL1UpdateFieldCount);
    for (const auto& [name, value] : fields) {
        const auto it = std::find(L1UpdateFields.begin(), L1UpdateFields.end(), name);
        EXPECT_NE(it, L1UpdateFields.end()) << name;
        values[size_t(it - L1UpdateFields.begin())] = value;
    }
    // The type letter comes first, and each value brings its own trailing comma, so the last field
    // is closed by a comma before the line end too.
    std::string line = "Q,";
    for (const std::string& v : values)
        line += v + ",";
    return line + "\r\n";
}

// Fixture for one depth window fed by one nyrolink process. A test calls Open first: until then
// ctrl and frame are null, and the pane lookups go through frame. Level1Mismatch and
// TradesMismatch return an empty string on a match and the first difference otherwise, so that a
// test can poll them while data is still arriving.
class DepthPanesTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no window is opened without a feed.
    void SetUp() override { ASSERT_TRUE(nyro.start()) << nyro.why().toStdString(); }
    void TearDown() override
    {
        // The window goes while nyro is still running, and events already posted are handled
        // before the fixture's members are destroyed.
        host.reset();
        QApplication::processEvents();
    }

    void Open(const QString& symbol)
    {
        host = std::make_unique<QWidget>();
        host->resize(620, 460);
        ctrl = new CL2Ctrl(host.get());
        ctrl->setGeometry(host->rect());
        host->show();
        frame = ctrl->Frame();
        // Settings are changed before the symbol is put, so that loading the symbol already runs
        // under them.
        frame->Settings().StickyLinkNews = false;
        ctrl->putProperty(kDispResizeParentWindow, true);
        ctrl->putProperty(kDispStockSymbol, symbol);
    }
    // Both panes are looked up on each call instead of being kept, because toggling a pane
    // destroys it and builds a new one. The result is null while the pane is off.
    CLevel1View* Level1() const { return frame->findChild<CLevel1View*>(); }
    CTimeAndSalesView* Trades() const { return frame->findChild<CTimeAndSalesView*>(); }
    static CL1SymbolRec* Record(const char* symbol)
    {
        // Starts as null, so a lookup that sets nothing gives null. Callers that may run before
        // the symbol's first data test for that.
        CL1SymbolRec* record = nullptr;
        CL1DataStore::Instance().LookupSymbol(symbol, record);
        return record;
    }
    void Shot(QWidget* w, const QString& name) const { Save(w->grab().toImage(), name); }
    // Takes an image and not a widget, so that a picture composed from several windows can be
    // saved the same way.
    static void Save(const QImage& image, const QString& name)
    {
        const QString dir = QDir::cleanPath(QStringLiteral(HALV_BIN_DIR "/../test-output"));
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(dir + u'/' + name));
    }

    // The strip's cells and colours, each as the record's value gives it.
    QString Level1Mismatch(const char* symbol) const
    {
        CL1SymbolRec* record = Record(symbol);
        // Having no data yet counts as a mismatch, which keeps a polling caller waiting.
        if (!record || !record->HasData())
            return QStringLiteral("no data");
        // The wanted row is built afresh from the store's quote with FormatRow. This proves that
        // the strip has kept up with the store, not that the formatting is right; the played
        // feed's test compares with literal texts for that.
        sQuoteRec quote;
        record->GetQuote(quote, symbol);
        const std::vector<Level1Cell> row = CLevel1Table::FormatRow(quote, record->Fundamentals());
        QAbstractItemModel* model = Level1()->List()->model();
        for (int c = 0; c < CLevel1Table::kColumns; ++c) {
            const QModelIndex cell = model->index(0, c);
            // A negative colour means that the cell has none of its own; the strip then has to
            // show the Open colours.
            const int color = row[size_t(c)].color < 0 ? kColorOpen : row[size_t(c)].color;
            if (cell.data().toString() != row[size_t(c)].text ||
                cell.data(Qt::BackgroundRole).value<QColor>() != frame->Settings().Background(color) ||
                cell.data(Qt::ForegroundRole).value<QColor>() != frame->Settings().Foreground(color))
                return QStringLiteral("column %1: %2, wanted %3 in colour %4")
                    .arg(c)
                    .arg(cell.data().toString(), row[size_t(c)].text)
                    .arg(color);
        }
        return {};
    }

    // The trades pane's rows, each as the store's trade gives it.
    QString TradesMismatch(const char* symbol) const
    {
        CL1SymbolRec* record = Record(symbol);
        CTradeListModel* model = Trades()->Model();
        // The row count is compared first, so that the loop below never asks the store for a trade
        // it lacks. A missing record is reported as -1 trades.
        if (!record || model->rowCount() != record->TradeCount())
            return QStringLiteral("%1 rows for %2 trades")
                .arg(model->rowCount())
                .arg(record ? record->TradeCount() : -1);
        for (int r = 0; r < model->rowCount(); ++r) {
            const sTimeAndSalesRec& t = record->Trade(r);
            // Trades are stored newest first, so row r + 1 is the trade before row r. The two
            // comparisons subtract to a sign: 120.55 after 120.50 gives 1 - 0 = 1, a lower price
            // gives -1, an equal one 0. The oldest trade has nothing to compare with and counts as
            // unchanged.
            const int direction = r + 1 < record->TradeCount() ? (t.price > record->Trade(r + 1).price) -
                                                                     (t.price < record->Trade(r + 1).price)
                                                               : 0;
            const int color = direction > 0 ? kColorUpTick : direction < 0 ? kColorDownTick : -1;
            const QVariant background = model->index(r, 1).data(Qt::BackgroundRole);
            // An unchanged price must give no background at all, unlike the strip, which falls
            // back to Open.
            const bool colorOk = color < 0 ? !background.isValid()
                                           : background.value<QColor>() == frame->Settings().Background(color);
            // Column 0 carries the trade's sequence number under UserRole, which identifies the
            // row even when two trades have equal times and prices. The "<<" tests fail both when
            // a mark is missing and when one is there without the price being equal to that side.
            if (model->index(r, 0).data(Qt::UserRole).toInt() != t.sequence ||
                model->index(r, 1).data().toString() != QString::asprintf("%0.04lf", t.price) ||
                model->index(r, 3).data().toString().endsWith(u"<<") != (t.bid == t.price) ||
                model->index(r, 4).data().toString().endsWith(u"<<") != (t.ask == t.price) || !colorOk)
                return QStringLiteral("row %1 (trade %2)").arg(r).arg(t.sequence);
        }
        return {};
    }

    // The tests move the feed's clock themselves with step(). Declared first, so it is destroyed
    // after the other members.
    halvtest::TestFeed nyro{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "1"}};
    std::unique_ptr<QWidget> host;
    CL2Ctrl* ctrl = nullptr;
    CL2Frame* frame = nullptr;
};

} // namespace

// Checks the strip once at rest and then after each step that changes the quote, until an up tick,
// a down tick and a new high have all been seen.
TEST_F(DepthPanesTest, Level1StripShowsEachValueInTheColourOfItsLastChange)
{
    Open(QStringLiteral("IBM"));
    QAbstractItemModel* model = Level1()->List()->model();
    // The columns are addressed by number below, so a changed column count has to stop the test
    // here.
    ASSERT_EQ(model->columnCount(), 77);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->index(0, 0).data().toString() == u"IBM"; }, halvtest::kWaitLimitMs));
    QString why;
    // The lambda stores the latest mismatch in why, so a timeout reports the cell that was still
    // wrong.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (why = Level1Mismatch("IBM")).isEmpty(); }, halvtest::kWaitLimitMs))
        << why.toStdString();
    // Column 40 has neither a heading nor a value.
    EXPECT_EQ(model->headerData(40, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(model->index(0, 40).data().toString(), QString());
    // nyrolink sends no splits.
    EXPECT_EQ(model->index(0, 65).data().toString(), QStringLiteral("N/A"));
    EXPECT_EQ(model->index(0, 67).data().toString(), QStringLiteral("N/A"));
    EXPECT_FALSE(model->index(0, 43).data().toString().isEmpty()); // the company's name

    // As the clock runs, every cell keeps following its value; prices go
    // up and down, and a new high shows in "Type".
    bool up = false, down = false, high = false;
    // Stops as soon as all three have been seen; 600 steps is only the upper limit.
    for (int s = 0; s < 600 && !(up && down && high); ++s) {
        // The step's answer may come after its quotes: look from before it.
        const sQuoteRec before = Record("IBM")->Quote();
        ASSERT_TRUE(nyro.step(1));
        // A step may leave IBM as it was. After three seconds without a change the loop goes on to
        // the next step.
        const bool moved = QTest::qWaitFor([&] { return !(Record("IBM")->Quote() == before); }, 3000);
        if (!moved)
            continue;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (why = Level1Mismatch("IBM")).isEmpty(); }, halvtest::kWaitLimitMs))
            << why.toStdString();
        // The flags only ever gain: a colour seen in one of these columns at any step stays
        // counted.
        for (int c : {1, 3, 10}) {
            const int color = Level1()->List()->Model()->ColumnAttribute(c);
            up |= color == kColorUpTick;
            down |= color == kColorDownTick;
        }
        // "Ch" and the quote's own changes after it: "...BID/HIGH/TRADE".
        if (Record("IBM")->Quote().messageContents.value.view().starts_with("Ch")) {
            const QString type = model->index(0, 30).data().toString();
            // The text lists the message letters from last to first, so whatever follows "Ch" in
            // the message comes before "HIGH/TRADE" here. That is why the end of the text is
            // compared.
            EXPECT_TRUE(type == u"HIGH/TRADE" || type.endsWith(u"/HIGH/TRADE")) << type.toStdString();
            high = true;
        }
    }
    EXPECT_TRUE(up && down && high) << up << down << high;
}

TEST_F(DepthPanesTest, TradesArriveAtTheTopAndRefillAfterARebuildOrANewSymbol)
{
    Open(QStringLiteral("IBM"));
    QString why;
    // The clock is not moved before IBM's first data is in the store.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Record("IBM") && Record("IBM")->HasData(); }, halvtest::kWaitLimitMs));
    ASSERT_TRUE(nyro.step(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Trades()->Model()->rowCount() > 0; }, halvtest::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (why = TradesMismatch("IBM")).isEmpty(); }, halvtest::kWaitLimitMs))
        << why.toStdString();
    EXPECT_TRUE(Trades()->ListCtrl()->horizontalHeader()->isSectionHidden(CTradeListModel::kChange));
    // Fitting the columns must not bring the hidden change column back, hence the same check
    // before and after.
    frame->OnCommand(depth::ID_AUTOSIZE);
    EXPECT_TRUE(Trades()->ListCtrl()->horizontalHeader()->isSectionHidden(CTradeListModel::kChange));

    // New trades come in at the top; the rows already there are not touched.
    // (nyrolink's trades print inside the spread: "<<" shows in the played
    // feed's test.)
    CTradeListModel* model = Trades()->Model();
    for (int s = 0; s < 60 && model->rowCount() < 40; ++s) {
        // The newest trade's sequence number, used to find the same row again after the insertion.
        const int top = model->index(0, 0).data(Qt::UserRole).toInt();
        const int rows = model->rowCount();
        // The spies are made anew for each step, before the clock moves, so their counts cover
        // that step alone.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        const sQuoteRec before = Record("IBM")->Quote();
        ASSERT_TRUE(nyro.step(5));
        // A step need not move IBM; the row count below says what it did.
        (void)QTest::qWaitFor([&] { return !(Record("IBM")->Quote() == before); }, 3000);
        if (Record("IBM")->TradeCount() == rows)
            continue;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (why = TradesMismatch("IBM")).isEmpty(); }, halvtest::kWaitLimitMs))
            << why.toStdString();
        // Read only once the pane matches the store, so it counts all the trades added. With 12
        // rows before and 15 now, added is 3 and the former top row must be at index 3.
        const int added = model->rowCount() - rows;
        EXPECT_EQ(model->index(added, 0).data(Qt::UserRole).toInt(), top);
        // New trades may only insert rows. A model reset would make the view drop its selection.
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(reset.count(), 0);
    }
    // Fails if the 60 steps ran out before the pane had 40 rows.
    EXPECT_GE(model->rowCount(), 40);

    EXPECT_EQ(model->index(0, 1).data().toString(),
              QString::asprintf("%0.04lf", Record("IBM")->Trade(0).price));

    // A rebuilt pane starts empty and refills from the store at once.
    frame->Action(depth::ID_TOGGLE_TIMESALES)->trigger();
    EXPECT_EQ(Trades(), nullptr);
    frame->Action(depth::ID_TOGGLE_TIMESALES)->trigger();
    ASSERT_NE(Trades(), nullptr);
    // Checked without waiting: the refill has to be finished when trigger() returns.
    EXPECT_TRUE((why = TradesMismatch("IBM")).isEmpty()) << why.toStdString();

    // A new symbol clears the pane; MSFT's own trades fill it.
    ctrl->putProperty(kDispStockSymbol, QStringLiteral("MSFT"));
    // No events are processed between the put and these two checks, so the old symbol's rows must
    // be gone by the time putProperty returns.
    EXPECT_NE(Trades()->ShownSymbol(), QStringLiteral("IBM"));
    EXPECT_EQ(Trades()->Model()->rowCount(), 0);
    // MSFT may have no record at first, so each pass tests for null before it asks for the trade
    // count.
    for (int s = 0; s < 30 && !(Record("MSFT") && Record("MSFT")->TradeCount() > 0); ++s) {
        ASSERT_TRUE(nyro.step(2));
        (void)QTest::qWaitFor([&] { return Record("MSFT") && Record("MSFT")->TradeCount() > 0; }, 1000);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return (why = TradesMismatch("MSFT")).isEmpty(); }, halvtest::kWaitLimitMs))
        << why.toStdString();
    EXPECT_EQ(Trades()->ShownSymbol(), QStringLiteral("MSFT"));
}

TEST_F(DepthPanesTest, DefaultLayoutWithLiveDataAndALinkedSnapQuoteBesideIt)
{
    // The test control stands in for the snap quote.
    const QString library = QStringLiteral(HALV_TEST_CONTROLS_DIR "/halv_testcontrol.so");
    // The library is registered first because the next line looks up the class id of its control.
    // That id is then registered again under the snap quote's name, so asking for the snap quote
    // creates the test control.
    ASSERT_TRUE(ControlHost::registerServer(library));
    const QString clsid = ControlRegistry::clsidOf(QStringLiteral("Halv.TestControl.1"));
    ControlRegistry::registerClass({QStringLiteral("Brisko.SnapQuote.1"), clsid, QStringLiteral("stand-in")}, library);

    Open(QStringLiteral("IBM"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Record("IBM") && Record("IBM")->HasData(); }, halvtest::kWaitLimitMs));
    for (int s = 0; s < 12; ++s)
        ASSERT_TRUE(nyro.step(5));
    // The search goes through the named bid view, because the frame holds other tables as well.
    QTableView* bid = frame->findChild<QWidget*>(QStringLiteral("BidView"))->findChild<QTableView*>();
    QString why;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Only the trades pane's mismatch is kept in why. An empty message after a timeout
        // therefore points to the row counts or the strip.
        return Record("IBM")->TradeCount() > 20 && bid->model()->rowCount() > 3 &&
               (why = TradesMismatch("IBM")).isEmpty() && Level1Mismatch("IBM").isEmpty();
    }, halvtest::kWaitLimitMs)) << why.toStdString();
    // Wide enough that the trades pane shows its prices.
    host->resize(1100, 600);
    // The control is sized by hand after the host, as Open does.
    ctrl->setGeometry(host->rect());
    // The bar appears only when the rows do not fit, so its showing means that the pane holds more
    // trades than it has room for.
    QScrollBar* scroll = Trades()->ListCtrl()->verticalScrollBar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return scroll->isVisible(); }, halvtest::kWaitLimitMs));
    Shot(host.get(), QStringLiteral("depth_default_live.png"));

    frame->OnCommand(depth::ID_SNAPQUOTE);
    // A QPointer turns null if the dialog is deleted, so the checks below cannot reach a dead
    // window.
    QPointer<CPopupDialog> snap = frame->LinkedWindow(CL2Frame::kLinkSnapQuote);
    ASSERT_TRUE(snap);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snap->isVisible(); }, halvtest::kWaitLimitMs));
    // The test control records the calls it gets; the last one must have handed it the depth
    // window's symbol.
    EXPECT_EQ(snap->control()->property("received").toStringList().last(), QStringLiteral("put 1 IBM"));

    // Both windows as they stand side by side.
    const QImage depth = host->grab().toImage();
    const QImage linked = snap->grab().toImage();
    const int gap = 12;
    // Three gaps across: left, between and right. With windows 1100 and 300 wide the picture is
    // 1436 wide, the second window starts at 1124 and ends at 1424, and 12 remain at the right.
    QImage both(depth.width() + 3 * gap + linked.width(), std::max(depth.height(), linked.height()) + 2 * gap,
                QImage::Format_RGB32);
    both.fill(QColor(58, 64, 72));
    QPainter p(&both);
    p.drawImage(gap, gap, depth);
    p.drawImage(depth.width() + 2 * gap, gap, linked);
    // Painting has to end before the image is saved.
    p.end();
    Save(both, QStringLiteral("depth_with_snapquote.png"));
    snap->DestroyWindow();
}

// Sends hand-written lines in place of nyrolink's quotes, so that the exact text and colour of a
// cell can be stated for each update.
TEST_F(DepthPanesTest, PlayedFeedColoursUntilTheNextChangeAndKeepsLongTextsInTheirCells)
{
    L1Relay level1; // plays the feed
    // The relay takes the level-1 port while the other three stay with nyrolink. This is written
    // before Open, so that the window's connections find it.
    halvtest::writeFeedPorts(level1.port(), nyro.level2, nyro.lookup, nyro.admin);
    Open(QStringLiteral("IBM"));
    // Nothing is sent until the client has asked to watch IBM.
    ASSERT_TRUE(QTest::qWaitFor([&] { return level1.clientBytes().find("wIBM") != std::string::npos; }, halvtest::kWaitLimitMs));
    QAbstractItemModel* strip = Level1()->List()->model();
    const CL2Settings& settings = frame->Settings();
    auto background = [&](int column) { return strip->index(0, column).data(Qt::BackgroundRole).value<QColor>(); };
    auto text = [&](int column) { return strip->index(0, column).data().toString(); };

    level1.sendToClient(
        QuoteLine({{"Symbol", "IBM"}, {"Bid", "120.50"}, {"Ask", "120.60"}, {"Message Contents", "ba"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(3) == u"120.5000"; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(text(0), QStringLiteral("IBM"));
    // The message letters show from last to first: "ba" reads as ASK/BID.
    EXPECT_EQ(text(30), QStringLiteral("ASK/BID"));
    // The ask is left empty, which keeps 120.60 in the store. The 120.70 sent next is therefore an
    // up tick.
    level1.sendToClient(QuoteLine({{"Symbol", "IBM"}, {"Bid", "120.40"}, {"Message Contents", "b"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(3) == u"120.4000"; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(background(3), settings.Background(kColorDownTick));
    // The bid keeps its Down Tick colours while other values move.
    level1.sendToClient(QuoteLine({{"Symbol", "IBM"}, {"Ask", "120.70"}, {"Message Contents", "a"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(1) == u"120.7000"; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(background(1), settings.Background(kColorUpTick));
    EXPECT_EQ(background(3), settings.Background(kColorDownTick));

    // A trade that made the day's high.
    level1.sendToClient(QuoteLine({{"Symbol", "IBM"},
                                   {"Message Contents", "Ch"},
                                   {"Tick", "173"},
                                   {"Extended Trade", "120.40"},
                                   {"Extended Trade Size", "300"},
                                   {"Extended Trade Time", "09:31:02"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(30) == u"HIGH/TRADE"; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(text(14), QStringLiteral("\u2191"));
    EXPECT_EQ(background(14), settings.Background(kColorUpTick));
    // The line above names a trade time but no date.
    EXPECT_EQ(text(28), QStringLiteral("N/A")); // no trade date came
    CTradeListModel* trades = Trades()->Model();
    // The three quotes before this line carried no trade and added no rows, so exactly one is
    // expected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return trades->rowCount() == 1; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(trades->index(0, 0).data().toString(), QStringLiteral("09:31:02"));
    EXPECT_EQ(trades->index(0, 2).data().toString(), QStringLiteral("300"));
    // The trade line brings no bid or ask, so the row takes the values already held, 120.40 and
    // 120.70. The price equals the bid, and only that side is marked.
    EXPECT_EQ(trades->index(0, 3).data().toString(), QStringLiteral("120.4000<<"));
    EXPECT_EQ(trades->index(0, 4).data().toString(), QStringLiteral("120.7000"));

    // Feed text of any length or content stays in its cell.
    std::string junk(2000, 'x');
    // The control characters are at the start, where cutting the text to length cannot remove
    // them.
    junk[0] = '\t';
    junk[1] = '\x01';
    level1.sendToClient(QuoteLine({{"Symbol", "IBM"}, {"Restricted Code", junk}, {"Message Contents", junk}}));
    // The shortened text still ends in x, which shows that the long line has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(20).endsWith(u"xxx"); }, halvtest::kWaitLimitMs)) << text(20).toStdString();
    for (int column : {20, 30}) {
        EXPECT_EQ(text(column).size(), CLevel1Table::kMaxText);
        EXPECT_FALSE(text(column).contains(u'\t'));
    }
    // The long texts must not have added a row or disturbed the neighbouring values.
    EXPECT_EQ(strip->rowCount(), 1);
    EXPECT_EQ(text(0), QStringLiteral("IBM"));
    EXPECT_EQ(text(3), QStringLiteral("120.4000"));
}
