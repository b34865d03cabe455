// The chain live against nyrolink: a symbol and Enter in the host fill the
// calls and puts, watch every option once, colour the ticks, and keep the
// level-1 grid and the rows live; the next symbol unwatches the old chain
// in the order the window promises. Also the lost-link state and a request
// that finds no lookup link. The greeks once the fundamental lines are in,
// also with the feed's clock running, in the "always" mode after a Last
// change, and the timer mode's pane. The export of a real reply and the
// old chain unwatched when the criteria are confirmed.
#include "controls/optionchains/engine/optionchainsconstants.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/chaincommands.h"
#include "controls/optionchains/window/chaingreeks.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "controls/optionchains/window/optionchainsctrl.h"
#include "controls/optionchains/window/putsgrid.h"

#include "chainregistry.h"
#include "common/colorswatch.h"
#include "common/splitcommalist.h"
#include "controls/pricetext/pricetext.h"
#include "feedwire/feedports.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"
#include "common/feedlinkstate.h"
#include "outside/grid/gridctrl.h"
#include "platform/leadingnumber.h"
#include "platform/windowmessages.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QAction>
#include <QComboBox>
#include <QAbstractButton>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::optionchains;

namespace {

QStringList feedArguments(const QString& logPath, bool manualClock)
{
    // Today's session, so the expiries lie ahead of the window's clock.
    QStringList arguments{"--news-interval", "0", "--log", logPath, "--start",
                          QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 09:30:00"))};
    if (manualClock)
        arguments.prepend(QStringLiteral("--manual-clock"));
    return arguments;
}

class ChainLive : public ::testing::Test {
protected:
    ChainLive() : ChainLive(true) {}
    explicit ChainLive(bool manualClock)
        : logPath(halvtest::tempRoot() + QStringLiteral("/nyrolink-live.log")),
          feed(halvtest::TestFeed::Where::Process, feedArguments(logPath, manualClock))
    {
        QFile::remove(logPath);
    }
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        host = std::make_unique<QWidget>();
        host->setWindowTitle(QStringLiteral("Option Chains"));
        host->resize(1100, 560);
        control = new COptionchainsCtrl(host.get());
        control->setGeometry(host->rect());
        host->show();
    }
    // Typed into the symbol box, then Enter in the host.
    void type(const QString& text) const
    {
        control->MainWindow()->SymbolBox()->setEditText(text);
        sendMessage(control->hwnd(), WM_POPUP_RETURN_KEY);
    }
    QList<QByteArray> logged() const
    {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
    }
    QString logPath;
    halvtest::TestFeed feed;
    std::unique_ptr<QWidget> host;
    COptionchainsCtrl* control = nullptr;
};

// The lines the window sent on one port, in order, without the log's marks.
QStringList sentOn(const QList<QByteArray>& log, quint16 port)
{
    QStringList lines;
    const QByteArray prefix = QByteArray::number(port) + ' ';
    for (const QByteArray& entry : log) {
        if (!entry.startsWith(prefix))
            continue;
        const QByteArray rest = entry.mid(prefix.size());
        const qsizetype blank = rest.indexOf(' ');
        const QByteArray line = blank < 0 ? QByteArray() : rest.mid(blank + 1);
        if (line != "+" && line != "-")
            lines << QString::fromLatin1(line).trimmed();
    }
    return lines;
}

QStringList rowSymbols(CGridCtrl* grid)
{
    QStringList symbols;
    for (int row = 1; row < grid->GetRowCount(); ++row)
        symbols << grid->GetItemText(row, 0);
    return symbols;
}

int column(CGridCtrl* grid, const char* name)
{
    for (int c = 0; c < grid->GetColumnCount(); ++c)
        if (grid->GetItemText(0, c) == QLatin1String(name))
            return c;
    return -1;
}

TEST_F(ChainLive, IbmAndEnterShowsALiveChain)
{
    QWidget* popup = host.get();
    COptChainsMainDlg& chain = *control->MainWindow();
    CGridCtrl* calls = chain.CallsGrid();
    CGridCtrl* puts = chain.PutsGrid();
    CGridCtrl* level1 = chain.Level1Grid();
    QLabel* status = chain.StatusPart(0);
    type(QStringLiteral("ibm"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() == "Ready"; }, halvtest::kWaitLimitMs)) << status->text().toStdString();
    EXPECT_EQ(popup->windowTitle(), "IBM - Option Chains");
    const QStringList callSymbols = rowSymbols(calls);
    const QStringList putSymbols = rowSymbols(puts);
    ASSERT_FALSE(callSymbols.isEmpty());
    EXPECT_EQ(callSymbols.size(), putSymbols.size());
    for (const QString& s : callSymbols)
        EXPECT_TRUE(s.startsWith(u"IBM") && s.contains(u'C')) << s.toStdString();

