// The scan program's window, as the user drives it, against the nyrolink
// program: what reaches the scan server and the feed, and the live rows.
#include "pagecontrols.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/scanconstants.h"
#include "scanner/frame/customdlg.h"
#include "scanner/frame/gridview.h"
#include "scanner/frame/mainframe.h"
#include "scanner/frame/marketscanapp.h"
#include "scanner/frame/scoutboarddlg.h"
#include "scanner/frame/settingsview.h"

#include "nyrolink/feedservice.h"
#include "nyrolink/lineconnection.h"
#include "nyrolink/marketengine.h"
#include "nyrolink/scanserver.h"
#include "nyrolink/universe.h"
#include "support/feedclient.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include "feedwire/suiteconstants.h"
#include "outside/grid/griddefs.h"
#include "platform/dialogscript.h"
#include "platform/registrystore.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>

using namespace halv;
using namespace halv::scan;

namespace {

using scantest::child;
using scantest::pick;

// Only a hang meets it.
constexpr int kLimitMs = halvtest::kWaitLimitMs;
const QString kLogin = QStringLiteral("jdoe,real_time,100001,2.5.0.0,E");

// Every line the feed's clients send, with the port it came to.
class LineRecorder {
public:
    LineRecorder()
    {
        nyro::LineConnection::setLineLog([this](quint16 port, uint64_t connection, std::string_view line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back({port, connection, QString::fromLatin1(line.data(), qsizetype(line.size()))});
        });
    }
    ~LineRecorder() { nyro::LineConnection::setLineLog({}); }
    QStringList linesTo(quint16 port) const
    {
        std::lock_guard lock(m_mutex);
        QStringList out;
        for (const Line& l : m_lines)
            if (l.port == port)
                out << l.text;
        return out;
    }
    // The lines of the connections to port that sent first.
    QStringList linesOf(quint16 port, const QString& first) const
    {
        std::lock_guard lock(m_mutex);
        std::set<uint64_t> connections;
        QStringList out;
        for (const Line& l : m_lines) {
            if (l.port == port && l.text == first)
                connections.insert(l.connection);
            if (connections.count(l.connection))
                out << l.text;
        }
        return out;
    }

    // The lines the latest connection to port sent, without its open and close marks.
    QStringList lastLinkLines(quint16 port) const
    {
        std::lock_guard lock(m_mutex);
        uint64_t last = 0;
        bool any = false;
        for (const Line& l : m_lines)
            if (l.port == port && (!any || l.connection > last)) {
                last = l.connection;
                any = true;
            }
        QStringList out;
        for (const Line& l : m_lines)
            if (any && l.port == port && l.connection == last && !isMark(l.text, nyro::LineConnection::kOpenedMark) &&
                !isMark(l.text, nyro::LineConnection::kClosedMark))
                out << l.text;
        return out;
    }

private:
    static bool isMark(const QString& text, std::string_view mark)
    {
        return text == QLatin1String(mark.data(), qsizetype(mark.size()));
    }
    struct Line {
        quint16 port;
        uint64_t connection;
        QString text;
    };
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
};

class ScanWindow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, kLoginValue, QStringLiteral("jdoe"));
        feed.call([this](nyro::FeedService& service) {
            scanPort = service.scanServer().port();
            const auto& universe = service.engine().universe();
            for (int i = 0; i < universe.size(); ++i)
                if (universe.at(i).kind == nyro::InstrumentKind::Equity)
                    equities.push_back(universe.at(i).symbol);
        });
        // The rest of the suite watches the market for a while: symbols trade.
        FeedClient others;
        ASSERT_TRUE(others.connectTo(feed.level1));
        std::string watch;
        for (const std::string& symbol : equities)
            watch += "w" + symbol + "\r\n";
        others.send(watch);
        // The watches and the step go on two links: the step waits until the
        // feed has taken every watch (the last one's summary has come), or
        // on a busy machine the clock may move with nothing watched, and
        // nothing trades for the scans to rank.
        ASSERT_FALSE(equities.empty());
        ASSERT_GE(others.waitForPrefix("P," + equities.back() + ","), 0);
        ASSERT_TRUE(feed.step(2));
        others.socket.abort();

        ASSERT_TRUE(app.InitInstance());
        frame = app.Frame();
        doc = app.Document();
        frame->resize(980, 700);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }

    // The lines the scan server got.
    QStringList scanLines() const { return recorder.linesTo(scanPort); }
    qsizetype countOf(const QString& text) { return scanLines().count(text); }
    bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kLimitMs); }

    // Every rank shows its row live: Last, Change, Volume and Name filled.
    bool rowsLive(int count)
    {
        if (doc->CurrentList().size() != count)
            return false;
        return std::ranges::all_of(doc->CurrentList(), [this](const QString& s) {
            return std::ranges::all_of(std::array{41, 42, 44, 18},
                                       [&](int column) { return !doc->GetRowField(s, column).trimmed().isEmpty(); });
        });
    }
    std::string boxes()
    {
        std::string out;
        for (const DialogRecord& r : script.shown(DialogKind::MessageBox))
            out += r.text.toStdString() + "\n";
        return out;
    }
    std::string dump()
    {
        std::string out = boxes();
        out += "msgs " + std::to_string(doc->ScanMessageCount()) + " rows " + std::to_string(doc->RowCount()) + "\n";
        for (const QString& s : doc->CurrentList()) {
            out += s.toStdString() + ":";
            for (int column : {41, 42, 44, 18})
                out += doc->GetRowField(s, column).toStdString() + "/";
            out += "\n";
        }
        return out;
    }
    GridItem cell(int row, int column) const
    {
        const auto& columns = frame->GridView()->DisplayedColumns();
        GridNotifyRecord r;
        r.row = row;
        r.col = int(std::find(columns.begin(), columns.end(), column) - columns.begin()) + 1;
        frame->GridView()->GetCellText(r);
        return r.item;
    }
    bool displayed(int column) const
    {
        const auto& columns = frame->GridView()->DisplayedColumns();
        return std::find(columns.begin(), columns.end(), column) != columns.end();
    }
    void selectTab(int index)
    {
        QTabBar* tabs = frame->SettingsView()->findChild<QTabWidget*>(QStringLiteral("1019"))->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        ASSERT_EQ(frame->SettingsView()->SelectedTab(), index);
    }
    void shoot(const char* name)
    {
        // The picture is painted now, from what the grid holds: only what is
        // still queued for it (rows that just came) is taken first.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->grab().save(QDir(halvtest::outputDir()).filePath(QString::fromLatin1(name))));
    }

    DialogScript script;
    LineRecorder recorder;
    halvtest::TestFeed feed{halvtest::TestFeed::Where::OwnThread};
    quint16 scanPort = 0;
    std::vector<std::string> equities;
    CMarketScanApp app;
    CMainFrame* frame = nullptr;
    CMarketScanDoc* doc = nullptr;
};

