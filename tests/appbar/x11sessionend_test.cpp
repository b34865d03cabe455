// A desktop session's end at a real display: the signals it sends to the
// programs of the suite, to the watch list alone and to every program at
// once. Nobody answers, so nothing may ask: each program keeps its edits,
// writes its windows' places and ends within seconds.

#include "x11suitefixture.h"

#include "common/popupdialog.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "platform/windowmessages.h"
#include "quoteboard/app/appconstants.h"
#include "scanner/engine/scanconstants.h"
#include "support/endsignalcases.h"
#include "support/processended.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <csignal>

using namespace halv;
using namespace halvtest;

namespace {

// A session's end gives the programs this long before it kills them.
constexpr int kEndLimitMs = 10000;

// The rows of a copy of the Growth sample: the annotation, IBM, MSFT and the
// empty row, whose Symbol cell this is, from the client's top left.
const QPoint kEmptySymbolCell(70, 135);

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void clearValues(const QString& key)
{
    for (const QString& name : RegistryStore::valueNames(RegRoot::CurrentUser, key))
        RegistryStore::deleteValue(RegRoot::CurrentUser, key, name);
}

// The names under the popups' positions key that hold a place.
QStringList popupPlaces()
{
    QStringList places;
    for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, CPopupDialog::PositionsKey()))
        if (v.name.endsWith(QLatin1String(".Left")))
            places << v.name.chopped(5);
    return places;
}

// The watch list's place in the settings file, "left,top".
std::string listPlace()
{
    return QStringLiteral("%1,%2")
        .arg(RegistryStore::readDword(RegRoot::CurrentUser, kQuoteboardKey, QStringLiteral("LeftPosition")))
        .arg(RegistryStore::readDword(RegRoot::CurrentUser, kQuoteboardKey, QStringLiteral("TopPosition")))
        .toStdString();
}

std::string placeOf(const QRect& r)
{
    return QStringLiteral("%1,%2").arg(r.left()).arg(r.top()).toStdString();
}

} // namespace

class X11SessionEnd : public X11Suite {
protected:
    // A symbol typed into the list's empty row, not saved; true once the
    // row shows it.
    ::testing::AssertionResult typeARow(std::uint32_t window, const QString& symbol)
    {
        if (!waitForActive(window))
            return ::testing::AssertionFailure() << "the list is not active";
        const QRect client = desktop.geometry(window);
        const QRect row(client.topLeft() + kEmptySymbolCell - QPoint(40, 8), QSize(300, 16));
        const QImage empty = pixelsOf(desktop.screenshot(), row);
        if (auto clicked = clickToType(client.topLeft() + kEmptySymbolCell); !clicked)
            return clicked;
        if (!desktop.type(symbol))
            return ::testing::AssertionFailure() << "not typed";
        desktop.key(X11Desktop::kReturn);
        if (QTest::qWaitFor([&] { return pixelsOf(desktop.screenshot(), row) != empty; }, kWaitMs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the typed row does not show";
    }

    // Moves the window's frame there, as a user drags it; its client's place
    // once the window manager and the program have it.
    QRect moveTo(std::uint32_t window, Hwnd handle, const QPoint& to)
    {
        desktop.moveFrame(window, to);
        EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.frameGeometry(window).topLeft() == to; }, kWaitMs))
            << "not moved";
        // A round trip: the program has read the window manager's notice by now.
        sendMessage(handle, WM_NULL, 0, 0);
        return desktop.geometry(window);
    }

    // Waits for every process to end, within the session's grace; the titles
    // of the windows they opened meanwhile (a question) are collected.
    bool waitForEnds(const std::vector<std::uint32_t>& pids, const std::vector<X11Desktop::Client>& before,
                     QStringList& opened)
    {
        return QTest::qWaitFor([&] {
            bool all = true;
            for (const std::uint32_t pid : pids) {
                all = all && processEnded(pid);
                for (const X11Desktop::Client& c : desktop.clients())
                    if (c.pid == qint64(pid) && std::find(before.begin(), before.end(), c) == before.end()
                        && !opened.contains(c.title))
                        opened << c.title;
            }
            return all;
        }, kEndLimitMs);
    }
};

