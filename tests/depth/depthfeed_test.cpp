// The depth control from its library, in the host popup, against nyrolink:
// the client names and the level-2 watch that waits for the fundamentals,
// the live book, marking, the closed market, and screenshots.
#include "feedwire/suiteconstants.h"
#include "common/popupdialog.h"
#include "platform/controlhost.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "support/l1relay.h"
#include "support/postedmarker.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QAction>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTreeWidget>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;

namespace {

const QColor kCloseBackground(192, 192, 192);
const QStringList kFeedArgs{"--manual-clock", "--news-interval", "1"};
const QStringList kBeforeTheCloseArgs{"--manual-clock", "--start", "2024-01-05 15:59:50", "--news-interval", "0"};

class DepthFeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ControlHost::registerServer(QStringLiteral(HALV_CONTROLS_DIR "/halv_depth.so")));
    }
    void TearDown() override
    {
        if (popup)
            popup->DestroyWindow();
        QApplication::processEvents();
    }

    void OpenDepth(const QString& symbol)
    {
        popup = new CPopupDialog;
        popup->m_strCaption = QStringLiteral("NASDAQ Level II");
        popup->m_strProgId = QStringLiteral("Halv.LevelTwo.1");
        popup->m_nCommandId = 20011;
        popup->m_bResize = true;
        popup->m_strSymbol = symbol;
        ASSERT_TRUE(popup->Create());
        ASSERT_NE(popup->control(), nullptr);
    }
    QTableView* List(const char* view) const
    {
        QWidget* v = popup->findChild<QWidget*>(QString::fromLatin1(view));
        return v ? v->findChild<QTableView*>() : nullptr;
    }
    static QString Cell(QTableView* list, int row, int column)
    {
        return list->model()->index(row, column).data().toString();
    }
    static QColor Background(QTableView* list, int row)
    {
        return list->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
    }
    QAction* Command(unsigned id) const { return popup->findChild<QAction*>(QString::number(id)); }
    void Shot(const QString& name) const
    {
        const QString dir = QDir::cleanPath(QStringLiteral(HALV_BIN_DIR "/../test-output"));
        QDir().mkpath(dir);
        EXPECT_TRUE(popup->grab().save(dir + u'/' + name));
    }

    QPointer<CPopupDialog> popup;
};

// The status bar's text (a lost link, a refused symbol, the closed market);
// empty while there is nothing to say.
QString LinkStatus(const CPopupDialog* popup)
{
    const auto* bar = popup->findChild<QStatusBar*>(QStringLiteral("linkStatus"));
    return bar && bar->isVisible() ? bar->currentMessage() : QString();
}

std::string FundamentalsLine(const std::string& symbol, int securityType)
{
    std::string line = "F," + symbol + ",";
    for (int i = 1; i < 57; ++i)
        line += (i == 42 ? std::to_string(securityType) : std::string()) + ",";
    return line + "\r\n";
}

} // namespace

TEST_F(DepthFeedTest, NamesBothLinksAndWatchesDepthAfterTheFundamentals)
{
    halvtest::TestFeed nyro(halvtest::TestFeed::Where::Process, kFeedArgs);
    ASSERT_TRUE(nyro.start()) << nyro.why().toStdString();
    // Level 1 is played here, so IBM's fundamentals come when the test says;
    // level 2 goes through to nyrolink.
    L1Relay level1;
    L1Relay level2(nyro.level2);
    halvtest::writeFeedPorts(level1.port(), level2.port(), nyro.lookup, nyro.admin);

    OpenDepth(QStringLiteral("IBM"));
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("IBM - Market Depth"));
    EXPECT_EQ(popup->size(), QSize(620, 460));
    const std::string name = "S,SET CLIENT NAME,NYRO MARKET DEPTH OCX";
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::string sent = level1.clientBytes();
        return sent.find("wIBM") != std::string::npos && sent.find(name) != std::string::npos;
    }, halvtest::kWaitLimitMs)) << level1.clientBytes();

    // A quote without fundamentals starts nothing at level 2. (The level-2
    // link itself is only made by the first level-2 watch.) The window
    // decides when it shows the quote's symbol; what it posted then has run
    // once a later marker has come through.
    level1.sendToClient("Q,IBM,121.50,\r\n");
    QTableView* quote = List("Level1View");
    ASSERT_NE(quote, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(quote, 0, 0) == QStringLiteral("IBM"); }, halvtest::kWaitLimitMs));
    ASSERT_TRUE(halvtest::EarlierPostsHandled());
    EXPECT_EQ(level2.connections(), 0);
    EXPECT_EQ(level2.clientBytes().find("wIBM"), std::string::npos);

    level1.sendToClient(FundamentalsLine("IBM", 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return level2.clientBytes().find("wIBM") != std::string::npos; }, halvtest::kWaitLimitMs))
        << level2.clientBytes();
    EXPECT_NE(level2.clientBytes().find(name), std::string::npos);
    QTableView* bid = List("BidView");
    ASSERT_NE(bid, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bid->model()->rowCount() > 0; }, halvtest::kWaitLimitMs));
}

