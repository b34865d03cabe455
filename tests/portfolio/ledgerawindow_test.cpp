// The portfolio window in a host of its own: the portfolios it reopens, their
// live prices from nyrolink, the retry questions without a feed, sorting by
// column, the dragged bars, bad feed lines and the printed report.
#include "common/halvregbase.h"
#include "common/popupdialog.h"
#include "controls/portfolio/engine/portfolio.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliofile.h"
#include "controls/portfolio/engine/quotelines.h"
#include "controls/linesocket/linesocketmessages.h"
#include "controls/portfolio/window/addcashtrans.h"
#include "controls/portfolio/window/addportdlg.h"
#include "controls/portfolio/window/ledgerareport.h"
#include "controls/portfolio/window/mainpopup.h"
#include "controls/portfolio/window/port1ctrl.h"
#include "controls/portfolio/window/portlist.h"
#include "controls/portfolio/window/porttreectrl.h"
#include "controls/portfolio/window/splitter.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "ledgerawindowfixture.h"
#include "nyrolinklog.h"
#include "portfoliobuilder.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <algorithm>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace halv;
using namespace halv::portfolio;
using halvtest::Holding;
using halvtest::LedgeraWindow;
using halvtest::kLimitMs;
using halvtest::kNoPrice;
using halvtest::Priced;
using halvtest::Reg;
using halvtest::RegNumber;
using halvtest::ListFiles;
using halvtest::Step;

namespace {

// Growth: three holdings added out of order and a deposit; Income: IBM
// again and a symbol no feed knows.
QString WriteGrowth(const QTemporaryDir& dir)
{
    // The order of the Holding calls matters to the tests: after a reopen they take
    // m_investments[0] as MSFT and m_investments[2] as IBM, while the tree is expected to show
    // AAPL, IBM, MSFT.
    CPortfolio p;
    p.m_name = QStringLiteral("Growth");
    p.m_openingBalance = 5000;
    Holding(p, "MSFT", {{kBuy, "01/05/2026", 100, 25, 5}});
    Holding(p, "AAPL", {{kBuy, "01/06/2026", 20, 60, 5}, {kSell, "01/08/2026", 5, 70, 5}});
    Holding(p, "IBM", {{kShortSell, "01/07/2026", 10, 130, 5}});
    // The deposit belongs to no investment, so its row has an empty Shares cell. The column
    // sorting test relies on that row coming first in ascending order.
    p.AddCashTransaction(halvtest::Trans({kDeposit, "01/09/2026", 0, 750}));
    p.RecalculateInvestments();
    p.RecalcTotals();
    const QString path = dir.filePath(QStringLiteral("growth.prt"));
    // A helper that returns a value cannot use ASSERT_TRUE, so a failed write is recorded and the
    // path is still returned.
    EXPECT_TRUE(p.WriteFile(path));
    return path;
}

// Shares IBM with Growth, so one symbol has to be priced in two portfolios, and adds a symbol that
// draws the feed's invalid symbol answer. The buy prices, 118 and 4, put the two holdings in
// opposite orders by symbol and by cost basis.
QString WriteIncome(const QTemporaryDir& dir)
{
    CPortfolio p;
    p.m_name = QStringLiteral("Income");
    // The colour keeps red in its low byte and blue in its third: 0x800000 has 0x80 for blue and
    // zero for the others, which the tree test reads back as QColor(0, 0, 0x80).
    p.m_treeColor = 0x800000; // navy
    Holding(p, "IBM", {{kBuy, "02/02/2026", 50, 118, 5}});
    Holding(p, "NOSUCHSYM", {{kBuy, "02/03/2026", 10, 4, 1}});
    p.RecalcTotals();
    const QString path = dir.filePath(QStringLiteral("income.prt"));
    EXPECT_TRUE(p.WriteFile(path));
    return path;
}

// Builds one IBM holding with as many transactions as asked, enough to carry a report over a page.
// Dates rise with n, so the order of insertion is also the order by date. Counts up to 336, which
// is 12 months of 28 days, give valid dates.
QString WriteLong(const QTemporaryDir& dir, int transactions)
{
    CPortfolio p;
    p.m_name = QStringLiteral("Trading Account");
    p.m_openingBalance = 100000;
    CInvestment* ibm = Holding(p, "IBM", {});
    for (int n = 0; n < transactions; ++n) {
        // Using 28 days a month keeps each date real in any month: n = 0 gives 01/01/2025, n = 27
        // gives 01/28/2025, n = 28 gives 02/01/2025 and n = 59 gives 03/04/2025. The bytes stay in
        // a named variable because the next statement passes a pointer into them.
        const QByteArray date = QStringLiteral("%1/%2/2025").arg(n / 28 + 1, 2, 10, QLatin1Char('0'))
                                    .arg(n % 28 + 1, 2, 10, QLatin1Char('0'))
                                    .toLatin1();
        // Every third transaction sells: n = 0 and 1 buy 10 shares at 100 and 11 at 101, then n =
        // 2 sells 12 at 102.
        auto t = halvtest::Trans({n % 3 == 2 ? kSell : kBuy, date.constData(), double(10 + n), 100.0 + n, 5});
        t->m_transName = ibm->m_symbol;
        // The plain pointer is taken before the move, since t gives the transaction up to the
        // investment. The same object then goes into the portfolio's list of all transactions, so
        // both lists refer to one transaction.
        CTrans* raw = t.get();
        p.InsertInvestmentTransaction(ibm, std::move(t));
        p.InsertInAllTransactions(raw);
    }
    p.RecalculateInvestments();
    p.RecalcTotals();
    const QString path = dir.filePath(QStringLiteral("long.prt"));
    EXPECT_TRUE(p.WriteFile(path));
    return path;
}

} // namespace

