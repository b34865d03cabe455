// Snap quote controls in one offscreen process against the simulated feed
// client, through a relay that records every byte the controls send.
#include "feedwire/suiteconstants.h"
#include "common/colorswatch.h"
#include "controls/snapquote/bksnapquotectrl.h"
#include "controls/snapquote/nyflevel1socket.h"
#include "controls/snapquote/snapquotecolorsdlg.h"
#include "controls/snapquote/snapquotedlg.h"
#include "controls/snapquote/snapquotefundamentals.h"
#include "controls/snapquote/snapquotesettingskey.h"
#include "common/feedlinkstate.h"
#include "outside/corewell/corewell.h"
#include "outside/grid/gridcellspan.h"
#include "platform/registrystore.h"
#include "platform/windowmessages.h"
#include "support/fakelookupfeed.h"
#include "support/l1relay.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace halv;
using namespace halv::snapquote;

namespace {

const std::string kHello = "S,SET CLIENT NAME,HalvNyro SnapQuote\nS,SET PROTOCOL,5.2\n";

// A host window with one control in it, as a popup would hold it.
struct Hosted {
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    CBkSnapQuoteCtrl* control;
    explicit Hosted(const QString& caption = QStringLiteral("SnapQuote"))
    {
        host->setWindowTitle(caption);
        host->resize(kHostWidth, kHostHeightWithFundamentals);
        control = new CBkSnapQuoteCtrl(host.get());
        control->setGeometry(host->rect());
        host->show();
    }
    CSnapQuoteDlg& dlg() const { return *control->Child(); }
    QString cell(int row, int col) const { return dlg().Grid()->GetItemText(row, col); }
    QString status() const { return dlg().SymbolBar()->StatusText()->text(); }
    void put(const QString& symbol) const { control->putProperty(kDispStockSymbol, symbol); }
    void type(const QString& text) const
    {
        dlg().SymbolBar()->SymbolBox()->setEditText(text);
        sendMessage(control->hwnd(), WM_POPUP_RETURN_KEY);
    }
};

class SnapQuoteNyrolink : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_FALSE(Corewell::IsSuiteRunning(0)) << "the test holds the main name"; }

    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        relay = &feed.relayLevel1();
        RegDeleteTree(HKEY_CURRENT_USER, SnapQuoteSettingsKey::KeyPath());
    }

    std::string sent() const { return relay->clientBytes(); }
    bool waitSent(const std::string& part) const
    {
        return QTest::qWaitFor([&] { return sent().find(part) != std::string::npos; }, halvtest::kWaitLimitMs);
    }

    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "1"}};
    L1Relay* relay = nullptr;
};

TEST_F(SnapQuoteNyrolink, TranscriptOfOneProcess)
{
    auto a = std::make_unique<Hosted>();
    a->put("ibm"); // before the link is up
    const std::string select = "S,SELECT UPDATE FIELDS," + std::string(SnapQuoteUpdateFields()) + "\n";
    ASSERT_TRUE(waitSent("wIBM\n"));
    EXPECT_EQ(sent(), kHello + select + "wIBM\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a->cell(2, 1).isEmpty() && !a->cell(0, 1).isEmpty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(a->dlg().Grid()->GetItemText(2, 0), "Last:");
    // The company name runs across columns 1 to 3; ticks draw as arrows.
    const auto* name = dynamic_cast<CGridCellSpan*>(a->dlg().Grid()->GetCell(0, 1));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->GetSpan(), 3);
    EXPECT_EQ(a->dlg().Grid()->GetItemFont(3, 1).family(), "Symbol");
    EXPECT_EQ(a->dlg().SymbolBar()->SymbolBox()->itemText(0), "IBM");

    relay->clearClientBytes();
    auto b = std::make_unique<Hosted>();
    b->put("IBM");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b->cell(2, 1).isEmpty(); }, halvtest::kWaitLimitMs));
    b->put("MSFT");
    ASSERT_TRUE(waitSent("wMSFT\n"));
    EXPECT_EQ(sent(), "wIBM\nwMSFT\n");

    relay->clearClientBytes();
    a->type(" dell ");
    ASSERT_TRUE(waitSent("wDELL\n"));
    EXPECT_EQ(sent(), "rIBM\nwDELL\n");
    EXPECT_EQ(a->dlg().m_strWatchedSymbol, "DELL");

    // A typed comma shows INVALID and sends nothing.
    relay->clearClientBytes();
    a->type("A,B");
    EXPECT_EQ(a->status(), "INVALID");
    b->put("QQQQZ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->status() == "INVALID"; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(b->dlg().SymbolBar()->SymbolBox()->findText("QQQQZ"), -1);
    EXPECT_EQ(sent(), "rMSFT\nwQQQQZ\n");

    // Live values move with the clock, coloured by direction, ticks as arrows.
    const QString before = a->cell(4, 1) + a->cell(5, 1) + a->cell(3, 3);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            feed.step(5);
            return a->cell(4, 1) + a->cell(5, 1) + a->cell(3, 3) != before;
        },
        halvtest::kWaitLimitMs));
    const QColor up = CColorSwatch::ToQColor(kDefaultUpward), down = CColorSwatch::ToQColor(kDefaultDownward);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            feed.step(5);
            const QString ticks = a->cell(3, 1);
            const QColor change = a->dlg().Grid()->GetItemFgColour(1, 1);
            return ticks.size() >= 2 && (ticks.contains(QChar(0xAD)) || ticks.contains(QChar(0xAF)))
                && (change == up || change == down);
        },
        halvtest::kWaitLimitMs)) << a->cell(3, 1).toStdString();

    // The last window closes the link; the next window opens a new one.
    a.reset();
    EXPECT_TRUE(relay->clientConnected());
    b.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !relay->clientConnected(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(relay->connections(), 1);
    relay->clearClientBytes();
    Hosted c;
    c.put("IBM");
    ASSERT_TRUE(waitSent("wIBM\n"));
    EXPECT_EQ(relay->connections(), 2);
    EXPECT_EQ(sent(), kHello + select + "wIBM\n");
}

