// The ticker against nyrolink: what it says to the feed and in what order,
// live trades scrolling, choosing and switching lists, two tickers in one
// process, the lost link, and the layouts as they look.
#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/window/quoteboardselection.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "platform/registrystore.h"
#include "platform/soundplayer.h"
#include "tickerhost.h"

#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QPushButton>

using namespace halv;
using namespace halv::ticker;
using namespace tickertest;

namespace {

// Adds pixel measurement to the shared host fixture. The tests open tickers through the host, read
// what the feed logged with Logged(), and use Strip() to judge the colours on screen.
class TickerFeed : public TickerHost {
protected:
    struct StripPixels {
        int coloured = 0; // pixels that are not a grey
        int lit = 0;      // pixels that are not black
    };
    // Repaints at once, then grabs the widget without its bottom kStatusHeight rows, so the status
    // line's own colours cannot count. A pixel of (255, 0, 0) raises both counters, while (128,
    // 128, 128) raises only lit.
    static StripPixels Strip(CBrxTicker2Ctrl* ticker)
    {
        ticker->repaint();
        const QImage strip =
            ticker->grab(QRect(0, 0, ticker->width(), ticker->height() - ticker::kStatusHeight)).toImage();
        StripPixels pixels;
        for (int y = 0; y < strip.height(); ++y) {
            for (int x = 0; x < strip.width(); ++x) {
                const QColor c = strip.pixelColor(x, y);
                pixels.coloured += c.red() != c.green() || c.green() != c.blue();
                // Red alone tells a grey from black because a grey has three equal channels. A
                // pure blue pixel is not counted here, so lit is meaningful next to a check that
                // coloured is 0, which is how the tests use it.
                pixels.lit += c.red() > 0;
            }
        }
        return pixels;
    }
};

TEST_F(TickerFeed, NamesItselfAnswersTheKeyWatchesInReverseAcknowledgesThenStopsAndEnds)
{
    CBrxTicker2Ctrl* ticker = Open(QStringLiteral("Tech"));
    ASSERT_NE(ticker, nullptr);
    // The log grows while the event loop runs, so the test waits for six lines and then compares
    // exactly those. Anything logged later does not disturb the comparison.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Logged().size() >= 6; }, kLimitMs));
    EXPECT_EQ(Logged().mid(0, 6), (QList<QByteArray>{"+", "S,SET CLIENT NAME,HalvNyro Ticker", "S,KEY,H", "wINTC",
                                                     "wMSFT", "wIBM"}));
    EXPECT_FALSE(ticker->IsWaiting());
    EXPECT_EQ(ticker->hostWindow()->windowTitle(), QStringLiteral("Ticker - Tech"));

    // Live trades scroll in, and the market is acknowledged every 99 lines.
    ASSERT_TRUE(WaitForTicks(ticker, 2));
    // The predicate also drives the feed: each poll that finds no "A" steps it once and looks
    // again. Stepping ends as soon as the acknowledgement is logged, so the test needs no fixed
    // number of trades.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!Logged().contains("A"))
                feed.step(1);
            return Logged().contains("A");
        },
        kLimitMs));
    EXPECT_EQ(ticker->StatusText(0), QStringLiteral("Tech"));
    EXPECT_TRUE(ticker->StatusText(1).startsWith(QStringLiteral("Market Time: ")));
    // Comparing lengths pins the fixed hh:mm:ss form without tying the test to a particular market
    // time.
    EXPECT_EQ(ticker->StatusText(1).size(), QStringLiteral("Market Time: 09:30:00").size());
    EXPECT_TRUE(ticker->StatusText(2).startsWith(QStringLiteral("Current Tick Time: ")));
    EXPECT_TRUE(ticker->StatusText(3).startsWith(QStringLiteral("Ticks Queued: ")));

    // Closing while the reader runs ends it without a lost-link message.
    DialogScript script;
    // The dialog script already exists at this point, so a message box raised during closing would
    // be counted by the check below.
    Close(ticker);
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Logged().contains("-"); }, kLimitMs));
    const QList<QByteArray> lines = Logged();
    // The closing lines must be the last three in this order, with nothing logged between or after
    // them.
    EXPECT_EQ(lines.mid(lines.size() - 3), (QList<QByteArray>{"t", "e", "-"}));
    EXPECT_EQ(lines.count("wIBM"), 1); // one watch request
}