// Runs the whole life of a window with a feed: the reopened list, prices in both portfolios, then
// what the close writes to the registry and sends on the link. The login comes before the window
// opens, so the quotes are asked for without a selection.
TEST_F(LedgeraWindow, ReopensItsPortfoliosAndValuesThemWithLivePrices)
{
    const QString logPath = halvtest::tempRoot() + QStringLiteral("/nyrolink-ledgera.log");
    // A log left by an earlier run would already hold the closing lines that the end of this test
    // waits for.
    QFile::remove(logPath);
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process,
                            {"--manual-clock", "--news-interval", "0", "--log", logPath});
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    LogIn();
    QTemporaryDir dir;
    const QString growth = WriteGrowth(dir), income = WriteIncome(dir);
    // deleted.prt is never written, so the second of the three entries names a file that does not
    // exist.
    ListFiles({growth, dir.filePath(QStringLiteral("deleted.prt")), income});
    Open();

    // Both portfolios, their investments in alphabetical order; the entry of
    // the deleted file is gone.
    CPortTreeCtrl* tree = window->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Growth"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Income"));
    QStringList children;
    for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
        children.append(tree->topLevelItem(0)->child(i)->text(0));
    EXPECT_EQ(children, (QStringList{"AAPL", "IBM", "MSFT"}));
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
    EXPECT_EQ(tree->topLevelItem(1)->foreground(0).color(), QColor(0, 0, 0x80));
    // Entries are numbered from 1, so number 2 is the one for deleted.prt. It is removed at the
    // reopen, not at the close, and the close later writes income under that number.
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, kSettingsKey, kValueFileFormat.arg(2)));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));

    // Live prices fill the price columns and the Totals row.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Priced(Cell(Summary(), "IBM", kCurrentPriceColumn))
                   && Priced(Cell(Summary(), "MSFT", kCurrentPriceColumn))
                   && Priced(Cell(Summary(), "AAPL", kCurrentPriceColumn));
        },
        kLimitMs));
    EXPECT_EQ(window->LinkState().state(), FeedLinkState::State::Live);
    double sum = 0;
    for (const char* symbol : {"AAPL", "IBM", "MSFT"}) {
        const QString price = Cell(Summary(), symbol, kCurrentPriceColumn);
        // The size less the position of the point counts the point and its decimals: "25.1234" has
        // 7 characters with the point at 2, giving 5.
        EXPECT_EQ(price.size() - price.indexOf(u'.'), 5) << "four decimals: " << price.toStdString();
        EXPECT_NE(Cell(Summary(), symbol, kMarketValueColumn), QString()) << symbol;
        EXPECT_NE(Cell(Summary(), symbol, kUnrealizedColumn), QString()) << symbol;
        sum += Cell(Summary(), symbol, kMarketValueColumn).toDouble();
    }
    // The sum is built from the texts in the cells, so the margin lets their rounding differ from
    // the Totals row by a cent.
    EXPECT_NEAR(Cell(Summary(), kTotalsText, kMarketValueColumn).toDouble(), sum, 0.011);
    // The last row is the Totals row, so the one before it is the blank row that sets it off from
    // the holdings.
    EXPECT_EQ(Summary()->RowData(Summary()->RowCount() - 2), kBlankRow);

    // IBM held in both portfolios: both price texts follow the feed.
    CPortfolio* incomePortfolio = window->Portfolios()[1].get();
    // These point at the live fields and are not copies, so the checks after the next selection
    // see the current texts. They must not be used after Close, when the portfolios go.
    const auto* ibmBoth = &incomePortfolio->m_investments[0]->m_currentPriceText;
    const auto* unknown = &incomePortfolio->m_investments[1]->m_currentPriceText;
    EXPECT_EQ(*ibmBoth, window->Portfolios()[0]->m_investments[2]->m_currentPriceText);
    EXPECT_TRUE(Priced(*ibmBoth));

    // The detail list: the opening balance, a running balance and a cash column.
    EXPECT_EQ(Detail()->RowData(0), kOpeningRow);
    EXPECT_EQ(Column(Detail(), kCashBalanceColumn).constLast(), window->Portfolios()[0]->m_currentBalanceText);
    QDir().mkpath(halvtest::outputDir());
    ASSERT_TRUE(host->grab().save(halvtest::outputDir() + QStringLiteral("/portfolio-window.png")));

    // The other portfolio: its own totals, the unknown symbol without a price,
    // and its "r99" line, answering the quote request, shows nothing.
    Select(QStringLiteral("Income"));
    // Selecting another portfolio refills the summary list, so the wait is repeated for the new
    // rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Priced(Cell(Summary(), "IBM", kCurrentPriceColumn)); }, kLimitMs));
    EXPECT_EQ(Cell(Summary(), "IBM", kCurrentPriceColumn), *ibmBoth);
    EXPECT_EQ(*unknown, kNoPrice);
    for (const QString& column : {kCurrentPriceColumn, kMarketValueColumn, kUnrealizedColumn})
        EXPECT_EQ(Cell(Summary(), "NOSUCHSYM", column), QString()) << "no price, no value";
    // The unknown symbol has an empty value cell, yet the total is still shown and has to match
    // the portfolio's own text.
    EXPECT_EQ(Cell(Summary(), kTotalsText, kMarketValueColumn), incomePortfolio->m_marketValueTotalText);
    EXPECT_FALSE(Shown(QStringLiteral("invalid")));
    ASSERT_TRUE(host->grab().save(halvtest::outputDir() + QStringLiteral("/portfolio-window-income.png")));

    // At close the two files are listed, and the link ends with "e".
    Close();
    EXPECT_EQ(RegNumber(kValueFileCount), 2u);
    EXPECT_EQ(Reg(kValueFileFormat.arg(1)), growth);
    EXPECT_EQ(Reg(kValueFileFormat.arg(2)), income);
    // Reads the log again on each call, because the feed is a separate process and may still be
    // writing when the window has closed.
    auto logged = [&] { return halvtest::LoggedLines(logPath, feed.level1); };
    // The "-" line is the last one logged for the link. Waiting for it ensures the list is
    // complete, so that the line before it can be checked as the window's final word.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged().contains("-"); }, kLimitMs));
    const QList<QByteArray> lines = logged();
    EXPECT_TRUE(lines.contains("S,SET CLIENT NAME,HalvNyro Ledgera"));
    // value() gives an empty array for an index out of range, so a log that is too short fails the
    // comparison and does not stop the test program.
    EXPECT_EQ(lines.value(lines.size() - 2), QByteArray("e"));
    // The whole run, close included, has to pass without a message box: reopening and pricing must
    // not leave a portfolio marked as changed.
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
}