TEST_F(ScanWindow, ScoutBoardScansFillLiveRows)
{
    // A fresh profile: "Most Actives", all exchanges and the preferreds, ten rows.
    const QString first = QStringLiteral("wjdoe,10,15,0,37,37,4,0,0,14,5,2,0");
    ASSERT_TRUE(waitFor([&] { return countOf(first) == 1; })) << scanLines().join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return rowsLive(10); })) << dump();
    const QStringList level1 =
        recorder.linesOf(feed.level1, QStringLiteral("S,SET CLIENT NAME,HalvNyro MarketScans"));
    for (const QString& s : doc->CurrentList())
        EXPECT_TRUE(level1.contains("w" + s)) << s.toStdString();
    EXPECT_FALSE(displayed(kPercentChangeColumn));
    EXPECT_EQ(cell(1, 0).text, doc->CurrentList().front());

    // Gainers: "% Chg" comes, and two requests go, the second with both values.
    CScoutboardDlg* page = frame->SettingsView()->Scoutboard();
    const qsizetype sent = scanLines().size();
    child<QRadioButton>(page, 1004)->click();
    const QString gainers = QStringLiteral("wjdoe,10,15,0,0,37,4,0,0,14,5,2,0");
    ASSERT_TRUE(waitFor([&] { return countOf(gainers) == 1; }));
    EXPECT_EQ(scanLines().mid(sent), (QStringList{first, gainers}));
    EXPECT_TRUE(displayed(kPercentChangeColumn));
    ASSERT_TRUE(feed.step(5));
    ASSERT_TRUE(waitFor([&] { return rowsLive(10); }));

    // "Change" takes the colour of its sign.
    ASSERT_TRUE(waitFor([&] {
        for (int row = 1; row <= 10; ++row) {
            const GridItem change = cell(row, 42);
            const double value = change.text.toDouble();
            if (value != 0 && change.fgColour != (value > 0 ? QColor(0, 128, 0) : QColor(255, 0, 0)))
                return false;
        }
        return true;
    }));
    EXPECT_TRUE(cell(1, kPercentChangeColumn).text.endsWith(QLatin1Char('%')));
    shoot("scan-scoutboard.png");

    // NASDAQ and its preferreds: mask 12.
    child<QRadioButton>(page, 1010)->click();
    EXPECT_TRUE(waitFor([&] { return countOf(QStringLiteral("wjdoe,10,12,0,0,37,4,0,0,14,5,2,0")) == 1; }));
}