// Share counts past 32 bits from the feed show whole in the level-1 strip; a
// count past 2^63-1 is refused and the last good one stays.
TEST_F(DepthFeedTest, FundamentalCountsPast32BitsShowWhole)
{
    halvtest::TestFeed nyro(halvtest::TestFeed::Where::Process, kFeedArgs);
    ASSERT_TRUE(nyro.start()) << nyro.why().toStdString();
    L1Relay level1; // plays the feed
    halvtest::writeFeedPorts(level1.port(), nyro.level2, nyro.lookup, nyro.admin);
    OpenDepth(QStringLiteral("IBM"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return level1.clientBytes().find("wIBM") != std::string::npos; },
                                halvtest::kWaitLimitMs));
    level1.sendToClient("Q,IBM,121.50,\r\n");
    QTableView* quote = List("Level1View");
    ASSERT_NE(quote, nullptr);
    const auto column = [&](const char* header) {
        for (int c = 0; c < quote->model()->columnCount(); ++c)
            if (quote->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String(header))
                return c;
        ADD_FAILURE() << header;
        return -1;
    };
    const int avgVol = column("Avg Vol"), sharesOut = column("Shares Out"), eps = column("EPS");

    // Avg Vol 3, Short Interest 16, Shares Out 32 and EPS 18 of a fundamental line.
    const auto line = [](const std::string& count, const std::string& earnings) {
        std::string text = "F,IBM";
        for (int pos = 1; pos < 57; ++pos)
            text += "," + (pos == 3 || pos == 16 || pos == 32 ? count : pos == 18 ? earnings : std::string());
        return text + ",\r\n";
    };
    level1.sendToClient(line("5000000000", "1.25"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(quote, 0, eps) == QStringLiteral("1.25"); }, halvtest::kWaitLimitMs))
        << Cell(quote, 0, eps).toStdString();
    EXPECT_EQ(Cell(quote, 0, avgVol), QStringLiteral("5000000000"));
    EXPECT_EQ(Cell(quote, 0, sharesOut), QStringLiteral("5000000000"));

    // The line's other field is taken; its counts are not.
    level1.sendToClient(line("9223372036854775808", "1.50"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(quote, 0, eps) == QStringLiteral("1.50"); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(Cell(quote, 0, avgVol), QStringLiteral("5000000000"));
    EXPECT_EQ(Cell(quote, 0, sharesOut), QStringLiteral("5000000000"));
}

TEST_F(DepthFeedTest, LiveBookMarkingAndLayouts)
{
    halvtest::TestFeed nyro(halvtest::TestFeed::Where::Process, kFeedArgs);
    ASSERT_TRUE(nyro.start()) << nyro.why().toStdString();
    OpenDepth(QStringLiteral("IBM"));
    QTableView* bid = List("BidView");
    QTableView* ask = List("AskView");
    ASSERT_TRUE(bid && ask);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bid->model()->rowCount() > 2 && ask->model()->rowCount() > 2; }, halvtest::kWaitLimitMs));

    // Best price first on each side, tiers in the tier colours.
    EXPECT_GE(Cell(bid, 0, 1).toDouble(), Cell(bid, 1, 1).toDouble());
    EXPECT_LE(Cell(ask, 0, 1).toDouble(), Cell(ask, 1, 1).toDouble());
    EXPECT_EQ(Background(bid, 0), QColor(255, 255, 0));
    EXPECT_EQ(bid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Bid"));
    // A maker with no quote on a side has no row there (the closed position
    // quotes a bid only): no side shows a level at 0.
    for (QTableView* side : {bid, ask})
        for (int r = 0; r < side->model()->rowCount(); ++r)
            EXPECT_GT(Cell(side, r, 1).toDouble(), 0) << "row " << r << ": " << Cell(side, r, 0).toStdString();

    // The book moves as the clock steps.
    QStringList before;
    for (int r = 0; r < bid->model()->rowCount(); ++r)
        before.append(Cell(bid, r, 1) + Cell(bid, r, 2) + Cell(bid, r, 6));
    ASSERT_TRUE(nyro.step(5));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QStringList now;
        for (int r = 0; r < bid->model()->rowCount(); ++r)
            now.append(Cell(bid, r, 1) + Cell(bid, r, 2) + Cell(bid, r, 6));
        return now != before;
    }, halvtest::kWaitLimitMs));

    // A click on a market maker marks it in the Marked colours.
    const QString mmid = Cell(bid, 0, 0);
    const QRect cell = bid->visualRect(bid->model()->index(0, 0));
    QTest::mouseClick(bid->viewport(), Qt::LeftButton, {}, cell.center());
    int row = -1;
    for (int r = 0; r < bid->model()->rowCount(); ++r)
        if (Cell(bid, r, 0) == mmid)
            row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(Background(bid, row), QApplication::palette().color(QPalette::Text));
    Shot(QStringLiteral("depth_default.png"));

    // The market-maker layout: one list with both sides, by id.
    Command(32785)->trigger();
    QTableView* mmidList = List("MMIDView");
    ASSERT_NE(mmidList, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mmidList->model()->rowCount() > 2; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(mmidList->model()->columnCount(), 14);
    // Descending ids by default; the stripes follow the id order, from the first id in Close.
    const int last = mmidList->model()->rowCount() - 1;
    EXPECT_LT(Cell(mmidList, last, 0), Cell(mmidList, 0, 0));
    EXPECT_EQ(Background(mmidList, last), kCloseBackground);
    EXPECT_NE(Background(mmidList, last - 1), kCloseBackground);
    EXPECT_EQ(List("BidView"), nullptr);
    Shot(QStringLiteral("depth_marketmakers.png"));
    Command(32784)->trigger();
    Command(32786)->trigger();
    Shot(QStringLiteral("depth_marketmakers_only.png"));
}