// Takes the feed away from a working window. The loss has to show in the status label and in the
// greyed list, without a message box.
TEST_F(LedgeraWindow, ALostLinkIsShownAndItsValuesGreyed)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    LogIn();
    QTemporaryDir dir;
    ListFiles({WriteGrowth(dir)});
    Open();
    // The link must have delivered a price first; stopping the feed earlier would test a failed
    // connection and not a lost one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Priced(Cell(Summary(), "IBM", kCurrentPriceColumn)); }, kLimitMs));
    auto* status = window->findChild<QLabel*>(QStringLiteral("linkStatus"));
    ASSERT_NE(status, nullptr);
    // While the link is live the label is hidden and the list unmarked, so the checks after the
    // stop prove a change.
    EXPECT_TRUE(status->isHidden());
    EXPECT_FALSE(FeedLinkState::IsMarkedStale(Summary()));

    feed.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->LinkState().state() == FeedLinkState::State::Lost; }, kLimitMs));
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->text(), FeedLinkState::LostText());
    EXPECT_TRUE(FeedLinkState::IsMarkedStale(Summary()));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
}

// A feed that leaves a question unanswered: said and greyed, the link kept,
// and live again at its next line with no reopen.
TEST_F(LedgeraWindow, AFeedThatDoesNotAnswerIsShownGreyedAndLiveAgainOnTheSameLink)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    LogIn();
    QTemporaryDir dir;
    ListFiles({WriteGrowth(dir)});
    Open();
    // A price in the list shows that the link is live, which is the state the unanswered question
    // has to interrupt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Priced(Cell(Summary(), "IBM", kCurrentPriceColumn)); }, kLimitMs));
    auto* status = window->findChild<QLabel*>(QStringLiteral("linkStatus"));
    ASSERT_NE(status, nullptr);

    // Sets the state directly, so the test does not have to sit through 26 seconds of silence. The
    // number must come back in the label's text.
    window->LinkState().SetUnanswered(26); // where its socket reports
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->text(), window->LinkState().StatusText());
    EXPECT_TRUE(status->text().contains("has not answered for 26 s")) << status->text().toStdString();
    EXPECT_TRUE(FeedLinkState::IsMarkedStale(Summary()));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    ASSERT_TRUE(window->grab().save(halvtest::outputDir() + "/ledgera-unanswered.png"));

    window->LinkState().SetLive();
    EXPECT_TRUE(status->isHidden());
    EXPECT_FALSE(FeedLinkState::IsMarkedStale(Summary()));
    // The price is noted after the state is live again, so a different one can only have come over
    // the link that was kept.
    const QString price = Cell(Summary(), "IBM", kCurrentPriceColumn);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The feed is stepped from inside the wait, as one step may leave IBM's price as it
            // was. Stepping stops once the cell differs from the noted price.
            if (Cell(Summary(), "IBM", kCurrentPriceColumn) == price)
                feed.step(5);
            return Cell(Summary(), "IBM", kCurrentPriceColumn) != price;
        },
        kLimitMs));
}

// LogIn is left out here, which is the difference from the tests above. The window says so with
// kLoginText, and the symbol check then takes place when a selection fills the lists.
TEST_F(LedgeraWindow, WithoutLoginSymbolsAreCheckedOnceNotAtEverySelection)
{
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    QTemporaryDir dir;
    ListFiles({WriteGrowth(dir), WriteIncome(dir)});
    Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(kLoginText); }, kLimitMs));
    // Without the login no quotes were asked for: the next filling of the
    // lists checks the symbols, and the feed names the one it does not know.
    Select(QStringLiteral("Income"));
    const QString invalid = QStringLiteral("The following symbols are invalid: NOSUCHSYM");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(invalid); }, kLimitMs));
    // Both portfolios are checked, including symbols the feed does not know: m_quoted records that
    // a symbol was asked for, not that a price came.
    for (const auto& p : window->Portfolios())
        for (const auto& i : p->m_investments)
            EXPECT_TRUE(i->m_quoted) << i->m_symbol.toStdString() << ": asked for, so not asked again";
    // Going to Growth and back fills the lists twice more, which gives a repeated symbol check the
    // chance to show itself.
    Select(QStringLiteral("Growth"));
    Select(QStringLiteral("Income"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Priced(Cell(Summary(), "IBM", kCurrentPriceColumn)); }, kLimitMs));
    // Each matching box adds 1 to the count. More than one would mean that a selection had asked
    // about NOSUCHSYM again.
    int boxes = 0;
    for (const DialogRecord& r : script.shown(DialogKind::MessageBox))
        boxes += r.text.startsWith(invalid);
    EXPECT_EQ(boxes, 1);
}