// The watch list alone gets each signal: a row typed and not saved, the
// window moved and a time and sales opened from the list. No question; the
// row is in "<name> (recovered).wat" beside the list, which is left as it
// was; the list's place is in the settings file and the time and sales its
// own; the program ends with status 0, naming the signal that ended it.
TEST_F(X11SessionEnd, AWatchListTakesEachEndSignalAsItsOwnEndAndKeepsItsEdits)
{
    startSuite();
    if (HasFatalFailure())
        return;
    WindowBus& bus = WindowBus::instance();
    int moved = 0;
    for (const EndSignalCase& c : endSignalCases()) {
        SCOPED_TRACE(c.name);
        const QString title = QStringLiteral("End %1").arg(QLatin1String(c.name));
        const QString path = QDir(listsFolder()).filePath(title + QStringLiteral(".wat"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::rename(copySample(QStringLiteral("Growth")), path));
        const QByteArray stored = contentsOf(path);
        for (const QString& key : {kQuoteboardKey, CPopupDialog::PositionsKey()})
            clearValues(key);
        RegistryStore::close();

        QProcess list;
        list.setProcessEnvironment(desktop.environment());
        startsAsIn(list, c);
        list.start(halvtest::binPath(QStringLiteral("quoteboard")), {path});
        ASSERT_TRUE(list.waitForStarted(kWaitMs));
        const QString caption = QStringLiteral("Workspace - %1 - Watch List").arg(title);
        std::uint32_t window = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (window = desktop.findWindow(list.processId(), caption)) != 0; },
                                    kWaitMs))
            << "the list did not open";
        const Hwnd frame = bus.findWindow(caption);
        ASSERT_NE(frame, kNoWindow);
        ASSERT_TRUE(typeARow(window, QStringLiteral("AAPL")));
        const auto before = desktop.clients();
        ASSERT_TRUE(postMessage(frame, WM_COMMAND, WParam(qbapp::kTimeSalesCommand), 0));
        ASSERT_NE(waitForNewWindow(before, list.processId(), [](const QString& t) { return !t.isEmpty(); }).window, 0u)
            << "no time and sales";
        ++moved;
        const QRect placed = moveTo(window, frame, QPoint(150 + 20 * moved, 120 + 10 * moved));

        const auto shown = desktop.clients();
        sendAsIn(list.processId(), c);
        QStringList asked;
        EXPECT_TRUE(waitForEnds({std::uint32_t(list.processId())}, shown, asked)) << "the list runs on";
        EXPECT_TRUE(asked.isEmpty()) << "asked: " << asked.join(QStringLiteral(", ")).toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.state() == QProcess::NotRunning; }, kWaitMs));
        EXPECT_EQ(list.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(list.exitCode(), 0);
        const QString said = QString::fromLocal8Bit(list.readAllStandardOutput());
        EXPECT_TRUE(said.contains(endLine(QStringLiteral("quoteboard"), c))) << said.toStdString();
        EXPECT_EQ(said.count(QStringLiteral(" received: ")), 1) << said.toStdString();

        EXPECT_EQ(contentsOf(path), stored) << "the list itself was written";
        const QStringList copies =
            QDir(listsFolder()).entryList({title + QStringLiteral(" (recovered*")}, QDir::Files);
        EXPECT_EQ(copies, QStringList{title + QStringLiteral(" (recovered).wat")});
        const QByteArray kept = contentsOf(QDir(listsFolder()).filePath(title + QStringLiteral(" (recovered).wat")));
        EXPECT_TRUE(kept.contains("AAPL")) << kept.constData();
        EXPECT_TRUE(kept.contains(QStringLiteral("Window=%1;%2;").arg(placed.left()).arg(placed.top()).toLatin1()))
            << kept.constData();
        EXPECT_EQ(listPlace(), placeOf(placed));
        EXPECT_EQ(popupPlaces(), QStringList{QStringLiteral("Time & Sales")});
        RegistryStore::close();
    }
    EXPECT_EQ(bar.state(), QProcess::Running);
}