    // Values come in; the clock makes trades, which colour and mark.
    const int last = column(calls, "Last");
    const int change = column(calls, "Change");
    const int days = column(calls, "Days to Exp");
    const int strike = column(calls, "Strike");
    ASSERT_GE(last, 0);
    const QColor up = CColorSwatch::ToQColor(kDefaultUpColor);
    const QColor down = CColorSwatch::ToQColor(kDefaultDownColor);
    const auto ticked = [&](CGridCtrl* grid, int col) {
        for (int row = 1; row < grid->GetRowCount(); ++row) {
            const QColor c = grid->GetItemFgColour(row, col);
            if (c == up || c == down)
                return true;
        }
        return false;
    };
    const auto trendMarked = [&] {
        const QString trend = level1->GetItemText(2, 5);
        return trend.contains(QChar(173)) || trend.contains(QChar(175));
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            feed.step(5);
            return ticked(calls, last) && ticked(puts, change) && trendMarked();
        },
        60000))
        << "no tick colours or marks";
    EXPECT_FALSE(level1->GetItemText(0, 1).isEmpty());
    EXPECT_FALSE(level1->GetItemText(2, 3).isEmpty());
    int withDays = 0;
    for (int row = 1; row < calls->GetRowCount(); ++row) {
        EXPECT_FALSE(calls->GetItemText(row, strike).isEmpty()) << row;
        if (calls->GetItemText(row, days).toInt() >= 1)
            ++withDays;
    }
    EXPECT_GT(withDays, 0);

    // Every option and the underlying watched; options once each.
    ASSERT_TRUE(feed.step(1));
    const QStringList level1Lines = sentOn(logged(), feed.level1);
    for (const QStringList& list : {callSymbols, putSymbols})
        for (const QString& s : list)
            EXPECT_EQ(level1Lines.count(u'w' + s), 1) << s.toStdString();
    EXPECT_TRUE(level1Lines.contains(QStringLiteral("wIBM")));
    EXPECT_TRUE(sentOn(logged(), feed.lookup).contains(QStringLiteral("CEO,IBM,pc,,1,F,0,0.000000,0.000000,")));

    chain.Command(ID_AUTOSIZE)->trigger();
    popup->grab().save(halvtest::outputDir() + QStringLiteral("/optionchains-live.png"));

    // Another symbol: the old chain unwatched, the new underlying watched,
    // the old chain unwatched again, then the request.
    const qsizetype before = level1Lines.size();
    type(QStringLiteral("MSFT"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->windowTitle() == "MSFT - Option Chains" && status->text() == "Ready"; },
                                halvtest::kWaitLimitMs));
    ASSERT_TRUE(feed.step(1));
    const QStringList after = sentOn(logged(), feed.level1).mid(before);
    QStringList unwatch{QStringLiteral("rIBM")};
    for (const QStringList& list : {callSymbols, putSymbols})
        for (const QString& s : list)
            unwatch << u'r' + s;
    const QStringList expected = unwatch + QStringList{QStringLiteral("wMSFT")} + unwatch;
    ASSERT_GE(after.size(), expected.size());
    EXPECT_EQ(after.mid(0, expected.size()), expected);
    EXPECT_EQ(rowSymbols(calls).filter(QStringLiteral("IBM")).size(), 0);
    EXPECT_TRUE(sentOn(logged(), feed.lookup).contains(QStringLiteral("CEO,MSFT,pc,,1,F,0,0.000000,0.000000,")));
}