// Answers Yes to each retry question, so the window has to stop by its own limit and not because
// the user gave up.
TEST_F(LedgeraWindow, WithoutAFeedAsksThreeTimesThenGivesUp)
{
    // The feed's ports are set to free ones where no test feed is started, so each connection
    // attempt fails.
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    QStringList asked;
    // The answer function also keeps the texts in the order they were asked. Boxes with another
    // caption are answered but not listed, so they cannot disturb the count of four.
    AnswerAll([&](const DialogRecord& r) {
        if (r.caption == kCaption)
            asked.append(r.text);
        return r.text.startsWith(QStringLiteral("Connection attempt")) ? IDYES : IDOK;
    });
    Open();
    // Four boxes are expected: three retry questions, numbered 1 to 3, and the final message that
    // ends the attempts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 4; }, kLimitMs));
    EXPECT_EQ(asked, (QStringList{kRetryText.arg(1), kRetryText.arg(2), kRetryText.arg(3),
                                  kCannotConnectText.arg(0)}));
    EXPECT_EQ(window->ConnectAttempts(), 3);
    // The window says the feed is not there.
    EXPECT_EQ(window->LinkState().state(), FeedLinkState::State::Absent);
    auto* status = window->findChild<QLabel*>(QStringLiteral("linkStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->text(), FeedLinkState::AbsentText());
}

// Drives both lists through their sort methods. The detail list's running balance makes sense only
// in ascending date order, so the cash column and the opening row have to leave with any other
// order and return with that one.
TEST_F(LedgeraWindow, ColumnClicksSortAndTheRunningBalanceComesBackByDate)
{
    WithoutFeed();
    QTemporaryDir dir;
    ListFiles({WriteGrowth(dir), WriteIncome(dir)});
    Open();
    CPortfolio* growth = window->Portfolios()[0].get();
    EXPECT_EQ(Detail()->RowData(0), kOpeningRow);
    EXPECT_EQ(Detail()->CellText(0, Detail()->ColumnIndex(kTransactionColumn)), kOpeningText);
    EXPECT_EQ(Column(Detail(), kCashBalanceColumn).constLast(), growth->m_currentBalanceText);
    // mid(1) skips the opening row, which is not one of the five transactions.
    EXPECT_EQ(Column(Detail(), kDateColumn).mid(1),
              (QStringList{"01/05/2026", "01/06/2026", "01/07/2026", "01/08/2026", "01/09/2026"}));

    // "Shares": the cash column and the opening balance go; rows by shares.
    window->SortDetailList(Detail()->ColumnIndex(kSharesColumn));
    EXPECT_EQ(Detail()->ColumnIndex(kCashBalanceColumn), -1);
    EXPECT_EQ(Detail()->FindRow(kOpeningRow), -1);
    // The order is by number: as text, "10.0000" and "100.0000" would come before "5.0000". The
    // deposit's empty cell comes first.
    EXPECT_EQ(Column(Detail(), kSharesColumn),
              (QStringList{"", "5.0000", "10.0000", "20.0000", "100.0000"}));
    // A second click turns it round.
    window->SortDetailList(Detail()->ColumnIndex(kSharesColumn));
    EXPECT_EQ(Column(Detail(), kSharesColumn).constFirst(), QStringLiteral("100.0000"));
    // "Date", last sorted ascending, goes descending first; then ascending
    // brings both back.
    window->SortDetailList(Detail()->ColumnIndex(kDateColumn));
    EXPECT_EQ(Column(Detail(), kDateColumn).constFirst(), QStringLiteral("01/09/2026"));
    EXPECT_EQ(Detail()->FindRow(kOpeningRow), -1);
    window->SortDetailList(Detail()->ColumnIndex(kDateColumn));
    EXPECT_EQ(Detail()->RowData(0), kOpeningRow);
    // ColumnIndex gives -1 for a column that is not there. The test stops here in that case, since
    // constLast below needs a list with entries.
    ASSERT_GE(Detail()->ColumnIndex(kCashBalanceColumn), 0);
    EXPECT_EQ(Column(Detail(), kCashBalanceColumn).constLast(), growth->m_currentBalanceText);

    // "Cost Basis" shows a short position's average sell, a long one's
    // average buy, and orders the long positions by it.
    EXPECT_EQ(Cell(Summary(), "IBM", kCostBasisColumn), growth->m_investments[2]->m_avgSellText);
    EXPECT_EQ(Cell(Summary(), "MSFT", kCostBasisColumn), growth->m_investments[0]->m_avgBuyText);
    Select(QStringLiteral("Income"));
    // mid(0, 2) takes the two holdings and leaves out the blank and Totals rows that follow them.
    EXPECT_EQ(Column(Summary(), kSymbolColumn).mid(0, 2), (QStringList{"IBM", "NOSUCHSYM"}));
    // The first click sorts ascending: NOSUCHSYM, bought at 4, comes before IBM, bought at 118.
    window->SortSummaryList(Summary()->ColumnIndex(kCostBasisColumn));
    EXPECT_EQ(Column(Summary(), kSymbolColumn).mid(0, 2), (QStringList{"NOSUCHSYM", "IBM"}));
    // Sorting moves the holdings only; the Totals row has to stay last in either direction.
    EXPECT_EQ(Summary()->RowData(Summary()->RowCount() - 1), kTotalsRow);
    window->SortSummaryList(Summary()->ColumnIndex(kCostBasisColumn));
    EXPECT_EQ(Column(Summary(), kSymbolColumn).mid(0, 2), (QStringList{"IBM", "NOSUCHSYM"}));

    // The sort changed the portfolio: closing asks to save it.
    Close();
    EXPECT_TRUE(Shown(kSaveOnCloseText.arg(QStringLiteral("Growth"))));
    EXPECT_TRUE(Shown(kSaveOnCloseText.arg(QStringLiteral("Income"))));
}

// The host's close asks about a changed portfolio while the window still
// shows, and only once: the window's own end does not ask again.
TEST_F(LedgeraWindow, TheCloseQuestionComesWhileTheWindowShowsAndOnce)
{
    // Ports without a feed are set here directly because this test gives its own answers to the
    // questions.
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(),
                             halvtest::freePort());
    // Whether the window shows can be known only while the question is open, so the answer
    // function records it at that moment for the check afterwards.
    bool shownWhenAsked = false;
    AnswerAll([&](const DialogRecord& r) {
        if (r.text.contains(kSaveOnCloseText.arg(QStringLiteral("Growth"))))
            shownWhenAsked = window && window->isVisible();
        // No to each yes or no question lets the close go on without saving, so the portfolio is
        // still marked as changed when the window itself ends. That is what could bring a second
        // question.
        return r.flags & MB_YESNO ? IDNO : IDOK;
    });
    QTemporaryDir dir;
    ListFiles({WriteGrowth(dir)});
    Open();
    window->Portfolios()[0]->m_fileInfo->MarkChanged();
    // This is the message by which the host announces the close. It is sent by itself first, so
    // that the question is seen to belong to it and not to the window's end in Close below.
    sendMessage(ctrl->hwnd(), WM_POPUP_CLOSING, 0, 0);
    EXPECT_TRUE(shownWhenAsked);
    Close();
    // The count covers both the message and the Close after it, so a question repeated at the
    // window's end would make it 2.
    int asked = 0;
    for (const DialogRecord& r : script.shown(DialogKind::MessageBox))
        asked += r.text.contains(kSaveOnCloseText.arg(QStringLiteral("Growth")));
    EXPECT_EQ(asked, 1);
}

// At the close the user chooses to save, and the save fails (a read-only
// file): the window stays with its edits, and the next close asks again.
TEST_F(LedgeraWindow, AFailedSaveAtTheCloseKeepsTheWindowOpen)
{
    SaveAtEveryQuestionWithoutAFeed();
    QTemporaryDir dir;
    const QString growth = WriteGrowth(dir);
    ListFiles({growth});
    Open();
    CPortfolio* p = window->Portfolios()[0].get();
    // The new name is in memory only, which gives the test two uses of it: it appears in the save
    // question, and in the file once a save has succeeded.
    p->m_name = QStringLiteral("Growth Edited");
    p->m_fileInfo->MarkChanged();
    // The original permissions are kept to be put back exactly before the second close.
    const QFile::Permissions writable = QFile::permissions(growth);
    ASSERT_TRUE(QFile::setPermissions(growth, QFile::ReadOwner | QFile::ReadGroup));
    // Counts over all boxes shown so far, so the results build up: 1 after the first close, 2
    // after the second.
    const auto asked = [&] {
        int n = 0;
        for (const DialogRecord& r : script.shown(DialogKind::MessageBox))
            n += r.text.contains(kSaveOnCloseText.arg(QStringLiteral("Growth Edited")));
        return n;
    };

    // The reply to the message decides the close: kPopupKeepOpen holds the host back, while 0 lets
    // it go on.
    EXPECT_EQ(sendMessage(ctrl->hwnd(), WM_POPUP_CLOSING, 0, 0), kPopupKeepOpen);
    EXPECT_EQ(asked(), 1);
    // The failure is told after the question, so it has to be the last box shown.
    EXPECT_TRUE(script.shown(DialogKind::MessageBox).back().text.contains(QStringLiteral("read-only")));
    // The control must still hold the same window. The portfolio pointer p depends on this, as the
    // checks below go on using it.
    ASSERT_EQ(window, ctrl->Dialog());
    EXPECT_TRUE(p->m_fileInfo->IsModified());
    EXPECT_EQ(p->m_name, QStringLiteral("Growth Edited"));

    // Writable again: the next close asks again, saves and lets the window go.
    ASSERT_TRUE(QFile::setPermissions(growth, writable));
    EXPECT_EQ(sendMessage(ctrl->hwnd(), WM_POPUP_CLOSING, 0, 0), 0);
    EXPECT_EQ(asked(), 2);
    // The message saves but does not destroy the window, so p can still be read until Close.
    EXPECT_FALSE(p->m_fileInfo->IsModified());
    Close();
    // The file is read afresh from disk, which proves the second save was written and not just
    // marked as done.
    auto saved = PortfolioFile::Read(growth);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->m_name, QStringLiteral("Growth Edited"));
    // The portfolio was no longer changed when Close ran, so the count stays at 2.
    EXPECT_EQ(asked(), 2);
}