// Share counts past 32 bits from the feed show whole among the fundamentals;
// a count past 2^63-1 is refused and the last good one stays. The feed's own
// fundamentals come first, then lines of ours through the relay.
TEST_F(SnapQuoteNyrolink, FundamentalCountsPast32BitsShowWhole)
{
    // Whole lines only from the feed, so a line of ours never lands inside
    // one of its own.
    relay->holdTimeLines(true);
    Hosted a;
    a.put("IBM");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.cell(0, 1).isEmpty(); }, halvtest::kWaitLimitMs));

    // Avg Vol 3, Short Interest 16, shares out 32 and Beta 26 of a fundamental line.
    const auto line = [](const std::string& count, const std::string& beta) {
        std::string text = "F,IBM";
        for (int pos = 1; pos < 57; ++pos)
            text += "," + (pos == 3 || pos == 16 || pos == 32 ? count : pos == 26 ? beta : std::string());
        return text + ",\r\n";
    };
    const auto cell = [&](std::string_view label) {
        for (const SnapQuoteFundamental& x : SnapQuoteFundamentalCells)
            if (x.label == label)
                return a.cell(x.row, x.column);
        ADD_FAILURE() << label;
        return QString();
    };
    const std::string_view counts[] = {"Avg Vol:", "Short Interest:", "Cmn Shr Out:"};
    relay->sendToClient(line("5000000000", "1.25"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell("Beta:") == "1.25"; }, halvtest::kWaitLimitMs))
        << cell("Beta:").toStdString();
    for (const std::string_view label : counts)
        EXPECT_EQ(cell(label), "5000000000") << label;

    // The line's other field is taken; its counts are not.
    relay->sendToClient(line("9223372036854775808", "1.5"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell("Beta:") == "1.5"; }, halvtest::kWaitLimitMs));
    for (const std::string_view label : counts)
        EXPECT_EQ(cell(label), "5000000000") << label;
}

// nyrolink sends the ex-dividend date as month and day ("10/15"), the form
// the watch list reads it in: the snap quote shows it, not a blank.
TEST_F(SnapQuoteNyrolink, TheExDividendDateShowsAsAMonthAndADay)
{
    Hosted a;
    a.put("MSFT");
    const auto exDiv = [&] {
        for (const SnapQuoteFundamental& x : SnapQuoteFundamentalCells)
            if (x.field == kExDivDateField)
                return a.cell(x.row, x.column);
        return QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.cell(0, 1).isEmpty() && !exDiv().isEmpty(); },
                                halvtest::kWaitLimitMs))
        << "name \"" << a.cell(0, 1).toStdString() << "\", ex-dividend date \"" << exDiv().toStdString() << "\"";
    static const QRegularExpression kMonthDay(QStringLiteral("^(1[0-2]|[1-9])/([1-9]|[12][0-9]|3[01])$"));
    EXPECT_TRUE(kMonthDay.match(exDiv()).hasMatch()) << exDiv().toStdString();
}