// A session's end: SIGTERM to every program of the suite at once, the bar
// with its portfolio renamed in its tree and not saved, a watch list opened
// from it with a row typed and the window moved, the scanner, the news the
// list opened and the feed client. No question; the new name is kept in the
// portfolio's file or a recovery copy, the row beside the list; the places
// of the portfolio, the list and the scanner are in the settings file, and
// every process has ended within the session's grace.
TEST_F(X11SessionEnd, ASessionsEndKeepsEveryProgramsEditsAndPlaces)
{
    ASSERT_FALSE(listPortfolioToReopen().isEmpty());
    startSuite();
    if (HasFatalFailure())
        return;
    const QString scanRect = scan::kMarketScanKey + scan::kWindowPositionRectKey.chopped(1);
    for (const QString& key : {kQuoteboardKey, scanRect})
        clearValues(key);
    RegistryStore::deleteValue(RegRoot::CurrentUser, portfolio::kSettingsKey, portfolio::kValueWindowRect);

    const QString path = copySample(QStringLiteral("Growth"));
    const QByteArray stored = contentsOf(path);
    X11Desktop::Client list;
    openFromTheBar(path, QStringLiteral("Growth - Watch List"), list);
    if (HasFatalFailure())
        return;
    const Hwnd frame = WindowBus::instance().findWindow(QStringLiteral("Growth - Watch List"));
    ASSERT_NE(frame, kNoWindow);
    ASSERT_TRUE(typeARow(list.window, QStringLiteral("AAPL")));
    const QRect placed = moveTo(list.window, frame, QPoint(180, 140));

    auto before = desktop.clients();
    ASSERT_TRUE(postMessage(frame, WM_COMMAND, WParam(qbapp::kNewsCommand), 0));
    const X11Desktop::Client news =
        waitForNewWindow(before, 0, [](const QString& t) { return t.endsWith(QLatin1String(" ~ Nyro - News")); });
    ASSERT_NE(news.window, 0u) << "no news window";

    // The portfolio's row in its tree, its menu's "Edit Ledgera Name...", a
    // new name. The bar's windows open on top, so this comes after the list.
    before = desktop.clients();
    desktop.click(buttonAt(AppPortfolio));
    const X11Desktop::Client ledgera =
        waitForNewWindow(before, bar.processId(), [](const QString& t) { return t == QLatin1String("Ledgera"); });
    ASSERT_NE(ledgera.window, 0u) << "no portfolio window";
    ASSERT_TRUE(waitForActive(ledgera.window));
    const QPoint portfolioRow = desktop.geometry(ledgera.window).topLeft() + QPoint(60, 46);
    const QRect nameArea(portfolioRow - QPoint(40, 8), QSize(140, 16));
    ASSERT_TRUE(clickToType(portfolioRow));
    const QImage named = pixelsOf(desktop.screenshot(), nameArea);
    before = desktop.clients();
    desktop.click(portfolioRow, 3);
    ASSERT_NE(newMenu(before, kWaitMs).window, 0u) << "no menu on a right click";
    ASSERT_TRUE(desktop.type(QStringLiteral("e")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.pointerFree(); }, kWaitMs));
    ASSERT_TRUE(desktop.type(QStringLiteral("Renamed")));
    desktop.key(X11Desktop::kReturn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pixelsOf(desktop.screenshot(), nameArea) != named; }, kWaitMs))
        << "the new name does not show";

    before = desktop.clients();
    desktop.click(buttonAt(AppScanner));
    const X11Desktop::Client scanner =
        waitForNewWindow(before, 0, [](const QString& t) { return t == QLatin1String("Scout Board"); });
    ASSERT_NE(scanner.window, 0u) << "the scanner did not open";
    // Its rows move: the feed took it, so it keeps its settings.
    ASSERT_TRUE(showsLiveData(scanner.window));

    const std::vector<std::uint32_t> pids = {std::uint32_t(bar.processId()), std::uint32_t(list.pid),
                                             std::uint32_t(scanner.pid), std::uint32_t(news.pid),
                                             std::uint32_t(feed->process().processId())};
    const auto shown = desktop.clients();
    for (const std::uint32_t pid : pids)
        ::kill(pid_t(pid), SIGTERM);
    QStringList asked;
    EXPECT_TRUE(waitForEnds(pids, shown, asked)) << "a program runs on";
    EXPECT_TRUE(asked.isEmpty()) << "asked: " << asked.join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.state() == QProcess::NotRunning; }, kWaitMs));
    EXPECT_EQ(bar.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bar.exitCode(), 0);

    QStringList renamed;
    QDirIterator files(halvtest::tempRoot(), {QStringLiteral("*.prt")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (contentsOf(file).contains("Portfolio Name=Renamed"))
            renamed << QFileInfo(file).fileName();
    }
    EXPECT_FALSE(renamed.isEmpty()) << "the portfolio's new name is in no file";
    EXPECT_TRUE(RegistryStore::value(RegRoot::CurrentUser, portfolio::kSettingsKey, portfolio::kValueWindowRect).has_value())
        << "the portfolio's place is missing";

    EXPECT_EQ(contentsOf(path), stored) << "the list itself was written";
    const QByteArray kept = contentsOf(QDir(listsFolder()).filePath(QStringLiteral("Growth (recovered).wat")));
    EXPECT_TRUE(kept.contains("AAPL")) << kept.constData();
    EXPECT_EQ(listPlace(), placeOf(placed));
    const QStringList scanPlace = RegistryStore::valueNames(RegRoot::CurrentUser, scanRect);
    for (const QString& name : {scan::kLeftValue, scan::kTopValue, scan::kRightValue, scan::kBottomValue})
        EXPECT_TRUE(scanPlace.contains(name)) << name.toStdString() << " of the scanner's place missing";
}