// A close the window cannot stop (the bar's exit) after the save the user
// asked for failed: the edits go to a copy of a new name, beside the file or,
// its folder gone, in the base folder; the file itself is left as it was and
// stays the one listed to reopen.
TEST_F(LedgeraWindow, AFailedSaveAtAForcedCloseKeepsTheEditsInACopy)
{
    SaveAtEveryQuestionWithoutAFeed();
    // Reads the raw bytes, so that any rewriting of the original file shows, even one that would
    // leave the same portfolio in it.
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString baseFolder = CHalvRegBase().GetBaseFolder();
    // A copy left in the base folder by an earlier run would push the third case on to the name
    // "growth (recovered 2).prt".
    QDir(baseFolder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(baseFolder));
    enum class Refusal { ReadOnlyFile, FolderGone };
    struct Case {
        Refusal refusal;
        const char* kept; // the copy's name, in the file's folder or the base one
    };
    // The order of the cases matters. The first leaves its copy in the shared folder, so the
    // second has to take the next free name. The third removes that folder, and its copy goes to
    // the emptied base folder under the first name again.
    const Case cases[] = {{Refusal::ReadOnlyFile, "growth (recovered).prt"},
                          {Refusal::ReadOnlyFile, "growth (recovered 2).prt"},
                          {Refusal::FolderGone, "growth (recovered).prt"}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        const QString growth = WriteGrowth(dir);
        // Taken before the save is refused, for comparison after the close.
        const QByteArray before = bytesOf(growth);
        ListFiles({growth});
        Open();
        CPortfolio* p = window->Portfolios()[0].get();
        p->m_name = QStringLiteral("Growth Edited");
        p->m_fileInfo->MarkChanged();
        // The save is made to fail after the window has read the file: either the file stays and
        // cannot be written, or its whole folder is gone.
        if (c.refusal == Refusal::ReadOnlyFile)
            ASSERT_TRUE(QFile::setPermissions(growth, QFile::ReadOwner | QFile::ReadGroup));
        else
            ASSERT_TRUE(QDir(dir.path()).removeRecursively());
        // Forgets the boxes of the rounds before, so the recovery message checked below has to
        // come from this one.
        script.clearShown();
        Close();

        const QString copy = QDir(c.refusal == Refusal::ReadOnlyFile ? dir.path() : baseFolder).filePath(c.kept);
        auto kept = PortfolioFile::Read(copy);
        ASSERT_TRUE(kept) << "no copy at " << copy.toStdString();
        EXPECT_EQ(kept->m_name, QStringLiteral("Growth Edited"));
        // The copy has to be a whole portfolio, with all three of Growth's holdings, and not just
        // the edited name.
        EXPECT_EQ(kept->m_investments.size(), 3u);
        EXPECT_TRUE(Shown(kRecoveryKeptText.arg(QStringLiteral("Growth Edited"), copy)));
        // With the folder gone there is no original to compare, so these checks apply to the
        // read-only cases.
        if (c.refusal == Refusal::ReadOnlyFile) {
            EXPECT_EQ(bytesOf(growth), before);
            EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kSettingsKey, kValueFileFormat.arg(1)), growth);
            // The next round writes growth.prt again under the same path, which needs the write
            // permission back.
            ASSERT_TRUE(QFile::setPermissions(growth, QFile::ReadOwner | QFile::WriteOwner));
        } else {
            ASSERT_TRUE(QDir().mkpath(dir.path()));
        }
    }
}