TEST_F(TickerFeed, AWorkspaceOpensItByProgIdAsTheBottomStrip)
{
    CPopupDialog* popup = OpenPopup(QStringLiteral("Tech"));
    ASSERT_NE(popup->control(), nullptr);
    // Watches go out in reverse list order, so the watch for IBM, the first symbol, is the last
    // one sent. Seeing it means the whole list has been asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Logged().contains("wIBM"); }, kLimitMs));
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Ticker - Tech"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // 99 pixels high inside its frame, the frame along the bottom of the screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup->frameGeometry().bottom() == area.bottom(); }, kLimitMs));
    EXPECT_EQ(popup->height(), 99);
    EXPECT_EQ(popup->frameGeometry().width(), area.width());
    EXPECT_TRUE(SoundPlayer::isWave(QStringLiteral(":/ticker/tickerstart.wav")));
    popup->DestroyWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Logged().contains("-"); }, kLimitMs));
    EXPECT_EQ(Logged().mid(Logged().size() - 3), (QList<QByteArray>{"t", "e", "-"}));
}

TEST_F(TickerFeed, WithoutANameTheChooserOpensAndSwitchingUnwatchesFirst)
{
    WriteList(QStringLiteral("beta"), {"XOM", "CVX"});
    WriteList(QStringLiteral("Alpha"), {"GE"});
    QStringList shown;
    // The handler must be in place before Open, because the chooser is modal and needs somebody to
    // answer it. An ASSERT inside the lambda leaves only the lambda, so the waits after Open are
    // what stop the test if the choice never happens.
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        auto* chooser = qobject_cast<CQuoteboardSelection*>(dialog);
        ASSERT_NE(chooser, nullptr);
        for (int i = 0; i < chooser->List()->count(); ++i)
            shown << chooser->List()->item(i)->text();
        EXPECT_EQ(chooser->List()->currentItem()->text(), QStringLiteral("Alpha"));
        Shot(chooser, QStringLiteral("ticker-choose-list.png"));
        // The names collected above double as row numbers: with Alpha, beta and Tech shown, Tech
        // is row 2. The click on the next line then accepts that row.
        chooser->List()->setCurrentRow(int(shown.indexOf(QStringLiteral("Tech"))));
        chooser->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    CBrxTicker2Ctrl* ticker = Open(QString());
    ASSERT_NE(ticker, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticker->ListName() == QLatin1String("Tech"); }, kLimitMs));
    // The names are sorted without regard to case. A plain character comparison would put the
    // capital T before the small b and give Alpha, Tech, beta.
    EXPECT_EQ(shown, (QStringList{"Alpha", "beta", "Tech"}));

    ModalWatcher::onNextModal([&](QWidget* dialog) {
        auto* chooser = qobject_cast<CQuoteboardSelection*>(dialog);
        ASSERT_NE(chooser, nullptr);
        const QList<QListWidgetItem*> items = chooser->List()->findItems(QStringLiteral("beta"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        emit chooser->List()->itemDoubleClicked(items.front()); // a double click acts as OK
    });
    ticker->OnCommand(ticker::ID_OPEN_LIST);
    // This is checked without a wait: by the time OnCommand returns, the chooser has closed and
    // the new list is in place.
    EXPECT_EQ(ticker->ListName(), QStringLiteral("beta"));
    // beta was written as XOM, CVX and is watched in reverse, so wXOM is the last line of the
    // switch. Once it is there, all five lines compared below are in the log.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Logged().contains("wXOM"); }, kLimitMs));
    const QList<QByteArray> lines = Logged();
    // indexOf gives -1 when the line is missing, so the assertion guards the slice. Taking five
    // lines in a row from there proves that every old symbol is released before the first new one
    // is watched.
    const qsizetype first = lines.indexOf("rINTC");
    ASSERT_GE(first, 0);
    EXPECT_EQ(lines.mid(first, 5), (QList<QByteArray>{"rINTC", "rMSFT", "rIBM", "wCVX", "wXOM"}));
}

// Opened again without a name, it shows the list shown last, with no
// chooser; once that list is gone the chooser asks again.
TEST_F(TickerFeed, WithoutANameItShowsTheListShownLastWhileThatListIsThere)
{
    WriteList(QStringLiteral("Alpha"), {"GE"});
    int choosers = 0;
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        auto* chooser = qobject_cast<CQuoteboardSelection*>(dialog);
        ASSERT_NE(chooser, nullptr);
        ++choosers;
        const QList<QListWidgetItem*> items = chooser->List()->findItems(QStringLiteral("Tech"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        emit chooser->List()->itemDoubleClicked(items.front());
    });
    CBrxTicker2Ctrl* first = Open(QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->ListName() == QLatin1String("Tech"); }, kLimitMs));
    ASSERT_EQ(choosers, 1);
    Close(first);

    CBrxTicker2Ctrl* again = Open(QString());
    // Waiting for records as well as the name shows that the list was really loaded, not merely
    // remembered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->ListName() == QLatin1String("Tech") && !again->Tape().Records().empty(); },
                                kLimitMs));
    EXPECT_EQ(choosers, 1) << "asked again for the list shown last";
    Close(again);

    QString folder;
    CQuoteboardReg().GetListsFolder(folder);
    // Only the file goes, so a remembered name now points at nothing. The folder text already ends
    // in a separator, which is why the file name can be appended directly, as WriteList does too.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("Tech.wat")));
    bool chooserShown = false;
    ModalWatcher::onNextModal([&](QWidget* dialog) {
        chooserShown = qobject_cast<CQuoteboardSelection*>(dialog) != nullptr;
        // The chooser has to be dismissed for the test to go on. Rejecting it also shows that a
        // cancelled choice leaves the list name empty.
        qobject_cast<QDialog*>(dialog)->reject();
    });
    CBrxTicker2Ctrl* gone = Open(QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooserShown; }, kLimitMs));
    EXPECT_TRUE(gone->ListName().isEmpty());
    Close(gone);
}