TEST_F(SnapQuoteNyrolink, ALinkTheFeedClosesStaysLostUntilAWindowIsOpened)
{
    Hosted a;
    a.put("IBM");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.cell(2, 1).isEmpty(); }, halvtest::kWaitLimitMs));
    const QString last = a.cell(2, 1);
    relay->clearClientBytes();
    relay->dropClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.status() == FeedLinkState::LostText(); }, halvtest::kWaitLimitMs))
        << a.status().toStdString();
    EXPECT_TRUE(FeedLinkState::IsMarkedStale(a.dlg().Grid()));
    EXPECT_EQ(a.cell(2, 1), last);
    // Nothing calls the feed by itself.
    EXPECT_FALSE(QTest::qWaitFor([&] { return relay->connections() > 1; }, 1500));
    EXPECT_EQ(a.status(), FeedLinkState::LostText());

    // A window the user opens makes the link again; the lost window's
    // symbol is watched on it too and its values flow again.
    Hosted b;
    b.put("MSFT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay->connections() == 2; }, halvtest::kWaitLimitMs));
    ASSERT_TRUE(waitSent("wIBM\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.cell(0, 1).isEmpty() && a.status() != FeedLinkState::LostText(); },
                                halvtest::kWaitLimitMs));
    const QString before = a.cell(4, 1) + a.cell(5, 1) + a.cell(3, 3);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        feed.step(5);
        return a.cell(4, 1) + a.cell(5, 1) + a.cell(3, 3) != before;
    }, halvtest::kWaitLimitMs));
}

TEST_F(SnapQuoteNyrolink, ResizeParentWindowNamesAndSizesTheHost)
{
    SnapQuoteSettingsKey::WriteWindowSettings("MSFT - SnapQuote", QRect(40, 50, 475, 385), false);
    Hosted a;
    EXPECT_FALSE(a.control->GetResizeParentWindow());
    a.control->putProperty(kDispResizeParentWindow, true);
    EXPECT_TRUE(a.control->GetResizeParentWindow());
    a.put("IBM");
    EXPECT_EQ(a.host->windowTitle(), "IBM - SnapQuote");
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.host->height() == kHostHeightWithFundamentals; }, halvtest::kWaitLimitMs));
    a.put("MSFT");
    EXPECT_EQ(a.host->windowTitle(), "MSFT - SnapQuote");
    EXPECT_TRUE(RegistryStore::value(RegRoot::CurrentUser, SnapQuoteSettingsKey::KeyPath(),
                                     "RectPosition.IBM - SnapQuote"));
    EXPECT_FALSE(a.dlg().ShowFundamentals()); // loaded from "MSFT - SnapQuote"
    EXPECT_EQ(a.host->height(), kHostHeightWithout);
    EXPECT_EQ(a.dlg().Grid()->GetRowHeight(30), 0);
    a.dlg().OnCommand(ID_TOGGLE_FUNDAMENTALS);
    EXPECT_EQ(a.host->height(), kHostHeightWithFundamentals);
    EXPECT_EQ(a.dlg().Grid()->GetRowHeight(30), a.dlg().Grid()->GetRowHeight(0));
}