// Drags both bars with mouse events and follows the result from the panes to the registry, then to
// a second window.
TEST_F(LedgeraWindow, DraggedBarsAreStoredAtClose)
{
    WithoutFeed();
    Open(QSize(800, 500));
    CSplitter* vertical = window->VerticalBar();
    CSplitter* horizontal = window->HorizontalBar();
    EXPECT_EQ(vertical->objectName(), QStringLiteral("30102"));
    EXPECT_EQ(horizontal->objectName(), QStringLiteral("30101"));
    // The summary height is counted from the top of the panes, so this offset has to be taken off
    // each position in the window.
    const int band = window->Panes().treeTop;

    // The bar follows the mouse; where it is let go counts.
    QTest::mousePress(vertical, Qt::LeftButton, {}, QPoint(0, 20));
    const int pressedAt = vertical->x();
    // Mouse positions are relative to the bar. Moving from 0 to 60 shifts the bar by 60, after
    // which the held point is at 0 within it again.
    QTest::mouseMove(vertical, QPoint(60, 20));
    EXPECT_EQ(vertical->x(), pressedAt + 60);
    const int x = vertical->mapToParent(QPoint(0, 20)).x();
    // The release uses 0 and not 60, because the bar has already moved under the mouse; 60 would
    // let it go another 60 pixels to the right.
    QTest::mouseRelease(vertical, Qt::LeftButton, {}, QPoint(0, 20));
    // The bar's place is split between its neighbours: with x = 260 the tree is 259 wide and the
    // summary starts at 261.
    EXPECT_EQ(window->Panes().treeWidth, x - 1);
    EXPECT_EQ(window->Tree()->width(), x - 1);
    EXPECT_EQ(Summary()->x(), x + 1);

    QTest::mousePress(horizontal, Qt::LeftButton, {}, QPoint(30, 1));
    // No move is sent for this bar, so the release alone has to place it. The target is worked out
    // before the release, as the bar then moves and the same local point would map elsewhere.
    const int y = horizontal->mapToParent(QPoint(30, 91)).y();
    QTest::mouseRelease(horizontal, Qt::LeftButton, {}, QPoint(30, 91));
    // With y = 250 and the panes starting at 30, the summary is 219 high and the detail list
    // starts at 252.
    EXPECT_EQ(window->Panes().summaryHeight, y - 1 - band);
    EXPECT_EQ(Summary()->height(), y - 1 - band);
    EXPECT_EQ(Detail()->y(), y + 2);

    Close();
    EXPECT_EQ(RegNumber(kValueTreeWidth), uint32_t(x - 1));
    EXPECT_EQ(RegNumber(kValueTopHeight), uint32_t(y - 1 - band));
    const auto rect = RegistryStore::value(RegRoot::CurrentUser, kSettingsKey, kValueWindowRect);
    ASSERT_TRUE(rect);
    // Sixteen bytes is the size of a Win32 RECT, four coordinates of 32 bits each.
    EXPECT_EQ(rect->data.size(), 16);
    // Every portfolio was closed (there was none): no file to reopen.
    EXPECT_EQ(RegNumber(kValueFileCount), 0xFFFFFFFFu);

    // The next window opens with those sizes.
    Open(QSize(800, 500));
    EXPECT_EQ(window->Tree()->width(), x - 1);
    EXPECT_EQ(Summary()->height(), y - 1 - band);
}

// Sends lines straight to the window's message handler, in the place of a feed. Each refused line
// has to leave the prices as they were, first with no price known and later with a good one.
TEST_F(LedgeraWindow, BadFeedLinesChangeNothing)
{
    WithoutFeed();
    QTemporaryDir dir;
    ListFiles({WriteGrowth(dir)});
    Open();
    CPortfolio* growth = window->Portfolios()[0].get();
    // sendMessage returns after the line has been handled, so the caller's pointer need only last
    // for the call and the result can be checked at once.
    auto feedLine = [&](MsgId msg, const char* line) {
        sendMessage(window->GetSafeHwnd(), msg, 0, reinterpret_cast<LParam>(line));
    };
    // Covers missing fields, an empty and a non-numeric price, an empty symbol, an unknown first
    // letter and an empty line.
    for (const char* line : {"Q", "Q,IBM", "P,IBM,x", "Q,IBM,1,", "Q,IBM,1,abc", "P,,1,,", "Z,IBM,1,50", ""})
        feedLine(WM_FEED_QUOTE_LINE, line);
    // A null pointer in place of a line has to be ignored as well.
    sendMessage(window->GetSafeHwnd(), WM_FEED_QUOTE_LINE, 0, 0);
    for (const auto& i : growth->m_investments)
        EXPECT_EQ(i->m_currentPriceText, kNoPrice) << i->m_symbol.toStdString();
    // The stored text is kNoPrice, but the list shows an empty cell for it.
    EXPECT_EQ(Cell(Summary(), "IBM", kCurrentPriceColumn), QString());
    // These answers name nothing to report: no field, an empty field, separators with no names
    // between them, and a name under r97.
    for (const char* line : {"r99", "r99,", "r98,\x05\x05", "r97,IBM"})
        feedLine(WM_FEED_CHECKED_SYMBOLS, line);
    EXPECT_FALSE(Shown(QStringLiteral("symbols")));

    // A good line is taken, padded to four decimals.
    feedLine(WM_FEED_QUOTE_LINE, "Q,IBM,x,131.5,");
    EXPECT_EQ(Cell(Summary(), "IBM", kCurrentPriceColumn), QStringLiteral("131.5000"));
    EXPECT_EQ(Cell(Summary(), "IBM", kMarketValueColumn), growth->m_investments[2]->m_marketValueText);
    // Values that are no price a market gives leave the last good one.
    const QString value = growth->m_investments[2]->m_marketValueText;
    // Some of these do parse as numbers, so parsing alone is not enough: NaN and the infinities
    // have to be refused, as do finite values of 1000000000 and 1e308. Dates in the price field
    // are refused too.
    for (const char* line : {"Q,IBM,x,NaN,", "Q,IBM,x,nan,", "Q,IBM,x,inf,", "Q,IBM,x,-inf,", "Q,IBM,x,1e308,",
                             "Q,IBM,x,1000000000,", "Q,IBM,x,00/00/0000,", "Q,IBM,x,0000-00-00,"}) {
        SCOPED_TRACE(line);
        feedLine(WM_FEED_QUOTE_LINE, line);
        EXPECT_EQ(Cell(Summary(), "IBM", kCurrentPriceColumn), QStringLiteral("131.5000"));
        EXPECT_EQ(Cell(Summary(), "IBM", kMarketValueColumn), value);
    }
    // Zero and below are prices (a spread trades there): shown and valued.
    for (const auto& [line, shown] : {std::pair{"Q,IBM,x,-1.25,", "-1.2500"}, std::pair{"Q,IBM,x,0,", "0.0000"},
                                      std::pair{"Q,IBM,x,12 1/2,", "12.50"}}) {
        SCOPED_TRACE(line);
        feedLine(WM_FEED_QUOTE_LINE, line);
        EXPECT_EQ(Cell(Summary(), "IBM", kCurrentPriceColumn), QString::fromLatin1(shown));
        EXPECT_EQ(Cell(Summary(), "IBM", kMarketValueColumn), growth->m_investments[2]->m_marketValueText);
    }
    // The byte 5 separates the names and is shown as a comma and a space. The escape ends before X
    // because X is no hex digit; a name starting with a digit or a letter from A to F would be
    // read as part of it.
    feedLine(WM_FEED_CHECKED_SYMBOLS, "r99,AB\x05XY");
    EXPECT_TRUE(Shown(QStringLiteral("The following symbols are invalid: AB, XY")));
}