TEST_F(TickerFeed, ANameThatIsNoListOfTheFolderIsRefusedForTheChooser)
{
    // Two of the names climb out of the folder, one with a slash and one with backslashes, and the
    // third is well formed but has no file. All three must end the same way: chooser shown, no
    // list name, no records.
    for (const char* name : {"../Tech", "Tech\\..\\Other", "Missing"}) {
        SCOPED_TRACE(name);
        bool chooserShown = false;
        ModalWatcher::onNextModal([&](QWidget* dialog) {
            chooserShown = qobject_cast<CQuoteboardSelection*>(dialog) != nullptr;
            qobject_cast<QDialog*>(dialog)->reject();
        });
        CBrxTicker2Ctrl* ticker = Open(QString::fromLatin1(name));
        ASSERT_NE(ticker, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chooserShown; }, kLimitMs));
        EXPECT_TRUE(ticker->ListName().isEmpty());
        EXPECT_TRUE(ticker->Tape().Records().empty());
        EXPECT_TRUE(ticker->IsWaiting()); // a cancelled chooser leaves the wait cursor
        Close(ticker);
    }
    // Runs over the log of each connection, not just the latest, so a watch sent for any of the
    // three names would be found.
    for (const auto& lines : Connections())
        for (const QByteArray& line : lines)
            EXPECT_FALSE(line.startsWith('w')) << line.toStdString();
}

TEST_F(TickerFeed, TwoTickersInOneProcessRunOnTheirOwnLinks)
{
    WriteList(QStringLiteral("Banks"), {"JPM", "BAC"});
    CBrxTicker2Ctrl* tech = Open(QStringLiteral("Tech"));
    CBrxTicker2Ctrl* banks = Open(QStringLiteral("Banks"));
    ASSERT_TRUE(tech && banks);
    ASSERT_TRUE(WaitForTicks(tech, 1));
    ASSERT_TRUE(WaitForTicks(banks, 1));
    // The two lists share no symbol, so a trade that reached the wrong ticker would give a
    // negative index here.
    for (const USTick& tick : tech->Tape().Display())
        EXPECT_GE(tech->Tape().FindListSymbol(tick.symbol), 0) << tick.symbol.toStdString();
    for (const USTick& tick : banks->Tape().Display())
        EXPECT_GE(banks->Tape().FindListSymbol(tick.symbol), 0) << tick.symbol.toStdString();
    ASSERT_EQ(Connections().size(), 2);

    // One ticker ends; the other goes on receiving on its own link.
    Close(tech);
    // The count is taken after the first ticker has closed. Asking for one more than that means
    // trades shown earlier cannot satisfy the wait.
    const size_t before = banks->Tape().Display().size();
    ASSERT_TRUE(WaitForTicks(banks, before + 1));
    EXPECT_FALSE(banks->LinkState().IsDown());
}