TEST_F(DepthFeedTest, ClosedMarketGraysOutQuotingRows)
{
    halvtest::TestFeed nyro(halvtest::TestFeed::Where::Process, kBeforeTheCloseArgs);
    ASSERT_TRUE(nyro.start()) << nyro.why().toStdString();
    OpenDepth(QStringLiteral("MSFT"));
    QTableView* bid = List("BidView");
    ASSERT_NE(bid, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bid->model()->rowCount() > 2; }, halvtest::kWaitLimitMs));
    EXPECT_NE(Background(bid, 0), kCloseBackground);
    EXPECT_TRUE(LinkStatus(popup).isEmpty()) << LinkStatus(popup).toStdString();
    ASSERT_TRUE(nyro.step(15)); // past 16:00
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (int r = 0; r < bid->model()->rowCount(); ++r)
            if (Background(bid, r) != kCloseBackground)
                return false;
        return true;
    }, halvtest::kWaitLimitMs));
    // The book stays as the close left it, and the window says why it is still.
    EXPECT_EQ(LinkStatus(popup), QStringLiteral("Market closed"));
    EXPECT_GT(bid->model()->rowCount(), 2);
    Shot(QStringLiteral("depth-market-closed.png"));
}

TEST_F(DepthFeedTest, SymbolSearchShowsTheChosenSymbol)
{
    halvtest::TestFeed nyro(halvtest::TestFeed::Where::Process, kFeedArgs);
    ASSERT_TRUE(nyro.start()) << nyro.why().toStdString();
    OpenDepth(QStringLiteral("IBM"));
    QString chosen;
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("235"))->setText(QStringLiteral("MSFT"));
        dialog->findChild<QPushButton*>(QStringLiteral("234"))->click();
        auto* results = dialog->findChild<QTreeWidget*>(QStringLiteral("250"));
        if (!QTest::qWaitFor([&] { return results->topLevelItemCount() > 0; }, halvtest::kWaitLimitMs))
            return;
        QTreeWidgetItem* row = results->topLevelItem(results->topLevelItemCount() - 1);
        row->setSelected(true);
        results->setCurrentItem(row);
        chosen = row->text(0);
        dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    Command(32778)->trigger();
    ASSERT_TRUE(chosen.startsWith(QStringLiteral("MSFT"))) << chosen.toStdString();
    EXPECT_EQ(popup->windowTitle(), chosen + QStringLiteral(" - Market Depth"));
    EXPECT_EQ(popup->findChild<QComboBox*>()->currentText(), chosen);
}