// A second control in the same process gets no window and says why. Closing the first has to free
// the place, so that a third control gets one.
TEST_F(LedgeraWindow, OneCopyPerProcess)
{
    WithoutFeed();
    Open();
    QWidget secondHost;
    auto* second = new CPort1Ctrl(&secondHost);
    EXPECT_EQ(second->Dialog(), nullptr);
    EXPECT_TRUE(Shown(kOneCopyText));
    Close();
    EXPECT_FALSE(CPort1Ctrl::HasWindow());
    auto* third = new CPort1Ctrl(&secondHost);
    EXPECT_NE(third->Dialog(), nullptr);
}

// Prints a portfolio too long for one page to a PDF, then reads the pages' text back. The page
// header has to be on both, the section heading on the first only.
TEST_F(LedgeraWindow, ReportBreaksAfterLine53WithTheHeaderRepeated)
{
    WithoutFeed();
    QTemporaryDir dir;
    ListFiles({WriteLong(dir, 60)});
    Open();
    // The 60 transactions and the opening row make 61 rows, more than the 53 lines of a page even
    // without the summary.
    ASSERT_EQ(Detail()->RowCount(), 61);
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    // The answer is set before printing and sends the output to a PDF file.
    script.answerPrint(pdf);
    window->PrintReport();
    ASSERT_EQ(script.count(DialogKind::Print), 1);
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    ASSERT_EQ(document.pageCount(), 2);
    const QString header = QStringLiteral("Ledgera Report for Ledgera: Trading Account");
    // Times New Roman, or a face with its metrics that this desktop has.
    const QString face = CLedgeraReport::Face();
    EXPECT_TRUE(face == kReportFace || kReportFallbackFaces.contains(face)) << face.toStdString();
    // The last fallback face is exempt from this check, so a desktop that has none of the others
    // can still pass.
    if (face != kReportFallbackFaces.constLast()) {
        // QFont holds the family asked for, while QFontInfo tells the one in use, so a silent
        // replacement shows here. startsWith allows for a longer family name.
        const QString used = QFontInfo(QFont(face)).family();
        EXPECT_TRUE(used.startsWith(face)) << used.toStdString();
    }
    QDir().mkpath(halvtest::outputDir());
    for (int page = 0; page < document.pageCount(); ++page) {
        const QString text = document.getAllText(page).text();
        EXPECT_TRUE(text.contains(header)) << page;
        const QSizeF points = document.pagePointSize(page);
        // Page sizes are in points of 1/72 inch, so a page of 612 by 792 points gives an image of
        // 918 by 1188 pixels.
        const QImage image = document.render(page, (points * 1.5).toSize());
        EXPECT_TRUE(image.save(halvtest::outputDir() + QStringLiteral("/portfolio-report-page%1.png").arg(page + 1)));
    }
    const QString first = document.getAllText(0).text();
    EXPECT_TRUE(first.contains(QStringLiteral("Summary Information")));
    EXPECT_TRUE(first.contains(QStringLiteral("Detail Information")));
    EXPECT_TRUE(first.contains(kOpeningText));
    // The last transaction and the final balance are on the second page.
    const QString second = document.getAllText(1).text();
    EXPECT_TRUE(second.contains(window->Portfolios()[0]->m_currentBalanceText));
    EXPECT_FALSE(second.contains(QStringLiteral("Detail Information")));

    // An empty window has nothing to print.
    Close();
    // The close has listed long.prt for reopening, so the list is emptied to get a window without
    // a portfolio.
    ListFiles({});
    Open();
    window->PrintReport();
    // The count still includes the first print, so 1 means that no second print dialog came up.
    EXPECT_EQ(script.count(DialogKind::Print), 1);
}

TEST_F(LedgeraWindow, OpenTakesSeveralFilesAtOnceAndRefusesOneOpenAlready)
{
    WithoutFeed();
    QTemporaryDir dir;
    const QString growth = WriteGrowth(dir), income = WriteIncome(dir);
    // With an empty list the window starts without portfolios, so what the tree shows later came
    // through the Open command.
    ListFiles({});
    Open();
    CPortTreeCtrl* tree = window->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 0);

    // Two chosen together: both read, the ones with investments expanded,
    // the first selected.
    script.answerFile(growth + QLatin1Char('\n') + income);
    window->OpenPortfolios();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Growth"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Income"));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));

    // One already open is not read twice; cancelling reads nothing.
    script.answerFile(income);
    window->OpenPortfolios();
    EXPECT_EQ(tree->topLevelItemCount(), 2);
    window->OpenPortfolios();
    EXPECT_EQ(tree->topLevelItemCount(), 2);
}

