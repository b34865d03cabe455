// The watch list program against the simulated feed client: start-up, live
// cells, invalid symbols, save and reopen, close requests, a second list
// window, and the program itself as the main program starts it.
#include "appbar/briskovappbar.h"
#include "appbar/propadvanced.h"
#include "appbar/tallybarmenu.h"
#include "common/bkpropertysheet.h"
#include "common/feedlinkstate.h"
#include "common/newslauncher.h"
#include "common/popupdialog.h"
#include "common/quoteboardmessages.h"
#include "common/quoteboardreg.h"
#include "datalayer/datalayermessages.h"
#include "datalayer/l1datastore.h"
#include "outside/corewell/corewell.h"
#include "feedwire/suiteconstants.h"
#include "platform/controlhost.h"
#include "platform/dialogs.h"
#include "platform/modalwatcher.h"
#include "platform/registrystore.h"
#include "platform/recordingsoundplayer.h"
#include "platform/windowbus.h"
#include "quoteboard/app/alertsdlg.h"
#include "quoteboard/app/alertsnotice.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboardapp.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/app/quoteboardview.h"
#include "quoteboard/core/scrollingnewssocket.h"
#include "outside/grid/gridcellspan.h"
#include "support/testfeed.h"
#include "support/qtprint.h"
#include "support/testcontrol.h"
#include "support/testenv.h"
#include "quoteboard/quoteboardfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QContextMenuEvent>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTcpSocket>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

using namespace halv;

using namespace halvtest::quoteboard;

TEST(QuoteboardStart, WithoutTheMainProgramOnlyTheLoginMessageAppears)
{
    DialogScript script;
    CQuoteboardApp app({});
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.Frame(), nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.last()->text, QStringLiteral("Please log into Halv.Nyro before using Quoteboard."));
    EXPECT_EQ(script.last()->caption, QStringLiteral("Login Verification Error"));
    EXPECT_EQ(script.last()->flags, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(CL1DataStore::Instance().UseCount(), 0);
}

TEST_F(Quoteboard, CommandLineListShowsLiveCellsAnnotationsAndInvalidSymbols)
{
    const QString path = WriteList(
        QStringLiteral("Live"), kColumns,
        QStringLiteral("IBM:2,;MSFT:3,;INTC:4,;CSCO:5,;AAPL:6,;GOOG:7,;GE:9,;XOM:10,;BA:11,;ZZZZQ:12,;IBM:13,;"),
        QStringLiteral("1:#Technology;8:#Industrials;"));
    DialogScript script;
    CQuoteboardApp& app = Start({path});
    CQuoteboardDoc& d = *app.Document();
    EXPECT_EQ(app.Frame()->windowTitle(), QStringLiteral("Workspace - Live - Watch List"));
    EXPECT_NE(WindowBus::instance().findWindow(QStringLiteral("Workspace - Live - Watch List")), kNoWindow);
    EXPECT_EQ(script.count(DialogKind::OpenFile), 0);

    const int last = Column(d, "Last"), trend = Column(d, "Tick Trend"), name = Column(d, "Name");
    // IBM stands in rows 2 and 13: one watch, both rows written.
    ASSERT_TRUE(StepUntil([&] { return !Cell(app, 2, last).isEmpty() && !Cell(app, 13, last).isEmpty(); }));
    EXPECT_EQ(Cell(app, 2, name), QStringLiteral("INTL BUSINESS MACHINES CORP"));
    EXPECT_EQ(Cell(app, 2, last), Cell(app, 13, last));

    // An unknown symbol becomes its message row.
    ASSERT_TRUE(StepUntil([&] { return d.tables.annotations.HasText(12); }));
    EXPECT_EQ(d.tables.annotations.GetText(12), QStringLiteral("#\"ZZZZQ\" is an Invalid Symbol."));
    EXPECT_EQ(Cell(app, 12, 1), QStringLiteral("#\"ZZZZQ\" is an Invalid Symbol."));
    EXPECT_EQ(app.Frame()->StatusText(1), QStringLiteral("Symbols:  9"));

    // Rises and falls, with their colours and the tick arrows.
    auto seen = [&](int state) {
        for (int r = 2; r <= 11; ++r)
            if (d.cellStates[size_t(r)][size_t(last)] == state)
                return true;
        return false;
    };
    ASSERT_TRUE(StepUntil([&] { return seen(3) && seen(1); }, 40000));
    const CSettings& settings = d.tables.settings;
    for (int r = 2; r <= 11; ++r) {
        const int state = d.cellStates[size_t(r)][size_t(last)];
        if (state != 1 && state != 3)
            continue;
        const auto [bk, fg] = settings.GetColors(r, last, state);
        const QColor expected(int(fg & 0xFF), int((fg >> 8) & 0xFF), int((fg >> 16) & 0xFF));
        EXPECT_EQ(app.Frame()->View().Grid().GetItemFgColour(r, last), expected) << r;
    }
    ASSERT_TRUE(StepUntil([&] {
        for (int r = 2; r <= 11; ++r)
            if (Cell(app, r, trend).contains(QChar(0xAD)) || Cell(app, r, trend).contains(QChar(0xAF)))
                return true;
        return false;
    }));
    EXPECT_EQ(app.Frame()->View().Grid().GetItemFont(2, trend).family(), QStringLiteral("Symbol"));

    app.Frame()->resize(900, 420);
    // Shot once the window system has the size and shows the window.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return app.Frame()->windowHandle()->geometry().size() == QSize(900, 420); }, kLimitMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.Frame()));
    // A first rendering delivers the resizes still pending in the frame.
    app.Frame()->grab();
    app.Frame()->grab().save(halvtest::outputDir() + QStringLiteral("/quoteboard-live.png"));
}

TEST_F(Quoteboard, ChangeNoticesQueueOnceAndTheTickRefreshes)
{
    const QString path = WriteList(QStringLiteral("Tick"), kColumns, QStringLiteral("IBM:1,;MSFT:2,;"), QString());
    CQuoteboardApp& app = Start({path});
    CQuoteboardDoc& d = *app.Document();
    CQuoteboardView& view = app.Frame()->View();
    const int last = Column(d, "Last");
    ASSERT_TRUE(StepUntil([&] { return !Cell(app, 1, last).isEmpty() && !Cell(app, 2, last).isEmpty(); }));
    // A burst of notices for one symbol waits in the queue as one entry and
    // marks the view dirty; the next tick refreshes it and empties the queue.
    // The clock stands still: once the last step's notices are refreshed,
    // only the burst below can fill the queue.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(d.updateMap);
            return !view.IsDirty() && d.updateMap.IsEmpty();
        },
        kLimitMs));
    const Hwnd frame = app.Frame()->GetSafeHwnd();
    for (int i = 0; i < 5; ++i)
        postMessage(frame, PaintMessage(), 1, LParam(CSymbolMap::Hash(QStringLiteral("IBM"))));
    bool queuedOnce = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!view.IsDirty())
                return false;
            std::lock_guard lock(d.updateMap);
            // The feed's own notices for MSFT may be queued beside it.
            const std::vector<long> keys = d.updateMap.Keys();
            queuedOnce = std::count(keys.begin(), keys.end(), long(CSymbolMap::Hash(QStringLiteral("IBM")))) == 1;
            return true;
        },
        kLimitMs));
    EXPECT_TRUE(queuedOnce);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.IsDirty(); }, kLimitMs));
    std::lock_guard lock(d.updateMap);
    EXPECT_TRUE(d.updateMap.IsEmpty());
}