TEST_F(TickerFeed, AListOfTwentyThousandSymbolsShowsTradesBehindItsAnswers)
{
    // The known symbols first in the file: their watches go last, behind
    // twenty thousand "Not Found" answers that come before their first trade.
    QStringList symbols = {"IBM",  "MSFT", "INTC", "CSCO", "ORCL", "DELL", "AAPL", "GOOG", "AMZN", "EBAY",
                           "QCOM", "YHOO", "GE",   "XOM",  "WMT",  "KO",   "PG",   "JNJ",  "MRK",  "PFE",
                           "T",    "VZ",   "C",    "JPM",  "BAC",  "HPQ",  "MO",   "DIS",  "MCD",  "BA"};
    // The size before each append becomes the number in the name, so the 30 known symbols are
    // followed by NX00030 up to NX20057. That makes 20058 distinct entries.
    while (symbols.size() < 20058)
        symbols << QStringLiteral("NX%1").arg(symbols.size(), 5, 10, QLatin1Char('0'));
    WriteList(QStringLiteral("Wide"), symbols);
    CBrxTicker2Ctrl* ticker = Open(QStringLiteral("Wide"));
    ASSERT_NE(ticker, nullptr);
    // IBM heads the file, so its watch comes last and marks the point where all 20058 requests
    // have been sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Logged().contains("wIBM"); }, kLimitMs));
    // Under a window's loop that pauses between turns, as this wait does,
    // a trade shows well within the limit, and the reader keeps up.
    ASSERT_TRUE(WaitForTicks(ticker, 2));
    EXPECT_LE(ticker->Socket().WaitingBytes(), CTickerSock::kMaxWaitingBytes);
    // Symbols the feed answers with "Not Found" keep their records, so the count equals the length
    // of the list.
    EXPECT_EQ(ticker->Tape().Records().size(), size_t(20058));
}

TEST_F(TickerFeed, ALostLinkIsSaidAndTheTicksGreyed)
{
    CBrxTicker2Ctrl* ticker = Open(QStringLiteral("Tech"));
    ASSERT_NE(ticker, nullptr);
    ASSERT_TRUE(WaitForTicks(ticker, 1));
    // The tick has moved into view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticker->Tape().StepsRemaining() == 0; }, kLimitMs));
    DialogScript script;
    feed.stop();
    // The state is waited for first and the message box separately, since the box need not be up
    // at the moment the link counts as down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticker->LinkState().IsDown(); }, kLimitMs));
    EXPECT_EQ(ticker->StatusText(0), FeedLinkState::LostText());
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.count(DialogKind::MessageBox) == 1; }, kLimitMs));
    EXPECT_EQ(script.last()->caption, QStringLiteral("Socket Error"));
    // Nothing on the strip keeps its up, down or symbol colour: every pixel is a grey.
    const StripPixels strip = Strip(ticker);
    EXPECT_EQ(strip.coloured, 0);
    EXPECT_GT(strip.lit, 0); // the ticks are still there, greyed
    Shot(ticker->hostWindow(), QStringLiteral("ticker-link-lost.png"));
}

// A feed that leaves a question unanswered: said and greyed, the link and
// the list kept, and live again at the link's next line.
TEST_F(TickerFeed, AFeedThatDoesNotAnswerIsSaidGreyedAndLiveAgainWithTheSameLink)
{
    CBrxTicker2Ctrl* ticker = Open(QStringLiteral("Tech"));
    ASSERT_NE(ticker, nullptr);
    ASSERT_TRUE(WaitForTicks(ticker, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticker->Tape().StepsRemaining() == 0; }, kLimitMs));
    DialogScript script;
    // Setting the state directly spares the test thirty seconds of silence. The second call with
    // 31 shows that the status text follows the number and is not fixed at the first report.
    ticker->LinkState().SetUnanswered(30); // as its socket reports it
    EXPECT_EQ(ticker->StatusText(0), ticker->LinkState().StatusText());
    EXPECT_TRUE(ticker->StatusText(0).contains(QStringLiteral("has not answered for 30 s")));
    ticker->LinkState().SetUnanswered(31);
    EXPECT_TRUE(ticker->StatusText(0).contains(QStringLiteral("has not answered for 31 s")));
    const StripPixels stale = Strip(ticker);
    EXPECT_EQ(stale.coloured, 0);
    EXPECT_GT(stale.lit, 0);
    // Unlike a lost link, an unanswered question raises no message box and leaves the socket
    // connected.
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    EXPECT_TRUE(ticker->Socket().IsConnected());
    Shot(ticker->hostWindow(), QStringLiteral("ticker-unanswered.png"));

    ticker->LinkState().SetLive();
    EXPECT_EQ(ticker->StatusText(0), QStringLiteral("Tech"));
    // No wait lies between SetLive and this grab, so the colour must come back on ticks already on
    // the strip, without a new trade.
    EXPECT_GT(Strip(ticker).coloured, 0);
    const size_t before = ticker->Tape().Display().size();
    EXPECT_TRUE(WaitForTicks(ticker, before + 1));
    EXPECT_EQ(Logged().count("wIBM"), 1); // the same watches, never made again
}