// The rows of a grid that show a fair value.
QList<int> pricedRows(CGridCtrl* grid)
{
    QList<int> rows;
    const int fair = column(grid, "FairValue");
    for (int row = 1; row < grid->GetRowCount(); ++row)
        if (!grid->GetItemText(row, fair).isEmpty())
            rows << row;
    return rows;
}

double number(CGridCtrl* grid, int row, const char* name)
{
    return CPriceText(grid->GetItemText(row, column(grid, name))).Value();
}

TEST_F(ChainLive, GreeksFillBothGridsOnceTheFundamentalLinesAreIn)
{
    QWidget* popup = host.get();
    COptChainsMainDlg& chain = *control->MainWindow();
    CGridCtrl* calls = chain.CallsGrid();
    CGridCtrl* puts = chain.PutsGrid();
    type(QStringLiteral("IBM"));
    // Nothing asks for them: the sort timer after the F lines prices the rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pricedRows(calls).isEmpty() && !pricedRows(puts).isEmpty(); }, 30000))
        << "no greeks in the grids";
    const int delta = column(calls, "Delta");
    for (int row : pricedRows(calls)) {
        const QString text = calls->GetItemText(row, delta);
        if (text != QLatin1String(kNotAvailable)) {
            EXPECT_GE(CPriceText(text).Value(), 0.0) << "call row " << row;
        }
    }
    int putsPriced = 0;
    for (int row : pricedRows(puts)) {
        const QString text = puts->GetItemText(row, delta);
        if (text == QLatin1String(kNotAvailable))
            continue;
        EXPECT_LE(CPriceText(text).Value(), 0.0) << "a put priced as a call in row " << row;
        ++putsPriced;
    }
    EXPECT_GT(putsPriced, 0);
    EXPECT_EQ(chain.StatusPart(1)->text().left(17), "Greeks on request");

    chain.Command(ID_AUTOSIZE)->trigger();
    // Scrolled to the greeks, the last of them in view.
    for (CGridCtrl* grid : {calls, puts})
        grid->EnsureVisible(1, column(grid, "Diff (FairValue - Last)"));
    popup->grab().save(halvtest::outputDir() + QStringLiteral("/optionchains-greeks.png"));
}

TEST_F(ChainLive, AlwaysModeRepricesARowWhenItsLastChanges)
{
    COptChainsMainDlg& chain = *control->MainWindow();
    chain.Settings().greeksCalcOnRequest = false;
    chain.Settings().greeksCalcAlways = true;
    CGridCtrl* calls = chain.CallsGrid();
    type(QStringLiteral("IBM"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pricedRows(calls).isEmpty() && !chain.IsSortTimerActive(); }, 30000));

    // Each row's Last as it stands; the clock then makes trades.
    const int last = column(calls, "Last");
    QStringList before;
    for (int row = 0; row < calls->GetRowCount(); ++row)
        before << calls->GetItemText(row, last);
    // Rows with a priced Diff whose Last moved.
    const int diff = column(calls, "Diff (FairValue - Last)");
    QList<int> changed;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            feed.step(5);
            changed.clear();
            for (int row = 1; row < calls->GetRowCount(); ++row) {
                const QString text = calls->GetItemText(row, diff);
                if (calls->GetItemText(row, last) != before[row] && !calls->GetItemText(row, last).isEmpty()
                    && !text.isEmpty() && text != QLatin1String(kNotAvailable))
                    changed << row;
            }
            return !changed.isEmpty();
        },
        60000))
        << "no priced row's Last changed";
    // Diff is FairValue less the new Last: the row was priced on it.
    for (int row : changed)
        EXPECT_NEAR(Atof(calls->GetItemText(row, diff)),
                    number(calls, row, "FairValue") - number(calls, row, "Last"), 1e-4)
            << "row " << row;
}