TEST_F(Quoteboard, UnsafeSymbolsNeverReachTheFeedAndLockedColumnsAreClamped)
{
    const QString path = WriteList(QStringLiteral("Unsafe"), kColumns, QStringLiteral("IBM:1,;"), QString());
    CQuoteboardApp& app = Start({path});
    CQuoteboardDoc& d = *app.Document();
    const QString bad = QStringLiteral("AB\x01" "C");
    d.tables.symbols.AddSymbol(bad, 2, true);
    d.WatchSymbol(bad);
    EXPECT_FALSE(d.tables.symbols.HasSymbol(bad));
    EXPECT_EQ(d.tables.annotations.GetText(2), QStringLiteral("#\"%1\" is an Invalid Symbol.").arg(bad));

    // The message row is drawn across the row, with no cell made for the
    // columns it covers, which take no edit; once gone, a rebuild gives a
    // plain row back.
    CQuoteboardGrid& grid = app.Frame()->View().Grid();
    EXPECT_TRUE(grid.IsRowSpanned(2));
    EXPECT_EQ(grid.FindCell(2, grid.GetColumnCount() - 1), nullptr);
    EXPECT_FALSE(grid.IsCellEditable(2, 3));
    d.tables.annotations.RemoveText(2);
    app.Frame()->View().RebuildGrid();
    EXPECT_FALSE(grid.IsRowSpanned(2));

    d.lockedColumns = 500;
    app.Frame()->View().RebuildGrid();
    EXPECT_EQ(app.Frame()->View().Grid().GetFixedColumnCount(), d.tables.columns.GetLastShownPosition() + 1);
}

TEST_F(Quoteboard, SaveAndReopenRestoreTheListPlacementAndAlwaysOnTop)
{
    const QString path = Sample(QStringLiteral("Growth.wat"));
    {
        DialogScript script;
        CQuoteboardApp& app = Start({path});
        CQuoteboardDoc& d = *app.Document();
        EXPECT_EQ(app.Frame()->windowTitle(), QStringLiteral("Workspace - Growth - Watch List"));
        ASSERT_TRUE(StepUntil([&] { return !Cell(app, 3, Column(d, "Last")).isEmpty(); }));
        app.Frame()->AlwaysOnTopAction()->trigger();
        app.Frame()->setGeometry(70, 80, 640, 300);
        // Saved once the window system has placed it there.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return app.Frame()->windowHandle()->geometry() == QRect(70, 80, 640, 300); }, kLimitMs));
        ASSERT_TRUE(d.OnSaveDocument(path));
        EXPECT_FALSE(d.IsModified());
        app.Frame()->close();
        app.ExitInstance();
        apps.clear();
    }
    CQuoteboardApp& again = Start({path});
    CQuoteboardDoc& d = *again.Document();
    EXPECT_EQ(d.tables.symbols.GetSymbolAt(2), QStringLiteral("MSFT"));
    EXPECT_EQ(d.tables.symbols.GetSymbolAt(3), QStringLiteral("IBM"));
    EXPECT_EQ(d.tables.annotations.GetText(1), QStringLiteral("#Growth"));
    EXPECT_EQ(d.alwaysOnTop, 1);
    EXPECT_TRUE(again.Frame()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(again.Frame()->AlwaysOnTopAction()->isChecked());
    EXPECT_EQ(again.Frame()->NormalRect(), QRect(70, 80, 640, 300));
}

TEST_F(Quoteboard, CloseRequestsAskTheSaveQuestionOnceAndCloseOnce)
{
    const QString path = WriteList(QStringLiteral("Close"), kColumns, QStringLiteral("IBM:1,;"), QString());
    DialogScript script;
    CQuoteboardApp& app = Start({path});
    CQuoteboardDoc& d = *app.Document();
    ASSERT_TRUE(StepUntil([&] { return d.feedActive && !Cell(app, 1, Column(d, "Last")).isEmpty(); }));

    // Another process's link closing leaves this list open.
    const Hwnd frame = app.Frame()->GetSafeHwnd();
    postMessage(frame, ConnectStatusMessage(), 0, d.feedThreadId + 1);
    ASSERT_TRUE(halvtest::EarlierPostsHandled());
    ASSERT_FALSE(app.Frame()->IsClosing());
    EXPECT_TRUE(app.Frame()->isVisible());

    // The broadcast and a lost link together close it once, after one question.
    d.SetModifiedFlag();
    script.answerMessageBox(IDNO);
    postMessage(frame, CloseAllQuoteboardsMessage(), 0, 0);
    postMessage(frame, ConnectStatusMessage(), 0, d.feedThreadId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.Frame()->isVisible(); }, kLimitMs));
    // The lost link's notice, posted after the broadcast, has been handled too.
    ASSERT_TRUE(halvtest::EarlierPostsHandled());
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("Save changes to Close?"));
    EXPECT_FALSE(d.feedActive);
    EXPECT_EQ(d.tables.symbols.GetSymbolCount(), 0);
    // The file is as it was: the answer was No.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Symbols=IBM:1,;"));
}

// Closes the list cannot stop (the main program's, or its own link's): a
// save that fails or is cancelled, or a question nobody answered (ended by a
// close or an end), keeps the edits in a copy beside the list, which is left
// as it was; an answer of No drops them as asked.
TEST_F(Quoteboard, AForcedCloseKeepsUnsavedChangesBesideTheList)
{
    const struct {
        const char* name;
        int answer;
        bool readOnly;
        bool lostLink;
        bool kept;
    } cases[] = {
        {"Cancelled", IDCANCEL, false, false, true},
        {"SaveFailed", IDYES, true, false, true},
        {"LinkLostAndCancelled", IDCANCEL, false, true, true},
        {"EndedUnanswered", IDENDED, false, false, true},
        {"DroppedByNo", IDNO, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Forced%1").arg(QLatin1String(c.name));
        const QString path = WriteList(name, kColumns, QStringLiteral("IBM:1,;"), QString());
        QFile original(path);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        if (c.readOnly)
            QFile::setPermissions(path, QFile::ReadOwner);

        DialogScript script;
        CQuoteboardApp& app = Start({path});
        CQuoteboardDoc& d = *app.Document();
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.feedActive; }, kLimitMs));
        d.trailingRows = 7;
        d.SetModifiedFlag();
        script.answerMessageBox(c.answer);
        const Hwnd frame = app.Frame()->GetSafeHwnd();
        if (c.lostLink)
            postMessage(frame, ConnectStatusMessage(), 0, d.feedThreadId);
        else
            postMessage(frame, CloseAllQuoteboardsMessage(), 0, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app.Frame()->isVisible(); }, kLimitMs));

        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before);
        const QString copy = QFileInfo(path).absolutePath() + QLatin1Char('/') + name + QStringLiteral(" (recovered).wat");
        EXPECT_EQ(QFile::exists(copy), c.kept);
        if (c.kept) {
            QFile recovered(copy);
            ASSERT_TRUE(recovered.open(QIODevice::ReadOnly));
            const QByteArray text = recovered.readAll();
            EXPECT_TRUE(text.contains("\r\nTrailingRows=7\r\n")) << text.constData();
            EXPECT_TRUE(text.contains("IBM:1,")) << text.constData();
            ASSERT_NE(script.last(), nullptr);
            EXPECT_TRUE(script.last()->text.contains(copy)) << script.last()->text.toStdString();
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST_F(Quoteboard, AnotherWindowWithTheListAsksAndRaisesIt)
{
    const QString path = Sample(QStringLiteral("Growth.wat"));
    CQuoteboardApp& first = Start({path});
    DialogScript script;
    script.answerFile(path).answerMessageBox(IDYES);
    CQuoteboardApp& second = Start({});
    ASSERT_EQ(script.count(DialogKind::OpenFile), 1);
    const DialogRecord open = script.shown(DialogKind::OpenFile).front();
    EXPECT_EQ(open.filter, QStringLiteral("Watch Lists (*.wat)|*.wat||"));
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("\"%1\" is already open. Would to like to view it?").arg(path));
    EXPECT_EQ(script.last()->caption, QStringLiteral("Watch List"));
    // The second window ends; the first stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second.Frame() || !second.Frame()->isVisible(); }, kLimitMs));
    EXPECT_TRUE(first.Frame()->isVisible());
    EXPECT_TRUE(second.Document()->tables.symbols.GetSymbolCount() == 0);
}