TEST_F(TickerFeed, TheHostWindowGoesBackWhereItWasForItsList)
{
    // At first a strip 99 pixels high whose frame ends at the bottom of the screen.
    CBrxTicker2Ctrl* ticker = Open(QStringLiteral("Tech"));
    QWidget* host = ticker->hostWindow();
    // PositionRect is not valid until the ticker has placed its host window, so geometry read
    // earlier would say nothing about the placement.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticker->PositionRect().isValid(); }, kLimitMs));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(host->frameGeometry(), ticker->PositionRect());
    EXPECT_EQ(host->height(), 99);
    EXPECT_EQ(host->frameGeometry().bottom(), area.bottom());
    EXPECT_EQ(host->frameGeometry().width(), area.width());

    const QRect moved(40, 120, 600, 99);
    host->setGeometry(moved);
    // The frame rectangle is noted before Close, while the host window is still in its moved
    // position, for comparison with the restored one.
    const QRect frame = host->frameGeometry();
    Close(ticker);
    const auto stored = RegistryStore::value(RegRoot::CurrentUser, CTickerSettings::ListKey("Tech"),
                                             QStringLiteral("TickerRectPosition"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, REG_BINARY_T);
    EXPECT_EQ(stored->data.size(), 16);

    CBrxTicker2Ctrl* again = Open(QStringLiteral("Tech"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->PositionRect().isValid(); }, kLimitMs));
    // Both rectangles are compared because the position is kept with the frame but was set without
    // it. Mixing the two would shift the window by the frame's thickness at each reopening.
    EXPECT_EQ(again->PositionRect(), frame);
    EXPECT_EQ(again->hostWindow()->geometry(), moved);
}

TEST_F(TickerFeed, DoubleClicksCycleTheEightLayouts)
{
    // Fast steps so a strip fills within the test.
    RegistryStore::writeString(RegRoot::CurrentUser, ticker::kTickerKey, QStringLiteral("TimerInterval"), "5");
    RegistryStore::writeString(RegRoot::CurrentUser, ticker::kTickerKey, QStringLiteral("TickerShift"), "20");
    WriteList(QStringLiteral("Tech"), {"IBM", "MSFT", "INTC", "CSCO", "ORCL", "AAPL"});
    CBrxTicker2Ctrl* ticker = Open(QStringLiteral("Tech"));
    ASSERT_NE(ticker, nullptr);
    ASSERT_TRUE(WaitForTicks(ticker, 12));
    // Pictures are taken only once no trade is queued and no scroll step is left, so the strip
    // stands still.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticker->Tape().Queued() == 0 && ticker->Tape().StepsRemaining() == 0; },
                                kLimitMs));
    const int start = ticker->Settings().appState;
    // Each pass checks the layout and then double-clicks to the next. The first pass expects 1,
    // and the eighth click goes from 8 back to 1, which is why the state afterwards equals start.
    for (int layout = 1; layout <= 8; ++layout) {
        EXPECT_EQ(ticker->Settings().appState, layout);
        ticker->repaint();
        Shot(ticker->hostWindow(), QStringLiteral("ticker-layout-%1.png").arg(layout));
        QTest::mouseDClick(ticker, Qt::LeftButton, {}, QPoint(20, 20));
    }
    EXPECT_EQ(ticker->Settings().appState, start);
    // The wrapped value is also stored, as text, so the registry must hold "1" and not the 8
    // before it.
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, ticker::kTickerKey, QStringLiteral("AppState")),
              QStringLiteral("1"));
}

} // namespace