// The underlying's volatility as nyrolink's F line gives it.
QString fundamentalVolatility(quint16 port, const QString& symbol)
{
    QTcpSocket link;
    link.connectToHost(QHostAddress::LocalHost, port);
    if (!link.waitForConnected(halvtest::kWaitLimitMs))
        return {};
    link.write(QByteArray(kSetProtocol) + 'w' + symbol.toLatin1() + '\n');
    const QByteArray prefix = "F," + symbol.toLatin1() + ',';
    QByteArray pending;
    QString found;
    const bool seen = QTest::qWaitFor(
        [&] {
            pending += link.readAll();
            for (const QByteArray& line : pending.split('\n'))
                if (line.startsWith(prefix) && line.endsWith(',')) {
                    QStringList fields;
                    SplitCommaList(QString::fromLatin1(line), fields);
                    if (fields.size() > kFieldHistoricalVolatility)
                        found = fields[kFieldHistoricalVolatility];
                }
            return !found.isEmpty();
        },
        halvtest::kWaitLimitMs);
    return seen ? found : QString();
}

class ChainLiveTimerMode : public ChainLive {
protected:
    void SetUp() override
    {
        chaintest::store(kGreeksCalcOnRequest, QStringLiteral("0"));
        chaintest::store(kGreeksCalcTimer, QStringLiteral("1"));
        chaintest::store(kGreeksTimerMinutes, QStringLiteral("5"));
        chaintest::store(kGreeksInterestRate, QStringLiteral("5"));
        chaintest::store(kGreeksUseAmericanStyle, QStringLiteral("0"));
        chaintest::store(kGreeksHistoricalVolatility, QStringLiteral("7"));
        ChainLive::SetUp();
    }
};

TEST_F(ChainLiveTimerMode, PaneShowsTheMinutesAndTheUnderlyingsVolatility)
{
    COptChainsMainDlg& chain = *control->MainWindow();
    const QString volatility = fundamentalVolatility(feed.level1, QStringLiteral("IBM"));
    ASSERT_FALSE(volatility.isEmpty()) << "no F line for IBM";
    type(QStringLiteral("IBM"));
    const QString expected = QStringLiteral("Greeks every 5 minute(s) Volatility: ")
                             + QString::asprintf("%.4f", Atof(volatility))
                             + QStringLiteral(" Interest Rate: 5.0000 Euro. Style");
    EXPECT_TRUE(QTest::qWaitFor([&] { return chain.StatusPart(1)->text() == expected; }, 30000))
        << chain.StatusPart(1)->text().toStdString() << " is not " << expected.toStdString();
    EXPECT_TRUE(chain.GreeksTimer()->isActive());
    EXPECT_EQ(chain.GreeksTimer()->interval(), 5 * 60000);
}