TEST_F(Quoteboard, ACommandLineListOpenElsewhereAsksAndRaisesIt)
{
    const QString path = Sample(QStringLiteral("Growth.wat"));
    CQuoteboardApp& first = Start({path});
    DialogScript script;
    script.answerMessageBox(IDYES);
    CQuoteboardApp& second = Start({path});
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("\"%1\" is already open. Would to like to view it?").arg(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second.Frame() || !second.Frame()->isVisible(); }, kLimitMs));
    EXPECT_TRUE(first.Frame()->isVisible());
    EXPECT_EQ(second.Document()->tables.symbols.GetSymbolCount(), 0);
}

// Lists of one name in two folders share a caption: only a window that
// holds the very file is offered, so the other opens without a question.
TEST_F(Quoteboard, AListOfTheSameNameInAnotherFolderOpensWithoutAQuestion)
{
    const QString open = Sample(QStringLiteral("Growth.wat"));
    const QString other = halvtest::tempRoot() + QStringLiteral("/other/Growth.wat");
    QDir().mkpath(QFileInfo(other).absolutePath());
    QFile::remove(other);
    ASSERT_TRUE(QFile::copy(open, other));
    CQuoteboardApp& first = Start({open});
    DialogScript script;
    script.answerMessageBox(IDYES);
    CQuoteboardApp& second = Start({other});
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    EXPECT_EQ(QFileInfo(second.Document()->GetPathName()).canonicalFilePath(), QFileInfo(other).canonicalFilePath());
    EXPECT_TRUE(second.Frame()->isVisible());
    EXPECT_TRUE(first.Frame()->isVisible());
    EXPECT_GT(second.Document()->tables.symbols.GetSymbolCount(), 0);
    // The same file by another name is the open one, and named as asked for.
    const QString linkInFolder = halvtest::tempRoot() + QStringLiteral("/lists-link");
    QFile::remove(linkInFolder);
    ASSERT_TRUE(QFile::link(QFileInfo(open).absolutePath(), linkInFolder));
    const QString sameFile = linkInFolder + QStringLiteral("/Growth.wat");
    CQuoteboardApp& third = Start({sameFile});
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("\"%1\" is already open. Would to like to view it?").arg(sameFile));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !third.Frame() || !third.Frame()->isVisible(); }, kLimitMs));
    EXPECT_TRUE(first.Frame()->isVisible());
    EXPECT_TRUE(second.Frame()->isVisible());
}

// A link of another name to a list is that list: opened while the list is
// open (or the list opened while it is open through a link), the question
// comes. Through a symbolic link the window shows the list's own name; a
// hard link has no other name to show, and is known by its device and inode.
TEST_F(Quoteboard, AListOpenedThroughALinkOfAnotherNameIsTheOpenOne)
{
    const QString folder = halvtest::tempRoot() + QStringLiteral("/linked-lists");
    QDir().mkpath(folder);
    // Each case a list of its own, opened first by the name or by the link.
    const struct {
        const char* list;
        const char* link;
        bool linkFirst;
        bool hard;
    } cases[] = {{"Value", "Favourites", false, false},
                 {"Worth", "Alias", true, false},
                 {"Hold", "Twin", false, true},
                 {"Keep", "Second", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const QString list = folder + QLatin1Char('/') + QLatin1String(c.list) + QStringLiteral(".wat");
        const QString link = folder + QLatin1Char('/') + QLatin1String(c.link) + QStringLiteral(".wat");
        QFile::remove(list);
        QFile::remove(link);
        ASSERT_TRUE(QFile::copy(Sample(QStringLiteral("Growth.wat")), list));
        if (c.hard)
            ASSERT_EQ(::link(QFile::encodeName(list).constData(), QFile::encodeName(link).constData()), 0);
        else
            ASSERT_TRUE(QFile::link(list, link));
        const QString firstName = c.linkFirst ? link : list;
        const QString thenName = c.linkFirst ? list : link;
        CQuoteboardApp& first = Start({firstName});
        const QString shown = c.hard && c.linkFirst ? QLatin1String(c.link) : QLatin1String(c.list);
        const QString caption = shown + QStringLiteral(" - Watch List");
        EXPECT_TRUE(first.Frame()->windowTitle().endsWith(caption)) << qUtf8Printable(first.Frame()->windowTitle());
        DialogScript script;
        script.answerMessageBox(IDYES);
        CQuoteboardApp& second = Start({thenName});
        ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
        EXPECT_EQ(script.last()->text, QStringLiteral("\"%1\" is already open. Would to like to view it?").arg(thenName));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !second.Frame() || !second.Frame()->isVisible(); }, kLimitMs));
        EXPECT_TRUE(first.Frame()->isVisible());
    }
}

TEST_F(Quoteboard, OpenDialogButtonsNewAndExit)
{
    {
        DialogScript script;
        script.pressFileExtraButton();
        CQuoteboardApp& app = Start({});
        EXPECT_EQ(script.shown(DialogKind::OpenFile).front().result, kFileExtraButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app.Frame()->isVisible(); }, kLimitMs));
        EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    }
    DialogScript script;
    script.cancelFile();
    CQuoteboardApp& app = Start({});
    EXPECT_EQ(script.shown(DialogKind::OpenFile).front().result, kFileCancel);
    EXPECT_EQ(app.Frame()->windowTitle(), QStringLiteral("Untitled - Watch List"));
    EXPECT_EQ(app.Document()->tables.columns.GetNameAt(1), QStringLiteral("Symbol"));
    // A new list counts as changed.
    EXPECT_TRUE(app.Document()->IsModified());
}

// The program as the main program runs it.
TEST_F(Quoteboard, ProgramIsFoundByCaptionClosesOnTheMessageAndEndsWithTheLink)
{
    const QString path = Sample(QStringLiteral("Growth.wat"));
    const QString caption = QStringLiteral("Workspace - Growth - Watch List");
    QProcess program;
    program.start(halvtest::binPath(QStringLiteral("quoteboard")), {path});
    ASSERT_TRUE(program.waitForStarted(halvtest::kWaitLimitMs));
    Hwnd window = kNoWindow;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = WindowBus::instance().findWindow(caption)) != kNoWindow; },
                                kLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return WatchedOnFeed(feed.admin) == 2; }, kLimitMs));
    postMessage(window, CloseAllQuoteboardsMessage(), 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, kLimitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("IBM:3,;")) << text.constData();
    EXPECT_TRUE(text.contains("MSFT:2,;"));
    EXPECT_TRUE(text.contains("Annotations=1:#Growth;"));

    // A second run ends by itself when the feed client goes: once its own
    // watches stand (the first run's went with it), the feed client is killed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return WatchedOnFeed(feed.admin) == 0; }, kLimitMs));
    QProcess second;
    second.start(halvtest::binPath(QStringLiteral("quoteboard")), {path});
    ASSERT_TRUE(second.waitForStarted(halvtest::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return WindowBus::instance().findWindow(caption) != kNoWindow; }, kLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return WatchedOnFeed(feed.admin) == 2; }, kLimitMs));
    feed.process().kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, kLimitMs));
    EXPECT_EQ(second.exitCode(), 0);
}

TEST(QuoteboardProgram, AnswersHelpAndVersionAndRefusesUnknownOptions)
{
    struct Case {
        QStringList args;
        int status;
        const char* output;
    };
    const std::vector<Case> cases = {{{QStringLiteral("--help")}, 0, "Usage: quoteboard"},
                                     {{QStringLiteral("--version")}, 0, "quoteboard "},
                                     {{QStringLiteral("--nope")}, 2, "unknown option"}};
    for (const Case& c : cases) {
        QProcess p;
        p.start(halvtest::binPath(QStringLiteral("quoteboard")), c.args);
        ASSERT_TRUE(p.waitForFinished(halvtest::kWaitLimitMs));
        EXPECT_EQ(p.exitCode(), c.status) << c.args.join(' ').toStdString();
        const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
        EXPECT_TRUE(out.contains(c.output)) << out.constData();
        EXPECT_EQ(out.count('\n'), c.status == 2 ? 1 : out.count('\n'));
    }
}