TEST_F(SnapQuoteNyrolink, Screenshots)
{
    Hosted a;
    a.control->putProperty(kDispResizeParentWindow, true);
    a.put("IBM");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.cell(0, 1).isEmpty() && !a.cell(2, 1).isEmpty()
                                             && !a.cell(21, 1).isEmpty(); }, halvtest::kWaitLimitMs));
    for (int i = 0; i < 4; ++i)
        feed.step(3);
    QTest::qWait(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.cell(3, 1).isEmpty(); }, halvtest::kWaitLimitMs));
    const QString dir = halvtest::outputDir();
    // A fresh settings key means exchange formatting; values come back after each switch.
    const auto shoot = [&](const QString& name) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !a.cell(2, 1).isEmpty() && !a.cell(0, 1).isEmpty(); }, halvtest::kWaitLimitMs));
        ASSERT_TRUE(a.host->grab().save(dir + "/" + name));
    };
    ASSERT_FALSE(a.dlg().Settings().rawPrices);
    shoot("snapquote-fundamentals.png");
    a.dlg().OnCommand(ID_EXCHANGE_FORMATTING);
    ASSERT_TRUE(a.dlg().Settings().rawPrices);
    shoot("snapquote-raw-prices.png");
    a.dlg().OnCommand(ID_EXCHANGE_FORMATTING);
    shoot("snapquote-exchange-formatting.png");
    a.dlg().OnCommand(ID_TOGGLE_FUNDAMENTALS);
    ASSERT_EQ(a.host->height(), kHostHeightWithout);
    shoot("snapquote-no-fundamentals.png");

    SnapQuoteColorsDlg colors(a.dlg().Settings().colors, a.host.get());
    colors.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&colors));
    ASSERT_TRUE(colors.grab().save(dir + "/snapquote-colors.png"));
    colors.reject();

    std::unique_ptr<QMenu> menu = a.dlg().BuildContextMenu();
    menu->popup(a.host->mapToGlobal(QPoint(120, 140)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    ASSERT_TRUE(menu->grab().save(dir + "/snapquote-context-menu.png"));
    menu->close();
}

// The feed program itself, killed and started again on the same ports.
class SnapQuoteFeedRestart : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTree(HKEY_CURRENT_USER, SnapQuoteSettingsKey::KeyPath());
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    }
    static bool live(const Hosted& w)
    {
        // The status names the exchange then, never the link.
        return !w.cell(2, 1).isEmpty() && !FeedLinkState::IsMarkedStale(w.dlg().Grid())
               && w.status() != FeedLinkState::LostText() && w.status() != FeedLinkState::AbsentText();
    }
    static bool lost(const Hosted& w)
    {
        return w.status() == FeedLinkState::LostText() && FeedLinkState::IsMarkedStale(w.dlg().Grid());
    }

    halvtest::TestFeed feed{halvtest::TestFeed::Where::Process};
};

// A feed that leaves a question unanswered: said and greyed on the same
// link, and live again at its next line with no new window.
TEST_F(SnapQuoteFeedRestart, AFeedThatDoesNotAnswerIsSaidGreyedAndLiveAgainOnTheSameLink)
{
    Hosted a;
    a.put("IBM");
    ASSERT_TRUE(QTest::qWaitFor([&] { return live(a); }, halvtest::kWaitLimitMs)) << a.status().toStdString();
    const QRect values = halvtest::areaIn(a.host.get(), a.dlg().Grid()->viewport());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a.status().isEmpty(); }, halvtest::kWaitLimitMs));
    const QString market = a.status(); // the exchange it names
    FeedLinkState& link = CNYFLevel1Socket::Instance().LinkState(); // where its socket reports
    link.SetUnanswered(33);
    EXPECT_EQ(a.status(), QStringLiteral("No answer from the feed for 33 s: values stale"));
    EXPECT_EQ(a.dlg().SymbolBar()->StatusText()->toolTip(), link.StatusText());
    link.SetUnanswered(34);
    EXPECT_EQ(a.status(), QStringLiteral("No answer from the feed for 34 s: values stale"));
    // The whole of it shows in the bar.
    const QLabel* label = a.dlg().SymbolBar()->StatusText();
    const QRect room = label->contentsRect();
    EXPECT_TRUE(room.contains(
        label->fontMetrics().boundingRect(room, Qt::TextWordWrap | int(label->alignment()), label->text())));
    EXPECT_TRUE(FeedLinkState::IsMarkedStale(a.dlg().Grid()));
    const QImage shot = a.host->grab().toImage();
    ASSERT_TRUE(shot.save(halvtest::outputDir() + "/snapquote-unanswered.png"));
    EXPECT_GE(halvtest::darkestGrey(shot, values), FeedLinkState::StaleColor().red() - 2);

    link.SetLive();
    EXPECT_TRUE(live(a)) << a.status().toStdString();
    EXPECT_EQ(a.status(), market);
    EXPECT_LT(halvtest::darkestGrey(a.host->grab().toImage(), values), 100);
    const QString last = a.cell(2, 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (a.cell(2, 1) == last)
                feed.step(5);
            return a.cell(2, 1) != last;
        },
        halvtest::kWaitLimitMs));
}