// A feed that leaves a question unanswered: said in the greeks' pane and
// greyed, the link kept, and the pane and the values back at its next line.
TEST_F(ChainLiveTimerMode, AFeedThatDoesNotAnswerIsSaidGreyedAndLiveAgainOnTheSameLink)
{
    COptChainsMainDlg& chain = *control->MainWindow();
    type(QStringLiteral("IBM"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return chain.StatusPart(0)->text() == "Ready" && chain.StatusPart(1)->text().startsWith("Greeks every"); },
        30000))
        << chain.StatusPart(1)->text().toStdString();
    const QString greeks = chain.StatusPart(1)->text();
    FeedLinkState& link = chain.Level1Link(); // where the window's link reports
    link.SetUnanswered(40);
    EXPECT_EQ(chain.StatusPart(1)->text(), link.StatusText());
    EXPECT_TRUE(chain.StatusPart(1)->text().contains("has not answered for 40 s"))
        << chain.StatusPart(1)->text().toStdString();
    chain.Greeks().UpdateGreeksPane(); // the greeks do not talk over it
    EXPECT_EQ(chain.StatusPart(1)->text(), link.StatusText());
    for (QWidget* grid : std::initializer_list<QWidget*>{chain.Level1Grid(), chain.CallsGrid(), chain.PutsGrid()})
        EXPECT_TRUE(FeedLinkState::IsMarkedStale(grid));
    ASSERT_TRUE(host->grab().save(halvtest::outputDir() + "/optionchains-unanswered.png"));

    link.SetLive();
    EXPECT_EQ(chain.StatusPart(1)->text(), greeks);
    for (QWidget* grid : std::initializer_list<QWidget*>{chain.Level1Grid(), chain.CallsGrid(), chain.PutsGrid()})
        EXPECT_FALSE(FeedLinkState::IsMarkedStale(grid));
    const QString last = chain.Level1Grid()->GetItemText(0, 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (chain.Level1Grid()->GetItemText(0, 1) == last)
                feed.step(5);
            return chain.Level1Grid()->GetItemText(0, 1) != last;
        },
        60000));
}

TEST_F(ChainLive, ALostLevelOneLinkGreysTheValuesAndTheNextRequestConnectsAgain)
{
    COptChainsMainDlg& chain = *control->MainWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chain.Level1Link().state() == FeedLinkState::State::Live; }, halvtest::kWaitLimitMs));
    feed.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chain.Level1Link().IsDown(); }, halvtest::kWaitLimitMs));
    // This window makes its link again itself, and says so.
    EXPECT_EQ(chain.StatusPart(1)->text(), "Feed link lost: the next Get Data connects again");
    EXPECT_TRUE(FeedLinkState::IsMarkedStale(chain.CallsGrid()));

    type(QStringLiteral("IBM"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chain.StatusPart(0)->text() == kLookupFailedText; }, halvtest::kWaitLimitMs))
        << "the request does not wait for ever: " << chain.StatusPart(0)->text().toStdString();

    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    type(QStringLiteral("IBM"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chain.StatusPart(0)->text() == "Ready"; }, halvtest::kWaitLimitMs))
        << chain.StatusPart(0)->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chain.Level1Link().state() == FeedLinkState::State::Live; }, halvtest::kWaitLimitMs));
    EXPECT_FALSE(FeedLinkState::IsMarkedStale(chain.CallsGrid()));
    EXPECT_GT(chain.CallsGrid()->GetRowCount(), 1);
}

TEST_F(ChainLive, FuturesSpreadsWithoutMatchSayNoSymbols)
{
    COptChainsMainDlg& chain = *control->MainWindow();
    chain.EditCriteria().securityType = QString::fromLatin1(kFuturesSpreads);
    type(QStringLiteral("NOSUCHROOT"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return chain.StatusPart(0)->text() == "No symbols found in Future Spreads..." && !chain.IsWaitCursor(); },
        halvtest::kWaitLimitMs))
        << chain.StatusPart(0)->text().toStdString();
    EXPECT_EQ(chain.CallsGrid()->GetRowCount(), 1);
}

// The chain sorted as the stored keys say: "Exp Date" and "Strike" rising.
bool sortedByExpiryAndStrike(CGridCtrl* grid)
{
    const int expiry = column(grid, "Exp Date");
    const int strike = column(grid, "Strike");
    const auto key = [&](int row) {
        const QString date = grid->GetItemText(row, expiry); // MM/DD/YY
        return std::make_pair(date.right(2) + date.left(2) + date.mid(3, 2),
                              CPriceText(grid->GetItemText(row, strike)).Value());
    };
    for (int row = 2; row < grid->GetRowCount(); ++row)
        if (key(row) < key(row - 1))
            return false;
    return true;
}