// The main program's watch list button and a workspace's list, as the bar
// starts them: the list is found, minimised, restored and closed by caption.
TEST_F(Quoteboard, TheBarStartsListsAndAWorkspaceSteersThemByCaption)
{
    DialogScript script;
    CBriskovAppBar bar;
    WindowBus& bus = WindowBus::instance();
    bar.OnCommand(20006);
    Hwnd fresh = kNoWindow;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (fresh = bus.findWindow(QStringLiteral("Untitled - Watch List"))) != kNoWindow; }, kLimitMs));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);

    QString folder;
    CQuoteboardReg().GetMyListsFolder(folder);
    QFile::remove(folder + QStringLiteral("Growth.wat"));
    ASSERT_TRUE(QFile::copy(Sample(QStringLiteral("Growth.wat")), folder + QStringLiteral("Growth.wat")));
    ASSERT_TRUE(bar.StartWatchList(QStringLiteral("Growth.wat")));
    const QString caption = QStringLiteral("Workspace - Growth - Watch List");
    Hwnd list = kNoWindow;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (list = bus.findWindow(caption)) != kNoWindow; }, kLimitMs));
    ASSERT_TRUE(bus.showWindow(list, ShowCommand::Minimize));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.windowInfo(list) && bus.windowInfo(list)->minimized; }, kLimitMs));
    ASSERT_TRUE(bus.showWindow(list, ShowCommand::Restore));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.windowInfo(list) && !bus.windowInfo(list)->minimized; }, kLimitMs));

    // The workspace's close, then the main program's broadcast for the rest.
    postMessage(list, CloseAllQuoteboardsMessage(), 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bus.isWindow(list); }, kLimitMs));
    bus.broadcast(CloseAllQuoteboardsName(), 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bus.isWindow(fresh); }, kLimitMs));
}

TEST_F(Quoteboard, LaunchCommandsOpenAndRetargetTheirPopups)
{
    for (const char* progId : {"Brisko.Chart.1", "Brisko.BrxTimeAndSales.1", "Brisko.SnapQuote.1"})
        halvtest::registerAs(QString::fromLatin1(progId));
    DialogScript script;
    CQuoteboardApp& app = Start({Sample(QStringLiteral("Growth.wat"))});
    CQuoteboardDoc& d = *app.Document();
    CQuoteboardGrid& grid = app.Frame()->View().Grid();

    // No row chosen: the chart gets one blank, the snap quote nothing.
    grid.SetFocusCell(-1, -1);
    d.OnLaunch(qbapp::kChartsCommand);
    ASSERT_NE(d.Popup(qbapp::kChartsCommand), nullptr);
    EXPECT_EQ(d.Popup(qbapp::kChartsCommand)->windowTitle(), QStringLiteral("Chart (Watch List)"));
    EXPECT_EQ(d.Popup(qbapp::kChartsCommand)->m_strSymbol, QStringLiteral(" "));
    d.OnLaunch(qbapp::kSnapQuoteCommand);
    CPopupDialog* snap = d.Popup(qbapp::kSnapQuoteCommand);
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->m_strSymbol, QString());

    // Pressed again with a row: the same snap quote, retargeted by message.
    grid.SetFocusCell(3, 1);
    d.OnLaunch(qbapp::kSnapQuoteCommand);
    EXPECT_EQ(d.Popup(qbapp::kSnapQuoteCommand), snap);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snap->m_strSymbol == QStringLiteral("IBM"); }, kLimitMs));
    // The chart is told the new symbol.
    d.OnLaunch(qbapp::kChartsCommand);
    EXPECT_EQ(d.Popup(qbapp::kChartsCommand)->m_strSymbol, QStringLiteral("IBM"));
    // Closed and pressed again: a new one.
    snap->DestroyWindow();
    EXPECT_EQ(d.Popup(qbapp::kSnapQuoteCommand), nullptr);
    d.OnLaunch(qbapp::kSnapQuoteCommand);
    ASSERT_NE(d.Popup(qbapp::kSnapQuoteCommand), nullptr);
    EXPECT_EQ(d.Popup(qbapp::kSnapQuoteCommand)->m_strSymbol, QStringLiteral("IBM"));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    for (int command : {qbapp::kChartsCommand, qbapp::kSnapQuoteCommand})
        d.Popup(command)->DestroyWindow();
}

// The bar's Exit with a list open in a program of its own and windows the
// list opened from it: every one of them closes with its own close (its
// place kept), the list closes, and its program ends. The same when the
// list closes because its feed link is lost.
TEST_F(Quoteboard, TheBarsExitEndsTheListsProgramWithEveryWindowTheListOpened)
{
    for (const char* library : {"halv_timesales", "halv_chart", "halv_snapquote"})
        ASSERT_TRUE(ControlHost::registerServer(QStringLiteral(HALV_CONTROLS_DIR "/%1.so").arg(QLatin1String(library))));
    const struct {
        const char* name;
        std::vector<int> commands;
        QStringList places; // the popups' position names
        bool linkLost;      // the feed client is killed instead; the last case
    } cases[] = {
        {"TimeAndSales", {qbapp::kTimeSalesCommand}, {QStringLiteral("Time & Sales")}, false},
        {"TimeAndSalesChartAndSnapQuote",
         {qbapp::kTimeSalesCommand, qbapp::kChartsCommand, qbapp::kSnapQuoteCommand},
         {QStringLiteral("Time & Sales"), QStringLiteral("Chart"), QStringLiteral("Snap Quote (Watch List)")},
         false},
        {"LinkLost", {qbapp::kTimeSalesCommand}, {QStringLiteral("Time & Sales")}, true},
    };
    WindowBus& bus = WindowBus::instance();
    const QString caption = QStringLiteral("Workspace - Growth - Watch List");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, CPopupDialog::PositionsKey()))
            RegistryStore::deleteValue(RegRoot::CurrentUser, CPopupDialog::PositionsKey(), v.name);
        QProcess list;
        list.start(halvtest::binPath(QStringLiteral("quoteboard")), {Sample(QStringLiteral("Growth.wat"))});
        ASSERT_TRUE(list.waitForStarted(halvtest::kWaitLimitMs));
        Hwnd frame = kNoWindow;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (frame = bus.findWindow(caption)) != kNoWindow; }, kLimitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return WatchedOnFeed(feed.admin) == 2; }, kLimitMs));
        for (int command : c.commands)
            ASSERT_TRUE(postMessage(frame, WM_COMMAND, WParam(command), 0));
        // The list's other windows, whatever their controls make their captions.
        const auto popupsOfTheList = [&] {
            QList<Hwnd> found = bus.findWindows([](const QString&) { return true; });
            found.removeIf([&](Hwnd w) { return w == frame || processOfWindow(w) != std::uint32_t(list.processId()); });
            return found;
        };
        QList<Hwnd> popups;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (popups = popupsOfTheList()).size() == qsizetype(c.commands.size()); },
                                    kLimitMs));
        // The time and sales shows a symbol's live trades.
        for (const Hwnd popup : popups)
            ASSERT_TRUE(bus.postText(popup, CPopupDialog::ChangeSymbolMessage(), QStringLiteral("IBM")));
        for (int i = 0; i < 5; ++i)
            feed.step(1);

        DialogScript script;
        CBriskovAppBar bar;
        if (c.linkLost)
            feed.process().kill();
        else
            bar.OnCommand(CBriskovAppBar::ID_EXIT_BAR);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.state() == QProcess::NotRunning; }, kLimitMs))
            << "the list's program runs on; windows of the list still open: "
            << std::count_if(popups.begin(), popups.end(), [&](Hwnd popup) { return bus.isWindow(popup); });
        EXPECT_EQ(list.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(list.exitCode(), 0);
        EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
        for (const Hwnd popup : popups)
            EXPECT_FALSE(bus.isWindow(popup));
        EXPECT_FALSE(bus.isWindow(frame));
        QStringList kept;
        for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, CPopupDialog::PositionsKey()))
            if (v.name.endsWith(QLatin1String(".Left")))
                kept << v.name.chopped(5);
        kept.sort();
        QStringList places = c.places;
        places.sort();
        EXPECT_EQ(kept, places);
    }
}