TEST_F(DepthFeedTest, SpreadBookKeepsItsTierColoursWhenTheMarketCloses)
{
    halvtest::TestFeed nyro(halvtest::TestFeed::Where::Process, kBeforeTheCloseArgs);
    ASSERT_TRUE(nyro.start()) << nyro.why().toStdString();
    L1Relay level1; // plays the feed: IBM's fundamentals say it is a spread
    halvtest::writeFeedPorts(level1.port(), nyro.level2, nyro.lookup, nyro.admin);
    OpenDepth(QStringLiteral("IBM"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return level1.clientBytes().find("wIBM") != std::string::npos; }, halvtest::kWaitLimitMs));
    level1.sendToClient(FundamentalsLine("IBM", 10)); // "SPREAD" in the feed's security types
    QTableView* bid = List("BidView");
    ASSERT_NE(bid, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bid->model()->rowCount() > 2; }, halvtest::kWaitLimitMs));

    // A second window on a plain book shows when the close has arrived.
    QPointer<CPopupDialog> spreadWindow = popup;
    OpenDepth(QStringLiteral("MSFT"));
    level1.sendToClient(FundamentalsLine("MSFT", 1));
    QTableView* plain = List("BidView");
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return plain->model()->rowCount() > 2; }, halvtest::kWaitLimitMs));

    // Past 16:00 the market closes: the plain book grays out, the spread book
    // stays in its tier colours.
    ASSERT_TRUE(nyro.step(15));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Background(plain, 0) == kCloseBackground; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(Background(bid, 0), QColor(255, 255, 0));
    for (int r = 0; r < bid->model()->rowCount(); ++r)
        EXPECT_NE(Background(bid, r), kCloseBackground) << r;
    spreadWindow->DestroyWindow();
}

TEST_F(DepthFeedTest, SaveWritesTheLiveBookAndTradesAndPrintMakesTheReport)
{
    halvtest::TestFeed nyro(halvtest::TestFeed::Where::Process, kFeedArgs);
    ASSERT_TRUE(nyro.start()) << nyro.why().toStdString();
    OpenDepth(QStringLiteral("IBM"));
    QTableView* bid = List("BidView");
    QTableView* ask = List("AskView");
    QTableView* trades = List("TimeAndSalesView");
    ASSERT_TRUE(bid && ask && trades);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bid->model()->rowCount() > 2 && ask->model()->rowCount() > 2; }, halvtest::kWaitLimitMs));
    // Trades come as the clock moves; then the clock stands, and so does the book.
    for (int i = 0; i < 30 && trades->model()->rowCount() < 2; ++i) {
        ASSERT_TRUE(nyro.step(2));
        (void)QTest::qWaitFor([&] { return trades->model()->rowCount() >= 2; }, 500); // else another step
    }
    ASSERT_GE(trades->model()->rowCount(), 2);
    QApplication::processEvents();

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("ibm.csv"));
    DialogScript script;
    // The save writes the stores as they are when it runs; the panes show
    // them as of their last refresh. The clock stands, but lines of its last
    // step may still be on their way: a save counts once the panes showed the
    // same rows before it and after it, as many as it wrote (else it is made
    // again, the line that came meanwhile in the panes by then).
    auto shown = [&] {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        QStringList rows;
        for (QTableView* view : {bid, ask, trades}) {
            rows << QStringLiteral("--");
            for (int r = 0; r < view->model()->rowCount(); ++r)
                rows << Cell(view, r, 0) + u',' + Cell(view, r, 1);
        }
        return rows;
    };
    QList<QByteArray> lines;
    int bids = 0, asks = 0, sales = 0;
    bool quiet = false;
    for (int save = 0; save < 50 && !quiet; ++save) {
        const QStringList before = shown();
        script.answerFile(csv);
        ModalWatcher watcher(
            [&](QWidget* dialog) {
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("CSV Options"));
                dialog->findChild<QCheckBox*>(QStringLiteral("262"))->setChecked(true);
                if (save == 0) {
                    const QString shots = QDir::cleanPath(QStringLiteral(HALV_BIN_DIR "/../test-output"));
                    QDir().mkpath(shots);
                    EXPECT_TRUE(dialog->grab().save(shots + QStringLiteral("/depth_csv_options.png")));
                }
                static_cast<QDialog*>(dialog)->accept();
            },
            halvtest::kWaitLimitMs);
        Command(32780)->trigger();
        ASSERT_TRUE(watcher.fired());
        ASSERT_EQ(script.count(DialogKind::SaveFile), save + 1);
        EXPECT_EQ(script.shown(DialogKind::SaveFile)[size_t(save)].fileName, QStringLiteral("IBMTS.csv"));
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        lines = file.readAll().split('\n');
        const QStringList after = shown();
        bids = bid->model()->rowCount();
        asks = ask->model()->rowCount();
        sales = trades->model()->rowCount();
        quiet = before == after && lines.size() - 1 == 3 + bids + asks + sales;
    }
    ASSERT_TRUE(quiet) << "every save met rows on their way";
    // Names, the bids, names, the asks, names, the trades, as the panes show them.
    ASSERT_EQ(lines.size() - 1, 3 + bids + asks + sales);
    EXPECT_TRUE(lines[0].startsWith("\"MMID\",\"Bid\",\"B Size\""));
    // The same makers at the same prices as the book views (in the size order of the export).
    auto side = [&](QTableView* view, int first, int count) {
        QStringList shown, written;
        for (int r = 0; r < count; ++r) {
            shown << Cell(view, r, 0) + u',' + Cell(view, r, 1);
            const QList<QByteArray> f = lines[first + r].split(',');
            written << QString::fromLatin1(f[0].mid(1).chopped(1) + ',' + f[1].mid(1).chopped(1));
        }
        shown.sort();
        written.sort();
        EXPECT_EQ(written, shown);
    };
    side(bid, 1, bids);
    EXPECT_TRUE(lines[1 + bids].startsWith("\"MMID\",\"Ask\""));
    side(ask, 2 + bids, asks);
    EXPECT_EQ(lines[2 + bids + asks], "\"Time\",\"Price\",\"Size\",\"Bid\",\"Ask\"\r");
    EXPECT_TRUE(lines[3 + bids + asks].startsWith(("\"" + Cell(trades, 0, 0) + "\",").toLatin1()))
        << lines[3 + bids + asks].toStdString();

    // Print: the report of the same symbol, to a PDF.
    const QString pdf = dir.filePath(QStringLiteral("ibm.pdf"));
    script.answerPrint(pdf);
    Command(32789)->trigger();
    ASSERT_EQ(script.count(DialogKind::Print), 1);
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    ASSERT_EQ(document.pageCount(), 3);
    EXPECT_TRUE(document.getAllText(0).text().startsWith(QStringLiteral("IBM - ")));
    EXPECT_TRUE(document.getAllText(1).text().contains(Cell(bid, 0, 0)));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
}