bool allFilled(CGridCtrl* grid, const char* name)
{
    const int col = column(grid, name);
    for (int row = 1; row < grid->GetRowCount(); ++row)
        if (grid->GetItemText(row, col).isEmpty())
            return false;
    return grid->GetRowCount() > 1;
}

// nyrolink at its own pace: prices keep streaming while the greeks come.
class ChainLiveClock : public ChainLive {
protected:
    ChainLiveClock() : ChainLive(false) {}
};

TEST_F(ChainLiveClock, EveryDeltaFillsSoonAfterTheFundamentalsWhilePricesStream)
{
    COptChainsMainDlg& chain = *control->MainWindow();
    CGridCtrl* calls = chain.CallsGrid();
    CGridCtrl* puts = chain.PutsGrid();
    type(QStringLiteral("IBM"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return allFilled(calls, "Strike") && allFilled(puts, "Strike"); }, 30000))
        << "the fundamental lines did not fill the strikes";
    // Nothing pressed: the greeks follow the fundamentals however the
    // update lines stream.
    QElapsedTimer since;
    since.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return allFilled(calls, "Delta") && allFilled(puts, "Delta"); }, halvtest::kWaitLimitMs))
        << "Delta still empty in some rows after " << since.elapsed() << " ms";
    EXPECT_TRUE(sortedByExpiryAndStrike(calls));
    EXPECT_TRUE(sortedByExpiryAndStrike(puts));
    EXPECT_FALSE(chain.IsSortPending());
    const int delta = column(calls, "Delta");
    for (int row = 1; row < calls->GetRowCount(); ++row)
        EXPECT_NE(calls->GetItemText(row, delta), QString()) << row;
}