// Checks both the order and the style of each tree item after a large file is read in one go.
TEST_F(LedgeraWindow, ALargePortfolioOpensWithItsInvestmentsInSymbolOrder)
{
    // Enough investments that the tree's style table grows many times over
    // while they are added, in an order far from sorted.
    constexpr int kCount = 3000;
    WithoutFeed();
    QTemporaryDir dir;
    CPortfolio p;
    p.m_name = QStringLiteral("Large");
    p.m_treeColor = 0x008000;
    // 7919 and 3000 share no factor, so each number from 0 to 2999 comes up once, in scattered
    // order: S0, S1919, S838 and so on. The largest product, about 23.7 million, fits an int.
    for (int n = 0; n < kCount; ++n)
        Holding(p, QByteArray("S").append(QByteArray::number(n * 7919 % kCount)).constData(), {});
    const QString path = dir.filePath(QStringLiteral("large.prt"));
    ASSERT_TRUE(p.WriteFile(path));
    ListFiles({});
    Open();
    script.answerFile(path);
    window->OpenPortfolios();
    CPortTreeCtrl* tree = window->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    ASSERT_EQ(top->childCount(), kCount);
    QStringList symbols;
    for (int i = 0; i < kCount; ++i) {
        symbols.append(top->child(i)->text(0));
        // Each item is asked for its style after all have been added, so an entry lost or mixed up
        // while the table grew would show.
        const CPortTreeCtrl::TextStyle* style = tree->ItemStyle(top->child(i));
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->color, 0x008000u);
    }
    // The order is that of text and not of numbers: S10 comes before S2.
    QStringList sorted = symbols;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(symbols, sorted);
}

// Works through the toolbar's actions and the modal dialogs they open, checking the portfolio, the
// tree and the actions' enabled state after each.
TEST_F(LedgeraWindow, AddNewCreatesAndSelectsThePortfolioAndTheToolbarRecordsCash)
{
    WithoutFeed();
    ListFiles({});
    // The one-step dialog: the wizard is switched off.
    RegistryStore::writeDword(RegRoot::CurrentUser, kSettingsKey, kValueUseWizard, 0);
    Open();
    // The actions are found by object name, which is their command number as text.
    auto* addNew = window->findChild<QAction*>(QStringLiteral("32768"));
    auto* save = window->findChild<QAction*>(QStringLiteral("32822"));
    ASSERT_TRUE(addNew && save);
    EXPECT_TRUE(addNew->isEnabled());
    EXPECT_FALSE(save->isEnabled());

    // The function has to be registered before the trigger, because the modal dialog holds up
    // trigger() until it is closed.
    auto* watcher = ModalWatcher::onNextModal([](QWidget* dialog) {
        auto* add = qobject_cast<AddPortDlg*>(dialog);
        ASSERT_NE(add, nullptr);
        add->NameBox()->setText(QStringLiteral("Test"));
        add->TrackBox()->click();
        add->BalanceBox()->setText(QStringLiteral("1000"));
        add->accept();
    });
    addNew->trigger();
    // Confirms that the dialog did come up, since the checks inside the function do not run
    // without it.
    EXPECT_TRUE(watcher->fired());
    ASSERT_EQ(window->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(window->Tree()->currentItem()->text(0), QStringLiteral("Test"));
    CPortfolio* p = window->CurrentPortfolio();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_name, QStringLiteral("Test"));
    EXPECT_TRUE(p->m_tracksBalance);
    EXPECT_DOUBLE_EQ(p->m_currentBalance, 1000.0);
    EXPECT_TRUE(save->isEnabled());

    // A deposit through the toolbar shows in the detail list at once.
    auto* cash = window->findChild<QAction*>(QStringLiteral("32807"));
    ASSERT_TRUE(cash && cash->isEnabled());
    const int rowsBefore = Detail()->RowCount();
    ModalWatcher::onNextModal([](QWidget* dialog) {
        auto* deposit = qobject_cast<CAddCashTrans*>(dialog);
        ASSERT_NE(deposit, nullptr);
        deposit->AmountBox()->setText(QStringLiteral("200"));
        deposit->accept();
    });
    cash->trigger();
    // The opening 1000 and the deposit of 200 make 1200, recalculated by the time trigger()
    // returns.
    EXPECT_DOUBLE_EQ(p->m_currentBalance, 1200.0);
    EXPECT_EQ(Detail()->RowCount(), rowsBefore + 1);

    // Cancel adds nothing.
    ModalWatcher::onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    addNew->trigger();
    EXPECT_EQ(window->Tree()->topLevelItemCount(), 1);
}

// Compares the menus of an empty window with those after a portfolio is opened, by looking at
// which actions are enabled.
TEST_F(LedgeraWindow, ContextMenusFollowWhetherAPortfolioIsOpen)
{
    WithoutFeed();
    ListFiles({});
    Open();
    // Nothing open: the Main menu offers Add New, Open and Help only.
    std::unique_ptr<QMenu> empty(window->BuildContextMenu(CPortfolioMenus::kMainMenu, window));
    QStringList enabled;
    for (QAction* a : empty->actions())
        if (!a->isSeparator() && a->isEnabled())
            enabled << a->objectName();
    // The names are compared in menu order, so moving an entry fails this check as well as
    // enabling another.
    EXPECT_EQ(enabled, (QStringList{"32768", "32828", "57670"}));

    QTemporaryDir dir;
    script.answerFile(WriteGrowth(dir));
    window->OpenPortfolios();
    QDir().mkpath(halvtest::outputDir());
    for (CPortfolioMenus::Menu menu : {CPortfolioMenus::kMainMenu, CPortfolioMenus::kInvestmentMenu,
                                       CPortfolioMenus::kTransactionMenu, CPortfolioMenus::kCashMenu,
                                       CPortfolioMenus::kOpeningMenu}) {
        std::unique_ptr<QMenu> popup(window->BuildContextMenu(menu, window));
        // With a portfolio open, all five menus have to offer each of their entries; separators
        // are passed over.
        for (QAction* a : popup->actions())
            EXPECT_TRUE(a->isSeparator() || a->isEnabled()) << menu << " " << a->text().toStdString();
        // popup() returns at once, unlike exec(), so the test can wait for the menu to appear,
        // save its picture and close it.
        popup->popup(window->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
        EXPECT_TRUE(popup->grab().save(halvtest::outputDir() + QStringLiteral("/portfolio-menu-%1.png").arg(menu)));
        popup->close();
    }
}