// A lists folder set in the bar's Properties while a list runs stays after
// the bar's Exit, which saves it and then closes the list: the list writes
// back only what it changed, not the folder it read at its start.
TEST_F(Quoteboard, AListsFolderSetWhileAListRunsStaysAfterTheBarsExit)
{
    const QString caption = QStringLiteral("Workspace - Growth - Watch List");
    const QString folder = halvtest::tempRoot() + QStringLiteral("/lists set in the bar/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto stored = [] {
        return RegistryStore::readString(RegRoot::CurrentUser, kQuoteboardKey, kMyWatchListsValue);
    };
    QProcess list;
    list.start(halvtest::binPath(QStringLiteral("quoteboard")), {Sample(QStringLiteral("Growth.wat"))});
    ASSERT_TRUE(list.waitForStarted(halvtest::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return WindowBus::instance().findWindow(caption) != kNoWindow; }, kLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return WatchedOnFeed(feed.admin) == 2; }, kLimitMs));
    ASSERT_NE(stored(), folder);

    DialogScript script;
    CBriskovAppBar bar;
    ModalWatcher properties([&](QWidget* dialog) {
        auto* sheet = qobject_cast<CBkPropertySheet*>(dialog);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->SetActivePage(1));
        sheet->findChild<CPropAdvanced*>()->findChild<QLineEdit*>(QStringLiteral("1073"))->setText(folder);
        sheet->PressButton(PSBTN_OK);
    });
    bar.OnCommand(TallybarCmd::Options);
    ASSERT_TRUE(properties.fired());
    ASSERT_EQ(stored(), folder);

    bar.OnCommand(CBriskovAppBar::ID_EXIT_BAR);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.state() == QProcess::NotRunning; }, kLimitMs));
    EXPECT_EQ(list.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(stored(), folder);
}

// The broadcast comes while a window the list opened asks a question of its
// own: the question ends as cancelled, the window goes only once its code
// has returned from it, and then the list ends.
TEST_F(Quoteboard, AWindowOfTheListAskingAtTheBroadcastGoesOnceItsQuestionHasReturned)
{
    halvtest::registerAs(QStringLiteral("Brisko.BrxTimeAndSales.1"));
    DialogScript script;
    CQuoteboardApp& app = Start({Sample(QStringLiteral("Growth.wat"))});
    app.Frame()->View().Grid().SetFocusCell(2, 1);
    app.Document()->OnLaunch(qbapp::kTimeSalesCommand);
    const QPointer<CPopupDialog> popup = app.Document()->Popup(qbapp::kTimeSalesCommand);
    ASSERT_NE(popup, nullptr);
    const auto question = [&]() -> QDialog* {
        QDialog* asked = popup ? popup->findChild<QDialog*>(QStringLiteral("question")) : nullptr;
        return asked && asked->isVisible() ? asked : nullptr;
    };
    const Hwnd frame = app.Frame()->GetSafeHwnd();
    QTimer broadcast;
    QObject::connect(&broadcast, &QTimer::timeout, [&] {
        if (question()) {
            broadcast.stop();
            postMessage(frame, CloseAllQuoteboardsMessage(), 0, 0);
        }
    });
    broadcast.start(1);
    // Should the close leave the question open, the test ends it, late.
    bool endedByTheTest = false;
    QTimer late;
    late.setSingleShot(true);
    QObject::connect(&late, &QTimer::timeout, [&] {
        if (QDialog* asked = question()) {
            endedByTheTest = true;
            asked->reject();
        }
    });
    late.start(kLimitMs);
    const LResult answer =
        sendMessage(popup->control()->hwnd(), registerWindowMessage(QStringLiteral("HALV TEST CONTROL ASKS")), 0, 0);
    late.stop();
    EXPECT_FALSE(endedByTheTest) << "the question held the list's close";
    EXPECT_EQ(answer, LResult(Dialogs::kEnded)); // ended by the close: no Cancel
    ASSERT_FALSE(popup.isNull()) << "the window went while its control was inside its question";
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup.isNull() && app.HasEnded(); }, kLimitMs));
    EXPECT_FALSE(app.Frame()->isVisible());
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
}

TEST_F(Quoteboard, NewsStartsTheNewsProgramUnderTheListsName)
{
    // The news program is a stand-in that records its arguments.
    const QString script = halvtest::tempRoot() + QStringLiteral("/news.sh");
    const QString record = halvtest::tempRoot() + QStringLiteral("/news-args.txt");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(record).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    CNewsLauncher::SetNewsProgram(script);
    CQuoteboardApp& app = Start({Sample(QStringLiteral("Growth.wat"))});
    app.Frame()->View().Grid().SetFocusCell(2, 1);
    app.Document()->OnLaunch(qbapp::kNewsCommand);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record) && QFileInfo(record).size() > 0; }, kLimitMs));
    QFile args(record);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll().trimmed(), QByteArray("-s MSFT -n Quoteboard"));
    CNewsLauncher::SetNewsProgram(QString());
    EXPECT_EQ(CNewsLauncher::NewsCaption(QStringLiteral("Quoteboard")), QStringLiteral("Quoteboard ~ Nyro - News"));
}

TEST_F(Quoteboard, SymbolsThatShareAHashAreAllWatchedRefreshedAndListed)
{
    ASSERT_EQ(CSymbolMap::Hash(QStringLiteral("ZA")), CSymbolMap::Hash(QStringLiteral("9B")));
    const QString path = WriteList(QStringLiteral("Shared"), kColumns, QStringLiteral("ZA:1,;9B:2,;IBM:3,;"), QString());
    CQuoteboardApp& app = Start({path});
    CQuoteboardDoc& d = *app.Document();
    const CQuoteboardDoc::NumericColumns numeric = d.GetNumericColumns();
    EXPECT_TRUE(numeric.symbols.contains(QStringLiteral("ZA")));
    EXPECT_TRUE(numeric.symbols.contains(QStringLiteral("9B")));
    EXPECT_EQ(numeric.names.last(), QStringLiteral("News"));
    EXPECT_EQ(numeric.ids.back(), 142);
    // Neither is known to the feed: one notice answers for both.
    ASSERT_TRUE(StepUntil([&] { return d.tables.annotations.HasText(1) && d.tables.annotations.HasText(2); }));
    EXPECT_EQ(d.tables.invalidSymbols.Symbols().size(), 2);
}

TEST_F(Quoteboard, ACloseRequestDuringAModalDialogNotOfTheListWaitsForIt)
{
    const QString path = WriteList(QStringLiteral("Modal"), kColumns, QStringLiteral("IBM:1,;"), QString());
    CQuoteboardApp& app = Start({path});
    QPointer<CMainFrame> frame = app.Frame();
    // Modal, and not a question of the list's own: nothing the close may end.
    QDialog notice;
    bool openWhileModal = false;
    QTimer::singleShot(0, &notice, [&] {
        postMessage(frame->GetSafeHwnd(), CloseAllQuoteboardsMessage(), 0, 0);
        // Taken in while the dialog is up, the request waits for it.
        openWhileModal = halvtest::EarlierPostsHandled() && frame && frame->IsClosing() && frame->isVisible()
                         && app.Document()->tables.symbols.GetSymbolCount() == 1;
        notice.accept();
    });
    Dialogs::execModal(notice);
    EXPECT_TRUE(openWhileModal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, kLimitMs));
    EXPECT_EQ(app.Document()->tables.symbols.GetSymbolCount(), 0);
}