// A chain as its reply leaves it: the export's lines hold the column list's
// fields. Confirming the criteria then lets the old chain go: every option
// and the underlying unwatched, the rows and their counts gone.
TEST_F(ChainLive, ARealReplyExportsItsFieldsAndConfirmedCriteriaUnwatchIt)
{
    COptChainsMainDlg& chain = *control->MainWindow();
    type(QStringLiteral("IBM"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chain.StatusPart(0)->text() == "Ready"; }, halvtest::kWaitLimitMs));
    const QStringList callSymbols = rowSymbols(chain.CallsGrid());
    const QStringList putSymbols = rowSymbols(chain.PutsGrid());
    ASSERT_FALSE(callSymbols.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IBMTS.csv"));
    {
        DialogScript script;
        script.answerFile(path);
        ModalWatcher::onNextModal([](QWidget* dialog) {
            for (const char* id : {"258", "261", "262", "1"})
                dialog->findChild<QAbstractButton*>(QString::fromLatin1(id))->click();
        });
        chain.Commands().OnCommand(ID_FILE);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QByteArray header = lines.value(0);
    EXPECT_EQ(header.count(',') + 1, kCatalogueCount);
    int dataLines = 0;
    for (const QByteArray& line : lines) {
        if (line.trimmed().isEmpty() || line == header)
            continue;
        EXPECT_EQ(line.count(',') + 1, kCatalogueCount) << line.toStdString();
        ++dataLines;
    }
    EXPECT_EQ(dataLines, callSymbols.size() + putSymbols.size());

    ASSERT_TRUE(feed.step(1));
    const qsizetype before = sentOn(logged(), feed.level1).size();
    ModalWatcher::onNextModal([](QWidget* dialog) { dialog->findChild<QAbstractButton*>("1")->click(); });
    chain.DisplayCriteria();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            feed.step(1);
            return sentOn(logged(), feed.level1).mid(before).contains(u'r' + putSymbols.last());
        },
        halvtest::kWaitLimitMs));
    const QStringList after = sentOn(logged(), feed.level1).mid(before);
    EXPECT_TRUE(after.contains(QStringLiteral("rIBM")));
    for (const QStringList& list : {callSymbols, putSymbols})
        for (const QString& s : list)
            EXPECT_TRUE(after.contains(u'r' + s)) << s.toStdString();
    EXPECT_TRUE(chain.CallsRows().isEmpty());
    EXPECT_TRUE(chain.PutsRows().isEmpty());
    EXPECT_EQ(chain.CallsGrid()->GetRowCount(), 1);
    EXPECT_TRUE(chain.StatusPart(0)->text().startsWith(QStringLiteral("0 Calls 0 Puts")))
        << chain.StatusPart(0)->text().toStdString();
    // Lines still on the way land nowhere; the level-1 grid is cleared.
    ASSERT_TRUE(feed.step(2));
    // The feed's answer to a symbol it does not know comes after every line it
    // sent before: once the window has taken that answer (it enables the
    // commands again), the lines on the way are in.
    chain.EnableCommands(false);
    ASSERT_TRUE(chain.Level1Socket().WatchSymbol(QStringLiteral("NOSUCH")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chain.SymbolBox()->isEnabled(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(chain.Level1Grid()->GetItemText(0, 1), "");
}

// The level-1 link against a peer the test plays: the exact hello, no key
// answer, system and time lines dropped, and a burst read a receive at a
// time over several ticks, a line cut between them made whole.
TEST(ChainLevelOneLink, HelloKeyAndABurstReadOverSeveralTicks)
{
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey,
                               QString::fromLatin1(FeedPorts::entry(FeedPort::Level1).valueName),
                               QString::number(peer.serverPort()));
    COptChainsMainDlg chain;
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.hasPendingConnections(); }, halvtest::kWaitLimitMs));
    std::unique_ptr<QTcpSocket> link(peer.nextPendingConnection());
    ASSERT_TRUE(QTest::qWaitFor([&] { return chain.Level1Link().state() == FeedLinkState::State::Live; }, halvtest::kWaitLimitMs));
    const QByteArray hello = QByteArray(kSetProtocol) + kSetClientName + kSelectUpdateFields;
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->bytesAvailable() >= hello.size(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(link->readAll(), hello);

    QString symbol = QStringLiteral("XYZ");
    chain.SetSymbol(symbol);
    chain.Level1Socket().m_underlying = symbol;
    chain.OnLookupReply(QStringLiteral("XYZ260116C10,:,"));
    chain.Level1Socket().SetTickBudget(1, 1000); // one receive a tick

    QByteArray burst = "S,KEY,1234\nT,20260115 09:30:00\n";
    for (int i = 0; i < 600; ++i)
        burst += "Q,XYZ260116C10,5," + QByteArray::number(1 + i * 0.01, 'f', 2) + ",,,,,,,,,,,,,,,,,,,,,,\r\n";
    // The last line comes in two writes.
    link->write(burst + "Q,XYZ260116C10,5,9.");
    link->flush();
    int ticks = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ticks += chain.Level1Socket().ReadPending(0) ? 0 : 1;
            return chain.CallsGrid()->GetItemText(1, chain.ColumnPositions()[kPosLast]) == "6.99";
        },
        halvtest::kWaitLimitMs));
    EXPECT_GE(ticks, 3) << "more than 8,095 bytes take a receive each";
    link->write("75,\r\n");
    link->flush();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            chain.Level1Socket().ReadPending(0);
            return chain.CallsGrid()->GetItemText(1, chain.ColumnPositions()[kPosLast]) == "9.75";
        },
        halvtest::kWaitLimitMs));
    EXPECT_TRUE(chain.Level1Socket().IsLinked());
    QTest::qWait(0);
    EXPECT_EQ(link->readAll(), "wXYZ\nwXYZ260116C10\n") << "no key answer, only the watches";
}

} // namespace