TEST_F(SnapQuoteFeedRestart, TheLostLinkShowsAndEachNewWindowAfterTheLastIsLive)
{
    auto a = std::make_unique<Hosted>();
    a->put("IBM");
    ASSERT_TRUE(QTest::qWaitFor([&] { return live(*a); }, halvtest::kWaitLimitMs)) << a->status().toStdString();
    const QString last = a->cell(2, 1);
    EXPECT_LT(halvtest::darkestGrey(a->host->grab().toImage(),
                                    halvtest::areaIn(a->host.get(), a->dlg().Grid()->viewport())), 100);

    feed.stop();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost(*a); }, halvtest::kWaitLimitMs)) << a->status().toStdString();
    // Told by the closed link, not by a question left unanswered.
    EXPECT_LT(clock.elapsed(), halv::kQuietAskMs / 2);
    EXPECT_EQ(a->cell(2, 1), last); // kept, greyed
    const QImage shot = a->host->grab().toImage();
    ASSERT_TRUE(shot.save(halvtest::outputDir() + "/snapquote-link-lost.png"));
    // The whole sentence shows.
    const QLabel* status = a->dlg().SymbolBar()->StatusText();
    const QRect room = status->contentsRect();
    EXPECT_TRUE(room.contains(
        status->fontMetrics().boundingRect(room, Qt::TextWordWrap | int(status->alignment()), status->text())));
    // Every value drawn in the stale grey, none in black or a colour.
    EXPECT_GE(halvtest::darkestGrey(shot, halvtest::areaIn(a->host.get(), a->dlg().Grid()->viewport())),
              FeedLinkState::StaleColor().red() - 2);

    // Back on the same ports: a new window makes the link again, and the
    // lost window's symbol is watched on it too.
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    auto b = std::make_unique<Hosted>();
    b->put("MSFT");
    EXPECT_TRUE(QTest::qWaitFor([&] { return live(*b) && live(*a); }, halvtest::kWaitLimitMs)) << a->status().toStdString();
    b.reset();
    a.reset();
    // Every window opened after the last one closed is live at once.
    for (int round = 0; round < 20; ++round) {
        a = std::make_unique<Hosted>();
        a->put(round % 2 ? "MSFT" : "IBM");
        ASSERT_TRUE(QTest::qWaitFor([&] { return live(*a); }, halvtest::kWaitLimitMs))
            << "round " << round << ": " << a->status().toStdString();
        a.reset();
    }
}

TEST_F(SnapQuoteFeedRestart, AFeedBackOnOtherPortsIsFoundByTheNextWindow)
{
    auto a = std::make_unique<Hosted>();
    a->put("IBM");
    ASSERT_TRUE(QTest::qWaitFor([&] { return live(*a); }, halvtest::kWaitLimitMs));
    feed.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost(*a); }, halvtest::kWaitLimitMs));
    a.reset();
    halvtest::TestFeed moved(halvtest::TestFeed::Where::Process); // new ports in the registry
    ASSERT_TRUE(moved.start()) << moved.why().toStdString();
    a = std::make_unique<Hosted>();
    a->put("IBM");
    EXPECT_TRUE(QTest::qWaitFor([&] { return live(*a); }, halvtest::kWaitLimitMs)) << a->status().toStdString();
}

TEST_F(SnapQuoteFeedRestart, NoFeedAtAllSaysSoWithoutCallingAgain)
{
    feed.stop();
    Hosted a;
    a.put("IBM");
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.status() == FeedLinkState::AbsentText(); }, halvtest::kWaitLimitMs))
        << a.status().toStdString();
    a.type("MSFT");
    EXPECT_EQ(a.status(), FeedLinkState::AbsentText());
}

TEST_F(SnapQuoteFeedRestart, AFeedThatHangsUpAtOnceIsNotCalledInALoop)
{
    FakeLookupFeed hangsUp; // takes the first line, then closes
    ASSERT_TRUE(hangsUp.listen());
    halvtest::writeFeedPorts(hangsUp.port(), feed.level2, feed.lookup, feed.admin);
    Hosted a;
    a.put("IBM");
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost(a); }, halvtest::kWaitLimitMs)) << a.status().toStdString();
    // A busy loop would have called many times by now.
    EXPECT_FALSE(QTest::qWaitFor([&] { return hangsUp.connections() > 1; }, 1000));
    EXPECT_EQ(hangsUp.connections(), 1);
}

TEST_F(SnapQuoteFeedRestart, SymbolsTheFeedCannotKnowAreInvalidAtOnce)
{
    Hosted a;
    a.put("IBM");
    ASSERT_TRUE(QTest::qWaitFor([&] { return live(a); }, halvtest::kWaitLimitMs));
    for (const QString& typed : {QString(41, QLatin1Char('A')), QStringLiteral("\u00c4BC"), QStringLiteral("BRK A")}) {
        a.type(QStringLiteral("IBM"));
        a.type(typed);
        EXPECT_EQ(a.status(), "INVALID") << typed.toStdString();
    }
}

} // namespace