// The main program's close, or a lost link's, while one of the list's own
// questions is open: the question ends as cancelled, the code that asked it
// goes on from it with the list still whole, and only then does the list
// close. A question the close left open is answered as the user would, and
// that answer must change nothing.
TEST_F(Quoteboard, ACloseDuringTheListsOwnQuestionEndsItAsCancelledFirst)
{
    const auto accept = [](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->accept(); };
    const struct {
        const char* name;
        bool lostLink; // else the main program's close
        std::function<void(CQuoteboardDoc&)> ask;
        // Opens a second question from the first; none: the first is asked.
        std::function<void(QWidget* first)> askInside;
        std::function<void(QWidget* asked)> answer;
        std::function<bool(CQuoteboardDoc&)> unchanged;
    } cases[] = {
        {"AutoSort", false, [](CQuoteboardDoc& d) { d.OnAutoSort(); }, nullptr,
         [](QWidget* dialog) {
             dialog->findChild<QCheckBox*>(QStringLiteral("enableAutoSort"))->setChecked(true);
             dialog->findChild<QComboBox*>(QStringLiteral("sortColumn"))->setCurrentIndex(0);
             dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
         },
         [](CQuoteboardDoc& d) { return !d.autoSort; }},
        {"InsertChoice", false,
         [](CQuoteboardDoc& d) {
             CQuoteboardGrid& grid = d.View()->Grid();
             grid.SetRememberedFocus(1, 2);
             grid.SetSelectedRange(1, 2, 1, 2);
             d.OnInsert();
         },
         nullptr, accept,
         [](CQuoteboardDoc& d) { return d.tables.symbols.GetSymbolAt(1) == QStringLiteral("IBM"); }},
        {"Note", true, [](CQuoteboardDoc& d) { d.OnEditNote(1); }, nullptr,
         [](QWidget* dialog) {
             dialog->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("late"));
             qobject_cast<QDialog*>(dialog)->accept();
         },
         [](CQuoteboardDoc& d) { return d.tables.notes.GetNote(1).isEmpty(); }},
        {"SymbolSearch", false, [](CQuoteboardDoc& d) { d.OnSymbolLookup(); }, nullptr, accept,
         [](CQuoteboardDoc& d) { return d.tables.symbols.GetSymbolCount() == 1; }},
        {"NewAlertInsideAlerts", true, [](CQuoteboardDoc& d) { d.OnAlerts(); },
         [](QWidget* alerts) {
             QTimer::singleShot(0, alerts, [alerts] { qobject_cast<CAlertsDlg*>(alerts)->OnAdd(); });
         },
         [](QWidget* newAlert) {
             // Both answered: the new alert dropped, the alerts taken.
             auto* alerts = qobject_cast<QDialog*>(newAlert->parentWidget());
             qobject_cast<QDialog*>(newAlert)->reject();
             alerts->accept();
         },
         [](CQuoteboardDoc& d) { return !d.IsModified(); }},
        // A notice's own question: the notice is a window of the list.
        {"ResetInsideANotice", false,
         [](CQuoteboardDoc& d) {
             d.Frame()
                 ->OnAlertFired(QStringLiteral("greater than or equal to,IBM,21.5,21.5,21.25,21.75,20,Last,0,0,0,0,,,0,"))
                 ->OnResetAlert();
         },
         nullptr, accept, [](CQuoteboardDoc& d) { return !d.IsModified(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            WriteList(QStringLiteral("AskedAtClose%1").arg(QLatin1String(c.name)), kColumns, QStringLiteral("IBM:1,;"), QString());
        DialogScript script;
        CQuoteboardApp& app = Start({path});
        CQuoteboardDoc& d = *app.Document();
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.feedActive; }, kLimitMs));
        QPointer<CMainFrame> frame = app.Frame();
        std::vector<QPointer<QWidget>> asked;
        bool endedByTheClose = false;
        const auto closeWhileAsked = [&](QWidget* dialog) {
            asked.emplace_back(dialog);
            if (c.lostLink)
                postMessage(frame->GetSafeHwnd(), ConnectStatusMessage(), 0, d.feedThreadId);
            else
                postMessage(frame->GetSafeHwnd(), CloseAllQuoteboardsMessage(), 0, 0);
            ASSERT_TRUE(halvtest::EarlierPostsHandled());
            endedByTheClose = std::none_of(asked.begin(), asked.end(), [](const QPointer<QWidget>& w) {
                return w && w->isVisible();
            });
            if (!endedByTheClose)
                c.answer(dialog);
        };
        ModalWatcher::onNextModal([&](QWidget* first) {
            if (!c.askInside) {
                closeWhileAsked(first);
                return;
            }
            asked.emplace_back(first);
            ModalWatcher::onNextModal(closeWhileAsked);
            c.askInside(first);
        });
        c.ask(d);
        ASSERT_EQ(asked.size(), c.askInside ? 2u : 1u);
        EXPECT_TRUE(endedByTheClose);
        EXPECT_TRUE(c.unchanged(d));
        // The code went on from its question with the list still there.
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(d.tables.symbols.GetSymbolCount(), 1);
        // And then the list closes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, kLimitMs));
        EXPECT_EQ(d.tables.symbols.GetSymbolCount(), 0);
    }
}

TEST_F(Quoteboard, TheFilesRowNumbersFlagHidesTheirColumn)
{
    const QString path = WriteList(QStringLiteral("NoNumbers"), kColumns, QStringLiteral("IBM:1,;"), QString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll().replace("ShowRowNumbers=TRUE", "ShowRowNumbers=FALSE");
    f.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    CQuoteboardApp& app = Start({path});
    CQuoteboardDoc& d = *app.Document();
    EXPECT_FALSE(d.showRowNumbers);
    EXPECT_FALSE(d.IsModified());
    EXPECT_EQ(app.Frame()->View().Grid().GetColumnWidth(0), 0);
    d.OnRowNumbers();
    EXPECT_TRUE(d.showRowNumbers);
    EXPECT_GT(app.Frame()->View().Grid().GetColumnWidth(0), 0);
    EXPECT_TRUE(d.IsModified());
}

TEST_F(Quoteboard, TheContextMenuOffersWhatIsBuilt)
{
    CQuoteboardApp& app = Start({Sample(QStringLiteral("Growth.wat"))});
    CQuoteboardView& view = app.Frame()->View();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 40), view.mapToGlobal(QPoint(40, 40)));
    QCoreApplication::sendEvent(&view, &event);
    QMenu* menu = app.Frame()->ContextMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kLimitMs));
    QStringList enabled;
    for (QAction* a : menu->actions())
        if (a->isEnabled() && !a->isSeparator())
            enabled << a->text().section(QLatin1Char('\t'), 0, 0);
    // "Sort Selection" waits for a selection of more than one row.
    EXPECT_EQ(enabled, QStringList({"S&witch...", "&Save", "Save &As...", "&Print...", "Backup...",
                                    "Export To File...", "&Insert", "&Delete", "Copy Quote", "&Copy", "Pas&te",
                                    "Settings...", "&View", "&Alerts...", "Charts...", "News...", "Snap Quote...",
                                    "Time && Sales...", "Auto &Size Columns", "AutoSort...", "Insert Regionals",
                                    "&Help...", "Symbol Lookup..."}));
    menu->hide();
}

namespace {

// Without headlines of its own: the test publishes them.
class QuoteboardNews : public Quoteboard {
protected:
    QuoteboardNews()
        : Quoteboard({"--manual-clock", "--news-interval", "0", "--login", "jdoe", "--account", "777"})
    {
    }
    static std::vector<CAlertsNotice*> Notices()
    {
        std::vector<CAlertsNotice*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* n = qobject_cast<CAlertsNotice*>(w); n && n->isVisible())
                out.push_back(n);
        return out;
    }
};

} // namespace