TEST_F(ScanWindow, CustomQueryRunsAndStops)
{
    ASSERT_TRUE(waitFor([&] { return countOf(QStringLiteral("wjdoe,10,15,0,37,37,4,0,0,14,5,2,0")) == 1; }));
    CSettingsView* view = frame->SettingsView();
    selectTab(CSettingsView::kCustomTab);
    // The scan server link starts again: log off, and a second login.
    ASSERT_TRUE(waitFor([&] { return countOf(kLogin) == 2; })) << scanLines().join('|').toStdString() << boxes() << doc->IsLoggedIn();
    EXPECT_EQ(countOf(QStringLiteral("x")), 1);

    CCustomDlg* page = view->Custom();
    pick(child<QComboBox>(page, 1013), QStringLiteral("Volume"));
    pick(child<QComboBox>(page, 1014), QStringLiteral("> (greater than)"));
    QTest::keyClicks(child<QLineEdit>(page, 1020), QStringLiteral("1000"));
    pick(child<QComboBox>(page, 1015), QStringLiteral("Last"));
    pick(child<QComboBox>(page, 1016), QStringLiteral("between"));
    QTest::keyClicks(child<QLineEdit>(page, 1022), QStringLiteral("10"));
    QTest::keyClicks(child<QLineEdit>(page, 1023), QStringLiteral("5"));
    pick(child<QComboBox>(page, 1017), QStringLiteral("%Chg"));
    pick(child<QComboBox>(page, 1018), QStringLiteral("smallest"));
    EXPECT_FALSE(displayed(kPercentChangeColumn));

    QPushButton* run = child<QPushButton>(page, 1032);
    run->click();
    const QString query = QStringLiteral("wjdoe,10,15,1,0,0,8,0.000000,0.000000,37,4,1000.000000,0.000000,"
                                         "25,6,5.000000,10.000000");
    ASSERT_TRUE(waitFor([&] { return countOf(query) == 1; })) << scanLines().join('|').toStdString();
    EXPECT_EQ(doc->ScanFieldCode(), 0);
    EXPECT_EQ(doc->Direction(), 1);
    EXPECT_EQ(run->text(), QStringLiteral("Stop Query"));
    EXPECT_FALSE(child<QComboBox>(page, 1013)->isEnabled());
    EXPECT_EQ(child<QLineEdit>(page, 1022)->text(), QStringLiteral("5"));
    for (int column : {kPercentChangeColumn, 44, 41})
        EXPECT_TRUE(displayed(column)) << column;
    ASSERT_TRUE(waitFor([&] { return !doc->CurrentList().isEmpty() && rowsLive(int(doc->CurrentList().size())); }));
    for (const QString& s : doc->CurrentList()) {
        const double last = doc->GetRowField(s, 41).toDouble();
        EXPECT_TRUE(last >= 5 && last <= 10) << s.toStdString() << " " << last;
    }
    shoot("scan-custom.png");

    run->click();
    EXPECT_TRUE(waitFor([&] { return countOf(kLogin) == 3; }));
    EXPECT_EQ(countOf(QStringLiteral("x")), 2);
    EXPECT_EQ(run->text(), QStringLiteral("Run Query"));
    EXPECT_TRUE(child<QComboBox>(page, 1013)->isEnabled());
    EXPECT_FALSE(page->IsRunning());
}

TEST_F(ScanWindow, TabChangesStartTheLinkAgainAndStopARunningQuery)
{
    const QString mostActives = QStringLiteral("wjdoe,10,15,0,37,37,4,0,0,14,5,2,0");
    ASSERT_TRUE(waitFor([&] { return countOf(mostActives) == 1; }));
    CCustomDlg* page = frame->SettingsView()->Custom();
    selectTab(CSettingsView::kCustomTab);
    pick(child<QComboBox>(page, 1013), QStringLiteral("Beta"));
    pick(child<QComboBox>(page, 1014), QStringLiteral("largest"));
    child<QPushButton>(page, 1032)->click();
    ASSERT_TRUE(waitFor([&] { return countOf(QStringLiteral("wjdoe,10,15,0,8,8,7,0.000000,0.000000")) == 1; }));
    EXPECT_TRUE(displayed(21));

    // Back on the Scout Board: its scan again on a new login, the query's column gone.
    selectTab(CSettingsView::kScoutboardTab);
    EXPECT_TRUE(waitFor([&] { return countOf(mostActives) == 2 && countOf(kLogin) == 3; }));
    EXPECT_FALSE(displayed(21));
    EXPECT_FALSE(displayed(kPercentChangeColumn));
    EXPECT_TRUE(page->IsRunning());

    // The Custom tab again: the query that ran is stopped; nothing is sent.
    selectTab(CSettingsView::kCustomTab);
    EXPECT_TRUE(waitFor([&] { return countOf(kLogin) == 5; }));
    EXPECT_FALSE(page->IsRunning());
    EXPECT_EQ(child<QPushButton>(page, 1032)->text(), QStringLiteral("Run Query"));
    EXPECT_EQ(scanLines().filter(QRegularExpression(QStringLiteral("^w"))).size(), 3);

    // A gainers scan stored on the Scout Board shows "% Chg" when its tab comes back.
    selectTab(CSettingsView::kScoutboardTab);
    child<QRadioButton>(frame->SettingsView()->Scoutboard(), 1005)->click();
    selectTab(CSettingsView::kCustomTab);
    EXPECT_FALSE(displayed(kPercentChangeColumn));
    selectTab(CSettingsView::kScoutboardTab);
    EXPECT_TRUE(displayed(kPercentChangeColumn));
    // The link the tab came back to logs in and asks for the losers; what was
    // sent on a link closed while it was still connecting never arrives.
    const QString losers = QStringLiteral("wjdoe,10,15,1,0,37,4,0,0,14,5,2,0");
    EXPECT_TRUE(waitFor([&] { return recorder.lastLinkLines(scanPort) == QStringList{kLogin, losers}; }))
        << scanLines().join('|').toStdString();
}

} // namespace