TEST_F(DepthFeedTest, ALostLinkShowsAndEachNewWindowAfterTheLastIsLive)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    OpenDepth(QStringLiteral("IBM"));
    QTableView* bid = List("BidView");
    ASSERT_NE(bid, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bid->model()->rowCount() > 0; }, halvtest::kWaitLimitMs));
    EXPECT_TRUE(LinkStatus(popup).isEmpty());

    feed.stop();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return LinkStatus(popup) == QStringLiteral("Feed link lost: close and reopen this window"); }, halvtest::kWaitLimitMs))
        << LinkStatus(popup).toStdString();
    // Told by the closed link, not by a question left unanswered.
    EXPECT_LT(clock.elapsed(), halv::kQuietAskMs / 2);
    Shot(QStringLiteral("depth-link-lost.png"));

    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    for (int round = 0; round < 20; ++round) {
        popup->DestroyWindow();
        QApplication::processEvents();
        OpenDepth(round % 2 ? QStringLiteral("MSFT") : QStringLiteral("IBM"));
        bid = List("BidView");
        ASSERT_NE(bid, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bid->model()->rowCount() > 0 && LinkStatus(popup).isEmpty(); },
                                    halvtest::kWaitLimitMs))
            << "round " << round << ": " << LinkStatus(popup).toStdString();
    }
}


TEST_F(DepthFeedTest, ASymbolTheFeedDoesNotKnowSaysSoInTheStatus)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    OpenDepth(QStringLiteral("ZZZZQ9"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return LinkStatus(popup) == QStringLiteral("\"ZZZZQ9\" is an Invalid Symbol."); }, halvtest::kWaitLimitMs))
        << LinkStatus(popup).toStdString();
    Shot(QStringLiteral("depth-invalid-symbol.png"));

    // A symbol it knows clears the text and shows its book.
    popup->ChangeSymbol(QStringLiteral("IBM"));
    QTableView* bid = List("BidView");
    ASSERT_NE(bid, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bid->model()->rowCount() > 0 && LinkStatus(popup).isEmpty(); }, halvtest::kWaitLimitMs))
        << LinkStatus(popup).toStdString();
}