TEST_F(QuoteboardNews, CountsHeadlinesNewsAndPriceAlertsWithTheirMail)
{
    ASSERT_TRUE(feed.news("IBM", "Earlier story"));
    // The feed hands a new news session its latest headline at once: one the list does not hold.
    ASSERT_TRUE(feed.news("GE", "Elsewhere"));
    const QString path = WriteList(
        QStringLiteral("News"),
        QStringLiteral("RowNumbers:300;Symbol:700;Last:800;Alerts:600;News:600;Latest Headline:2600;"),
        QStringLiteral("IBM:1,;MSFT:2,;DELL:3,;"), QString(), QStringLiteral("30;30;900;300;FALSE;FALSE"),
        QStringLiteral("IBM:News,=,1.000000,TRUE,FALSE,1,FALSE,,TRUE,FALSE,ibm@example.com;"));
    auto& sounds = dynamic_cast<RecordingSoundPlayer&>(SoundPlayer::instance());
    sounds.clear();
    CQuoteboardApp& app = Start({path});
    CQuoteboardDoc& d = *app.Document();
    const int news = Column(d, "News"), headline = Column(d, "Latest Headline"), last = Column(d, "Last");

    // Opening the list shows the stories the feed already has.
    ASSERT_TRUE(StepUntil([&] { return Cell(app, 1, news) == QStringLiteral("1"); }))
        << d.news.GetStoryCount(QStringLiteral("IBM"));
    EXPECT_TRUE(Cell(app, 2, news).isEmpty());

    // One headline for IBM and MSFT: both counts, the headline, its colour and IBM's news alert.
    ASSERT_TRUE(feed.news("IBM:MSFT", "Big news, today"));
    ASSERT_TRUE(StepUntil([&] { return Cell(app, 1, news) == QStringLiteral("2") && Cell(app, 2, news) == QStringLiteral("1"); }));
    EXPECT_EQ(Cell(app, 2, headline), QStringLiteral("Big news, today"));
    EXPECT_EQ(d.cellStates[1][size_t(headline)], 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Notices().size() == 1; }, kLimitMs));
    CAlertsNotice* ibm = Notices().front();
    EXPECT_EQ(ibm->findChild<QPushButton*>(QStringLiteral("286"))->text(), QStringLiteral("Read Story"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.mail(1).isEmpty(); }, kLimitMs));
    EXPECT_EQ(feed.mail(1), ("ibm@example.com\nHalv Nyro alert: IBM News\n" + ibm->NoticeText() + "\n").toUtf8());
    EXPECT_EQ(sounds.calls().back().file, CAlertsNotice::AlertSound());
    EXPECT_FALSE(d.alerts.HasEnabledAlert(QStringLiteral("IBM")));

    // A price alert on Last ">=" with the e-mail body left out fires once.
    ASSERT_TRUE(StepUntil([&] { return !Cell(app, 2, last).isEmpty(); }));
    CAlertsMap::A_INFO alert;
    alert.enabled = alert.sendEmail = alert.omitEmailBody = alert.skipZeroValues = true;
    alert.field = d.tables.columns.FindId(QStringLiteral("Last")) - 1;
    alert.operation = kGreaterOrEqual;
    // Crossed at the next price, whichever way it moves.
    alert.threshold = Cell(app, 2, last).toDouble() / 2;
    alert.emailAddress = QStringLiteral("me@example.com");
    d.alerts.AddAlert(QStringLiteral("MSFT"), alert, CAlertsMap::kLive);
    ASSERT_TRUE(StepUntil([&] { return Notices().size() == 2; }, 40000));
    for (int i = 0; i < 5; ++i)
        feed.step(1);
    QTest::qWait(0);
    EXPECT_EQ(Notices().size(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.mail(2).isEmpty(); }, kLimitMs));
    const QByteArray mail = feed.mail(2);
    EXPECT_TRUE(mail.startsWith("me@example.com\nHalv Nyro alert: MSFT Last = ")) << mail.constData();
    EXPECT_TRUE(mail.endsWith("\n\n")) << mail.constData();

    // Reset at a new value: armed again, it fires again.
    app.Frame()->OnAlertReset(QStringLiteral("MSFT,0,0.010000"));
    EXPECT_DOUBLE_EQ(d.alerts.Alert(QStringLiteral("MSFT"), 0, CAlertsMap::kLive)->threshold, 0.01);
    ASSERT_TRUE(StepUntil([&] { return Notices().size() == 3; }));

    // Cancel in "Symbol Alerts" leaves the live alerts as they were, whatever was done in it.
    d.alerts.SetAlertEnabled(QStringLiteral("IBM"), 0, true, CAlertsMap::kLive);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CAlertsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        while (dialog->List()->count() > 0)
            dialog->OnDelete();
        dialog->reject();
    });
    d.OnAlerts();
    EXPECT_EQ(d.alerts.GetAlertCount(QStringLiteral("IBM"), CAlertsMap::kLive), 1);
    EXPECT_EQ(d.alerts.GetAlertCount(QStringLiteral("MSFT"), CAlertsMap::kLive), 1);
    EXPECT_TRUE(d.alerts.HasEnabledAlert(QStringLiteral("IBM")));

    app.Frame()->grab().save(halvtest::outputDir() + QStringLiteral("/quoteboard-news.png"));
    // The main program's close while the notices stand open.
    app.Frame()->OnCloseAllQuoteboards();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Notices().empty(); }, kLimitMs));
}

// The headlines come over a link of their own: lost while the quotes stay
// live, the window says so and greys the story counts and headlines.
TEST_F(QuoteboardNews, ALostHeadlineLinkIsSaidAndItsColumnsTurnGrey)
{
    const QString path = WriteList(
        QStringLiteral("Headlines"), QStringLiteral("RowNumbers:300;Symbol:700;Last:800;News:600;Latest Headline:2600;"),
        QStringLiteral("IBM:1,;MSFT:2,;"), QString(), QStringLiteral("30;30;900;300;FALSE;FALSE"));
    // A feed of its own for the window's headline link, which can be killed
    // under it; the list's quotes come from the fixture's feed.
    halvtest::TestFeed headlines(halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "0"});
    ASSERT_TRUE(headlines.start()) << headlines.why().toStdString();
    DialogScript script; // the open dialog's default: a new list
    CQuoteboardApp& app = Start({});
    CMainFrame& frame = *app.Frame();
    ASSERT_EQ(frame.NewsSocket().LinkState().state(), FeedLinkState::State::Live);
    halvtest::writeFeedPorts(feed.level1, feed.level2, feed.lookup, feed.admin);
    CQuoteboardDoc& d = *app.Document();
    ASSERT_TRUE(d.OnOpenDocument(path));
    const int news = Column(d, "News"), headline = Column(d, "Latest Headline"), last = Column(d, "Last");
    ASSERT_TRUE(headlines.news("IBM", "Before the loss"));
    ASSERT_TRUE(StepUntil([&] {
        return Cell(app, 1, headline) == QStringLiteral("Before the loss") && !Cell(app, 2, last).isEmpty();
    }));
    EXPECT_EQ(frame.StatusText(0), QStringLiteral("Ready"));

    CQuoteboardGrid& grid = frame.View().Grid();
    const QPoint origin = grid.viewport()->mapTo(&frame, QPoint(0, 0));
    // Inside the cell's lines.
    const auto cellArea = [&](int row, int column) {
        return grid.GetCellRect(row, column).translated(origin).adjusted(2, 2, -2, -2);
    };
    const int stale = FeedLinkState::StaleColor().red() - 2;
    QCoreApplication::processEvents();
    const QImage before = frame.grab().toImage();
    ASSERT_LT(halvtest::darkestGrey(before, cellArea(1, headline)), stale);
    ASSERT_LT(halvtest::darkestGrey(before, cellArea(1, news)), stale);

    headlines.process().kill();
    const QString lost = QStringLiteral("Headline link lost: close and reopen this window");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.StatusText(0) == lost; }, kLimitMs))
        << frame.StatusText(0).toStdString();
    EXPECT_EQ(frame.NewsSocket().LinkState().state(), FeedLinkState::State::Lost);

    // The list stays open on its live quotes; its headline cells are grey.
    EXPECT_FALSE(frame.IsClosing());
    EXPECT_EQ(Cell(app, 1, headline), QStringLiteral("Before the loss"));
    // The whole sentence shows, however narrow the window.
    const auto* pane = frame.findChild<QLabel*>(QStringLiteral("statusPane0"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QRect room = pane->contentsRect();
            return room.contains(pane->fontMetrics().boundingRect(room, Qt::TextWordWrap, pane->text()))
                   && frame.statusBar()->rect().contains(pane->geometry());
        },
        kLimitMs));
    QCoreApplication::processEvents();
    const QImage after = frame.grab().toImage();
    ASSERT_TRUE(after.save(halvtest::outputDir() + QStringLiteral("/quoteboard-headline-link-lost.png")));
    EXPECT_GE(halvtest::darkestGrey(after, cellArea(1, headline)), stale);
    EXPECT_GE(halvtest::darkestGrey(after, cellArea(1, news)), stale);
    EXPECT_LT(halvtest::darkestGrey(after, cellArea(2, last)), stale);

    // Opening the list again says what it does, then the loss again.
    ASSERT_TRUE(d.OnOpenDocument(path));
    EXPECT_EQ(frame.StatusText(0), lost);
    EXPECT_TRUE(StepUntil([&] { return !Cell(app, 1, last).isEmpty(); }));
}

TEST_F(QuoteboardNews, AlertsFireWithoutTheAlertsColumn)
{
    // A list without the "Alerts" column, as the wizard makes them, whose
    // file holds an enabled alert.
    const QString path = WriteList(
        QStringLiteral("NoAlertsColumn"), QStringLiteral("RowNumbers:300;Symbol:700;Last:800;"),
        QStringLiteral("IBM:1,;MSFT:2,;"), QString(), QStringLiteral("30;30;600;300;FALSE;FALSE"),
        QStringLiteral("MSFT:Last,>=,0.010000,TRUE,TRUE,0,FALSE,,FALSE,FALSE,;"));
    CQuoteboardApp& app = Start({path});
    CQuoteboardDoc& d = *app.Document();
    const int last = Column(d, "Last");
    ASSERT_EQ(d.tables.columns.GetWidthAt(Column(d, "Alerts")), 0);
    ASSERT_TRUE(StepUntil([&] { return Notices().size() == 1; }));
    EXPECT_TRUE(Notices().front()->NoticeText().contains(QStringLiteral("MSFT"))) << Notices().front()->NoticeText().toStdString();
    EXPECT_FALSE(d.alerts.HasEnabledAlert(QStringLiteral("MSFT")));

    // One added as "Alerts..." adds it fires too.
    ASSERT_TRUE(StepUntil([&] { return !Cell(app, 1, last).isEmpty(); }));
    CAlertsMap::A_INFO alert;
    alert.enabled = alert.skipZeroValues = true;
    alert.field = d.tables.columns.FindId(QStringLiteral("Last")) - 1;
    alert.operation = kGreaterThan;
    alert.threshold = 1;
    d.alerts.AddAlert(QStringLiteral("IBM"), alert, CAlertsMap::kLive);
    ASSERT_TRUE(StepUntil([&] { return Notices().size() == 2; }));
    EXPECT_FALSE(d.alerts.HasEnabledAlert(QStringLiteral("IBM")));
}

TEST_F(QuoteboardNews, ProgramMailsItsPriceAndNewsAlertsAndEndsOnTheCloseMessage)
{
    const QString path = WriteList(
        QStringLiteral("Mailing"), QStringLiteral("RowNumbers:300;Symbol:700;Last:800;Alerts:600;News:600;"),
        QStringLiteral("IBM:1,;MSFT:2,;"), QString(), QStringLiteral("30;30;600;300;FALSE;FALSE"),
        QStringLiteral("MSFT:Last,>=,0.010000,TRUE,TRUE,0,FALSE,,TRUE,FALSE,msft@example.com;"
                       "IBM:News,=,1.000000,TRUE,FALSE,0,FALSE,,TRUE,TRUE,ibm@example.com;"));
    const QString caption = QStringLiteral("Workspace - Mailing - Watch List");
    QProcess program;
    program.start(halvtest::binPath(QStringLiteral("quoteboard")), {path});
    ASSERT_TRUE(program.waitForStarted(halvtest::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return WindowBus::instance().findWindow(caption) != kNoWindow; }, kLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return WatchedOnFeed(feed.admin) == 2; }, kLimitMs));

    // The Last alert fires on the first price; the news alert on the headline.
    ASSERT_TRUE(StepUntil([&] { return !feed.mail(1).isEmpty(); }));
    const QByteArray price = feed.mail(1);
    EXPECT_TRUE(price.startsWith("msft@example.com\nHalv Nyro alert: MSFT Last = ")) << price.constData();
    EXPECT_TRUE(price.contains("\nThe symbol \"MSFT\" received a value of \"")) << price.constData();
    EXPECT_TRUE(price.contains("for field \"Last\" which is greater than or equal to your alert of \"0.010000.\"\r\n\r\nFired on "));
    EXPECT_TRUE(price.contains("\r\n\r\nBid: ") && price.endsWith("\n") && price.contains("\r\nLast: "));
    ASSERT_TRUE(feed.news("IBM", "Acceptance headline, with a comma"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.mail(2).isEmpty(); }, kLimitMs));
    EXPECT_EQ(feed.mail(2), QByteArray("ibm@example.com\nHalv Nyro alert: IBM News\n\n"));

    // The feed counts the headline; a wrong account is refused by the relay.
    QTcpSocket lookup;
    lookup.connectToHost(QHostAddress::LocalHost, feed.lookup);
    ASSERT_TRUE(lookup.waitForConnected(halvtest::kWaitLimitMs));
    lookup.write("NSC,IBM,x,,20240105\r\n");
    QByteArray counts;
    ASSERT_TRUE(QTest::qWaitFor([&] { counts += lookup.readAll(); return counts.contains("!ENDMSG!"); }, kLimitMs));
    EXPECT_TRUE(counts.contains("<symbol Name=\"IBM\" StoryCount=\"1\"/>")) << counts.constData();
    QTcpSocket wrong;
    wrong.connectToHost(QHostAddress::LocalHost, feed.relay);
    ASSERT_TRUE(wrong.waitForConnected(halvtest::kWaitLimitMs));
    wrong.write("jdoe,000\nx@example.com\nS\n\n");
    wrong.disconnectFromHost();
    // A good one after it is filed as the third: the wrong one was not filed.
    QTcpSocket good;
    good.connectToHost(QHostAddress::LocalHost, feed.relay);
    ASSERT_TRUE(good.waitForConnected(halvtest::kWaitLimitMs));
    good.write("jdoe,777\ny@example.com\nT\n\n");
    good.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.mail(3).isEmpty(); }, kLimitMs));
    EXPECT_EQ(feed.mail(3), QByteArray("y@example.com\nT\n\n"));

    // The close message ends the list while its notices stand open.
    postMessage(WindowBus::instance().findWindow(caption), CloseAllQuoteboardsMessage(), 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, kLimitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(Quoteboard, WithNoFeedTheListSaysItsSymbolsAreNotWatchedAndAReloadWatchesThem)
{
    const QString path = WriteList(QStringLiteral("NoFeed"), kColumns, QStringLiteral("IBM:1,;MSFT:2,;"), {});
    auto writeLevel1 = [](quint16 port) {
        RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, QStringLiteral("Level1Port"),
                                   QString::number(port));
    };
    writeLevel1(halvtest::freePort()); // nobody listens there
    DialogScript script;
    CQuoteboardApp& app = Start({path});
    CQuoteboardDoc& d = *app.Document();
    const QString message = FeedLinkState::AbsentText() + QStringLiteral("; its symbols are not watched.");
    EXPECT_EQ(app.Frame()->StatusText(0), message);
    EXPECT_TRUE(QFileInfo(path).exists());
    ASSERT_TRUE(app.Frame()->grab().save(halvtest::outputDir() + "/quoteboard-no-feed.png"));
    // The whole sentence shows.
    const auto* pane = app.Frame()->findChild<QLabel*>(QStringLiteral("statusPane0"));
    ASSERT_NE(pane, nullptr);
    const QRect room = pane->contentsRect();
    EXPECT_TRUE(room.contains(pane->fontMetrics().boundingRect(room, Qt::TextWordWrap, pane->text())));

    // The feed is up now: reloading the list watches its symbols. Its
    // headline link was made with the window, and still says it is missing.
    writeLevel1(feed.level1);
    ASSERT_TRUE(d.OnOpenDocument(path));
    const int last = Column(d, "Last");
    EXPECT_EQ(app.Frame()->StatusText(0),
              QStringLiteral("No headline link: close and reopen this window once the feed runs"));
    EXPECT_TRUE(StepUntil([&] { return !Cell(app, 1, last).isEmpty() && !Cell(app, 2, last).isEmpty(); }));
}

