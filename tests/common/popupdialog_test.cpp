// The host popup window with the test control library: symbol and resize
// flag, Enter and Esc, saved positions, always-on-top, the owner's messages
// and the error box when the control cannot be created.
#include "common/popupdialog.h"
#include "outside/corewell/corewell.h"
#include "platform/controlhost.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "support/testenv.h"
#include "support/urlrecorder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

using namespace halv;

namespace {

// The default ProgID for newPopup. Registrations must not carry over from one test to the next:
// the tests that never call registerTestControl expect creating this control to fail at first.
const QString kProgId = QStringLiteral("Halv.TestControl.1");

// An ASSERT in a void helper returns from the helper only, so after a failed registration the
// calling test still goes on and fails later, at its first check of the control.
void registerTestControl()
{
    // Checked in two steps because the result may hold no value at all; reading *hr is valid only
    // once has_value() is known to be true.
    const auto hr = ControlHost::registerServer(QStringLiteral(HALV_TEST_CONTROLS_DIR "/halv_testcontrol.so"));
    ASSERT_TRUE(hr.has_value());
    ASSERT_EQ(*hr, S_OK);
}

using HelpPages = halvtest::UrlRecorder;

struct Message {
    MsgId msg;
    WParam wParam;
    LParam lParam;
};

// The popup's owner, as the bar would be: records what the popup sends and,
// when asked to, registers the controls on WM_REGISTER_CONTROLS.
class Owner : public WindowHandle {
public:
    std::vector<Message> got;
    bool registersControls = false;

    // Drops the parameters so that a test can compare the order and number of messages with one
    // vector; the parameters are then checked by index in got.
    std::vector<MsgId> ids() const
    {
        std::vector<MsgId> out;
        for (const auto& m : got)
            out.push_back(m.msg);
        return out;
    }

protected:
    LResult windowProc(MsgId msg, WParam wParam, LParam lParam) override
    {
        // Recorded before the registration runs, so that got keeps the order of arrival. The
        // registration itself ends before this method returns, which means that a popup that sends
        // the request can retry as soon as the send is over.
        got.push_back({msg, wParam, lParam});
        if (msg == WM_REGISTER_CONTROLS && registersControls)
            registerTestControl();
        return 0;
    }
};

// Reads the log that the test control keeps in its "received" property, one string per event,
// oldest first. A popup without a control also gives an empty list, so an empty result does not
// prove that a control is there.
QStringList received(const CPopupDialog* popup)
{
    return popup->control() ? popup->control()->property("received").toStringList() : QStringList();
}

// A popup as the creators set one up.
CPopupDialog* newPopup(const QString& caption, unsigned commandId, const QString& progId = kProgId)
{
    auto* popup = new CPopupDialog;
    popup->m_strCaption = caption;
    popup->m_nCommandId = commandId;
    popup->m_strProgId = progId;
    return popup;
}

// Closes the popup as the user would and waits for the object to go.
void closeAndWait(CPopupDialog* popup)
{
    // The guard turns null when the object is deleted, which comes after close() has returned;
    // qWaitFor runs the event loop so that the deletion can happen. The caller's raw pointer
    // dangles from then on, so anything needed from the popup must be read before this call.
    QPointer<CPopupDialog> watch(popup);
    popup->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, halvtest::kWaitLimitMs));
}

uint32_t savedDword(const QString& name)
{
    // The default 0xDEAD stands for a value that was never written. With 0 as the default, the
    // checks for a stored 0, such as those on Maximized and OnTop, would pass even if nothing had
    // been saved.
    return RegistryStore::readDword(RegRoot::CurrentUser, CPopupDialog::PositionsKey(), name, 0xDEAD);
}

} // namespace

TEST(PopupDialog, HostsTheControlWithSymbolResizeEnterAndEsc)
{
    registerTestControl();
    DialogScript script;
    CPopupDialog* popup = newPopup(QStringLiteral("Chart"), 20083);
    popup->m_strSymbol = QStringLiteral("msft");
    popup->m_bResize = true;
    ASSERT_TRUE(popup->Create());
    ASSERT_NE(popup->control(), nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Chart"));
    EXPECT_EQ(popup->control()->parentWidget(), popup);
    EXPECT_EQ(popup->control()->objectName(), QStringLiteral("control10"));
    // The resize flag first, then the symbol; the control sized its host.
    EXPECT_EQ(received(popup), (QStringList{"put 2 true", "put 1 MSFT"}));
    // No position is saved for this name, so the window would have opened at 500 x 384; the size
    // seen here comes from the control, which the resize flag allowed to size its host.
    EXPECT_EQ(popup->size(), QSize(420, 260));
    EXPECT_EQ(popup->control()->geometry(), popup->rect());

    auto* box = popup->findChild<QLineEdit*>(QStringLiteral("symbolBox"));
    ASSERT_NE(box, nullptr);
    // Typed with spaces and in small letters on purpose: the control must log IBM for it, trimmed
    // and in capitals.
    box->setText(QStringLiteral(" ibm "));
    QTest::keyClick(box, Qt::Key_Return);
    // The keypad's Enter is a key code of its own and carries the keypad modifier, so it is tried
    // apart from Return.
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(box, Qt::Key_Return, Qt::AltModifier);
    // mid(2) skips the two puts made by Create(), leaving one entry for each of the three key
    // presses.
    EXPECT_EQ(received(popup).mid(2), (QStringList{"return IBM", "return IBM", "return IBM"}));

    QPointer<CPopupDialog> watch(popup);
    QTest::keyClick(box, Qt::Key_Escape);
    // Esc is tried with the focus in the control's edit box and on the window itself, as either
    // path could reach a dialog's usual closing on Esc.
    QTest::keyClick(popup, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_FALSE(watch.isNull());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(popup->isDestroyed());

    // The picture is there to be looked at; the test only requires that it can be written.
    const QString shot = halvtest::outputDir() + QStringLiteral("/popup_testcontrol.png");
    EXPECT_TRUE(popup->grab().save(shot)) << shot.toStdString();
    EXPECT_TRUE(script.shown().empty());
    closeAndWait(popup);
}

TEST(PopupDialog, ChangeSymbolSetsStockSymbolWhateverTheCaption)
{
    registerTestControl();
    const struct {
        const char* caption;
        unsigned commandId;
    } cases[] = {
        {"SnapQuote (Time & Sales)", 20081},
        {"Ledgera", 20005},
        {"NASDAQ Level II", 20011},
        {"Ticker - ", 20066},
        {"Something else entirely", 10128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        CPopupDialog* popup = newPopup(QString::fromUtf8(c.caption), c.commandId);
        ASSERT_TRUE(popup->Create());
        popup->ChangeSymbol(QStringLiteral("aapl"));
        // The whole log is compared, so this also shows that Create() put nothing by itself when
        // neither a symbol nor the resize flag was set. The symbol goes to 1 even for command
        // 20066, whose resize flag goes to 5.
        EXPECT_EQ(received(popup), QStringList{"put 1 AAPL"});
        closeAndWait(popup);
    }
}

TEST(PopupDialog, ChangeSymbolMessageTakesTheTextByValueOnly)
{
    registerTestControl();
    CPopupDialog* popup = newPopup(QStringLiteral("SnapQuote"), 20081);
    ASSERT_TRUE(popup->Create());
    const MsgId msg = CPopupDialog::ChangeSymbolMessage();
    // Registering the same string again must give the same number, which is how another sender
    // finds this message without sharing a constant.
    EXPECT_EQ(msg, registerWindowMessage(QStringLiteral("snap quote change symbol msg")));

    // A number that is no text of a message in delivery is ignored, never read.
    QString forged = QStringLiteral("FORGED");
    // The number is the address of a live string, so a handler that took it for a pointer would
    // succeed and log FORGED. The 0xDEADBEEF sent next points at nothing useful and would more
    // likely crash.
    EXPECT_TRUE(postMessage(popup->GetSafeHwnd(), msg, reinterpret_cast<WParam>(&forged), 0));
    EXPECT_EQ(sendMessage(popup->GetSafeHwnd(), msg, 0xDEADBEEF, 0), 0);

    ASSERT_TRUE(WindowBus::instance().postText(popup->GetSafeHwnd(), msg, QStringLiteral("qqq")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received(popup).isEmpty(); }, halvtest::kWaitLimitMs));
    // Exactly one entry: the waiting loop has had the chance to deliver the forged post as well,
    // and it left no trace in the log.
    EXPECT_EQ(received(popup), QStringList{"put 1 QQQ"});
    closeAndWait(popup);
}

TEST(PopupDialog, AnotherProcessChangesTheSymbolByCaptionOverTheBus)
{
    registerTestControl();
    ASSERT_TRUE(WindowBus::instance().isConnected());
    // The process ID keeps the caption unique, so that a second test run on the same bus cannot be
    // found in place of this window.
    const QString caption = QStringLiteral("SnapQuote %1").arg(QCoreApplication::applicationPid());
    CPopupDialog* popup = newPopup(caption, 20081);
    ASSERT_TRUE(popup->Create());
    // Found under its own handle, which is the one that takes the message.
    EXPECT_EQ(WindowBus::instance().findWindow(caption), popup->GetSafeHwnd());

    QProcess poster;
    // The message name is in capitals here and in small letters in the popup's own registration;
    // the text arrives only if both spellings give the same number.
    poster.start(halvtest::binPath(QStringLiteral("halv_posttext")),
                 {caption, QStringLiteral("SNAP QUOTE CHANGE SYMBOL MSG"), QStringLiteral("dell")});
    // Our UI thread keeps running: the poster's text is delivered on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return poster.state() == QProcess::NotRunning; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(poster.exitCode(), 0) << poster.readAllStandardError().constData();
    // The poster's exit shows only that it has finished, so the arrival of its text in the control
    // is waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received(popup).isEmpty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(received(popup), QStringList{"put 1 DELL"});
    closeAndWait(popup);
}

TEST(PopupDialog, FirstOpenWithoutSavedValuesIs500By384AwayFromTheOrigin)
{
    registerTestControl();
    CPopupDialog* popup = newPopup(QStringLiteral("Chart"), 20083);
    ASSERT_TRUE(popup->Create());
    // The client area is 500 x 384, cascaded onto the screen rather than
    // put at the origin under a title bar off the screen.
    EXPECT_EQ(popup->size(), QSize(500, 384));
    EXPECT_NE(popup->frameGeometry().topLeft(), QPoint(0, 0));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(popup->geometry()));
    // Copied now because the popup is gone by the time the saved values are compared.
    const QRect saved = popup->geometry();
    EXPECT_FALSE(popup->isMaximized());
    EXPECT_FALSE(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(received(popup).isEmpty()); // no symbol, no resize flag
    closeAndWait(popup);
    EXPECT_EQ(savedDword("Chart.Left"), uint32_t(saved.x()));
    EXPECT_EQ(savedDword("Chart.Top"), uint32_t(saved.y()));
    // Right and Bottom are stored as left + width and top + height. QRect::right() would be one
    // less: for x = 30 it gives 529, while the stored value is 530.
    EXPECT_EQ(savedDword("Chart.Right"), uint32_t(saved.x() + 500));
    EXPECT_EQ(savedDword("Chart.Bottom"), uint32_t(saved.y() + 384));
    EXPECT_EQ(savedDword("Chart.Maximized"), 0u);
    EXPECT_EQ(savedDword("Chart.OnTop"), 0u);
}

TEST(PopupDialog, PositionMaximisedStateAndAlwaysOnTopSurviveAReopen)
{
    registerTestControl();
    CPopupDialog* popup = newPopup(QStringLiteral("My Chart"), 20083);
    ASSERT_TRUE(popup->Create());
    const QRect placed(50, 60, 400, 300);
    popup->setGeometry(placed);
    // The command toggles: it turns the flag on here, and the same call in the reopened window
    // turns it off.
    popup->OnSysCommand(ID_ALWAYS_ON_TOP);
    EXPECT_TRUE(popup->m_bAlwaysOnTop);
    EXPECT_TRUE(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(popup->alwaysOnTopAction()->isChecked());
    // The text has a small t after a toggle, but a capital T in the reopened window below,
    // although both are checked. The comparison is case-sensitive, so the two expectations must
    // stay different.
    EXPECT_EQ(popup->alwaysOnTopAction()->text(), QStringLiteral("Always on &top"));
    popup->showMaximized();
    // The window system may apply the maximised state later, and closing before that could save
    // the window as not maximised.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isMaximized(); }, halvtest::kWaitLimitMs));
    closeAndWait(popup);

    // Kept under the application name, the on-top flag under the caption.
    EXPECT_EQ(savedDword("Chart.Left"), 50u);
    EXPECT_EQ(savedDword("Chart.Top"), 60u);
    EXPECT_EQ(savedDword("Chart.Right"), 450u);
    EXPECT_EQ(savedDword("Chart.Bottom"), 360u);
    EXPECT_EQ(savedDword("Chart.Maximized"), 1u);
    // Command 20083 gives the name "Chart" for the rectangle whatever the caption, while the
    // on-top flag uses the full caption "My Chart". Two charts therefore share a place but not the
    // flag.
    EXPECT_EQ(savedDword("My Chart.OnTop"), 1u);

    CPopupDialog* again = newPopup(QStringLiteral("My Chart"), 20083);
    ASSERT_TRUE(again->Create());
    EXPECT_TRUE(again->isMaximized());
    EXPECT_EQ(again->normalGeometry(), placed);
    EXPECT_TRUE(again->m_bAlwaysOnTop);
    EXPECT_TRUE(again->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(again->alwaysOnTopAction()->isChecked());
    EXPECT_EQ(again->alwaysOnTopAction()->text(), QStringLiteral("Always on &Top"));

    // Off again: not topmost, shown normally at its restored place.
    again->OnSysCommand(ID_ALWAYS_ON_TOP);
    EXPECT_FALSE(again->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again->isMaximized(); }, halvtest::kWaitLimitMs));
    EXPECT_TRUE(again->isVisible());
    closeAndWait(again);
    EXPECT_EQ(savedDword("My Chart.OnTop"), 0u);
    EXPECT_EQ(savedDword("Chart.Maximized"), 0u);
}

TEST(PopupDialog, SavedRectangleIsPulledOntoTheScreenAndMissingValuesFallBack)
{
    registerTestControl();
    const QString key = CPopupDialog::PositionsKey();
    // The registry holds unsigned values, so -50 is written as 4294967246 and has to be read back
    // as signed. With the fallback the rectangle runs from -50 to 450 and from 10 to 394, which is
    // 500 x 384.
    RegistryStore::writeDword(RegRoot::CurrentUser, key, "Time & Sales.Left", uint32_t(-50));
    RegistryStore::writeDword(RegRoot::CurrentUser, key, "Time & Sales.Top", 10);
    // No right and bottom: left + 500, top + 384.
    CPopupDialog* popup = newPopup(QStringLiteral("Time & Sales"), 20003);
    ASSERT_TRUE(popup->Create());
    EXPECT_EQ(popup->size(), QSize(500, 384));
    // Moved right onto the screen: the left edge at the screen's, give or
    // take the frame.
    EXPECT_GE(popup->geometry().left(), 0);
    // geometry() leaves out the window frame and frameGeometry() includes it. The two checks
    // bracket the screen's edge, so they hold whether the client area or the frame was aligned to
    // it.
    EXPECT_LE(popup->frameGeometry().left(), 0);
    EXPECT_GE(popup->geometry().top(), 10);
    EXPECT_LE(popup->frameGeometry().top(), 10);
    closeAndWait(popup);
}

TEST(PopupDialog, BadStoredRectanglesOpenOnTheScreen)
{
    registerTestControl();
    const QString key = CPopupDialog::PositionsKey();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        int left, top, right, bottom;
    };
    // Each case spoils the rectangle in one way. The third gives a width of 100 - 400 = -300, the
    // fourth one of 9000 + 500 = 9500; each must end as a window between 150 and the screen's
    // size.
    const Case cases[] = {
        {"off every screen", 90000, -90000, 90500, -89600},
        {"of no size", 300, 300, 300, 300},
        {"of a negative size", 400, 400, 100, 50},
        {"larger than the screen", -500, -500, 9000, 9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first entry spells out std::pair so that the list's element type can be deduced; the
        // braces after it convert to that type. All four values are written in every round, which
        // replaces what the previous popup saved when it closed.
        for (const auto& [name, value] : {std::pair{".Left", c.left}, {".Top", c.top}, {".Right", c.right},
                                          {".Bottom", c.bottom}})
            RegistryStore::writeDword(RegRoot::CurrentUser, key, QStringLiteral("Time & Sales") + QLatin1String(name),
                                      uint32_t(value));
        CPopupDialog* popup = newPopup(QStringLiteral("Time & Sales"), 20003);
        ASSERT_TRUE(popup->Create());
        // The window manager's frame is the real-display test's to check.
        EXPECT_TRUE(screen.contains(popup->geometry().topLeft()))
            << popup->x() << ',' << popup->y() << ' ' << popup->width() << 'x' << popup->height();
        EXPECT_LE(popup->width(), screen.width());
        EXPECT_LE(popup->height(), screen.height());
        EXPECT_GE(popup->width(), 150);
        EXPECT_GE(popup->height(), 150);
        closeAndWait(popup);
    }
}

TEST(PopupDialog, NewWindowsWithoutAPlaceOpenApartAndOnTheScreen)
{
    registerTestControl();
    CPopupDialog* first = newPopup(QStringLiteral("Chart"), 20083);
    // Opened while the first is still up, so no place has been saved under "Chart" and both
    // windows have to be given one.
    CPopupDialog* second = newPopup(QStringLiteral("Chart"), 20083);
    ASSERT_TRUE(first->Create());
    ASSERT_TRUE(second->Create());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(first->frameGeometry()));
    EXPECT_TRUE(screen.contains(second->frameGeometry()));
    EXPECT_NE(first->pos(), second->pos());
    EXPECT_NE(first->pos(), screen.topLeft());
    EXPECT_EQ(first->size(), QSize(500, 384));
    closeAndWait(second);
    closeAndWait(first);
}

// The control hears of the close while its window still shows, so that it
// can ask about unsaved work in front of it.
TEST(PopupDialog, TheControlIsToldOfTheCloseWhileTheWindowStillShows)
{
    registerTestControl();
    CPopupDialog* popup = newPopup(QStringLiteral("Ledgera"), 20005);
    ASSERT_TRUE(popup->Create());
    QPointer<CPopupDialog> watch(popup);
    popup->close();
    // close() has returned but the object must still exist: its deletion comes later, from the
    // event loop. That is what makes reading the log below possible.
    ASSERT_FALSE(watch.isNull());
    EXPECT_TRUE(received(popup).contains(QStringLiteral("closing shown"))) << received(popup).join(u'|').toStdString();
    EXPECT_EQ(received(popup).count(QStringLiteral("closing shown")), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, halvtest::kWaitLimitMs));
}

// A control whose work could not be saved keeps the window at the user's
// close, in whatever way it is asked for; a close that cannot wait (the bar
// exits) goes on.
TEST(PopupDialog, TheControlCanKeepTheWindowAtTheUsersClose)
{
    registerTestControl();
    CPopupDialog* popup = newPopup(QStringLiteral("Ledgera"), 20005);
    ASSERT_TRUE(popup->Create());
    QPointer<CPopupDialog> watch(popup);
    popup->control()->setProperty("keepOpen", true);
    // A false result means that the close was refused, here because the control asked to stay
    // open.
    EXPECT_FALSE(popup->close());
    popup->OnSysCommand(0xF060); // SC_CLOSE
    sendMessage(popup->GetSafeHwnd(), WM_CLOSE, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_FALSE(watch.isNull());
    EXPECT_FALSE(popup->isDestroyed());
    EXPECT_TRUE(popup->isVisible());
    // Three requests, one entry each: close(), the system command and WM_CLOSE all ask the control
    // exactly once.
    EXPECT_EQ(received(popup).count(QStringLiteral("closing shown")), 3);

    popup->control()->setProperty("keepOpen", false);
    closeAndWait(popup);
    // Told once of the close that went through.
    CPopupDialog* forced = newPopup(QStringLiteral("Ledgera"), 20005);
    ASSERT_TRUE(forced->Create());
    QPointer<CPopupDialog> forcedWatch(forced);
    forced->control()->setProperty("keepOpen", true);
    // DestroyWindow() goes through in spite of keepOpen, yet the control is still told, and only
    // once.
    EXPECT_TRUE(forced->DestroyWindow());
    EXPECT_EQ(received(forced).count(QStringLiteral("closing shown")), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return forcedWatch.isNull(); }, halvtest::kWaitLimitMs));
}

// A window closed while its control's own question is open (the bar closes
// every window when the link is lost): the question ends unanswered (no
// Cancel), the control goes on from it, and only then is it asked of the
// close and the window goes, with nothing freed twice.
TEST(PopupDialog, AWindowClosedWhileItsControlAsksEndsTheQuestionFirst)
{
    registerTestControl();
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "a question asked from a question" : "one question");
        CPopupDialog* popup = newPopup(QStringLiteral("Ledgera"), 20005);
        ASSERT_TRUE(popup->Create());
        QPointer<CPopupDialog> watch(popup);
        popup->control()->setProperty("nested", nested);
        const QString innermost = nested ? QStringLiteral("inner") : QStringLiteral("question");
        bool closing = false;
        QTimer closer;
        // The question runs its own event loop inside the sendMessage below, so the close has to
        // come from a timer that fires in that loop. It polls until the innermost question is
        // visible, since closing any earlier would test an ordinary close.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* asked = popup->findChild<QDialog*>(innermost);
            if (!asked || !asked->isVisible())
                return;
            // Stopped before the close, so that an event loop run during DestroyWindow() cannot
            // fire it a second time.
            closer.stop();
            closing = popup->DestroyWindow();
        });
        closer.start(1);
        QStringList atTheEnd;
        // Keeps the last state of the log, as the control is gone after the final wait. At this
        // signal only the QObject part is left, so "received" can be read only as a dynamic
        // property. The lambda writes to a local list, which the wait for the window's deletion
        // keeps in scope long enough.
        QObject::connect(popup->control(), &QObject::destroyed,
                         [&](QObject* control) { atTheEnd = control->property("received").toStringList(); });
        const LResult answer =
            sendMessage(popup->control()->hwnd(), registerWindowMessage(QStringLiteral("HALV TEST CONTROL ASKS")), 0, 0);
        EXPECT_TRUE(closing);
        EXPECT_EQ(answer, LResult(Dialogs::kEnded));
        ASSERT_FALSE(watch.isNull()) << "the window went while its control was still inside its question";
        QStringList expected{QStringLiteral("answered %1").arg(Dialogs::kEnded)};
        // The inner question ends first and the outer one follows, so the log must show "inner
        // answered" ahead of "answered".
        if (nested)
            expected.prepend(QStringLiteral("inner answered %1 ended").arg(Dialogs::kEnded));
        EXPECT_EQ(received(popup).filter(QStringLiteral("answered")), expected);
        ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, halvtest::kWaitLimitMs));
        // Asked of the close once, after the question, while the window still showed.
        expected.append(QStringLiteral("closing shown"));
        // The filter keeps the answers and the closing entry in one list, which proves their
        // order: had the control been asked of the close while still in its question, "closing
        // shown" would come first.
        EXPECT_EQ(atTheEnd.filter(QRegularExpression(QStringLiteral("answered|closing"))), expected);
    }
}

// The window's own menu (Always on Top) is open when the bar exits and
// closes its windows: the menu closes with nothing chosen, and the window
// goes once the code that ran the menu has returned.
TEST(PopupDialog, TheWindowsMenuOpenAtExitClosesBeforeTheWindowGoes)
{
    registerTestControl();
    CPopupDialog* popup = newPopup(QStringLiteral("Ledgera"), 20005);
    ASSERT_TRUE(popup->Create());
    QPointer<CPopupDialog> watch(popup);
    const bool onTop = popup->alwaysOnTopAction()->isChecked();
    bool closing = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The active popup could be some other widget or none yet; only a visible menu that holds
        // the popup's own on-top action counts.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || !menu->actions().contains(popup->alwaysOnTopAction()))
            return;
        closer.stop();
        closing = popup->DestroyWindow();
    });
    closer.start(1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), popup->mapToGlobal(QPoint(5, 5)));
    // The menu runs inside this call, which returns once the menu has closed. The timer above is
    // what closes it; without that the test would hang here.
    QApplication::sendEvent(popup, &event);
    EXPECT_TRUE(closing);
    ASSERT_FALSE(watch.isNull()) << "the window went while its menu was still open";
    // The menu must end with nothing chosen, so the action keeps the state noted before the menu
    // opened.
    EXPECT_EQ(popup->alwaysOnTopAction()->isChecked(), onTop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, halvtest::kWaitLimitMs));
}

TEST(PopupDialog, TwoSnapQuotesShareThePositionAndTheLastClosedWins)
{
    registerTestControl();
    CPopupDialog* first = newPopup(QStringLiteral("SnapQuote (Watch List)"), 20081);
    CPopupDialog* second = newPopup(QStringLiteral("SnapQuote (Chart)"), 20081);
    ASSERT_TRUE(first->Create());
    ASSERT_TRUE(second->Create());
    first->setGeometry(10, 20, 300, 250);
    second->setGeometry(100, 120, 320, 260);
    closeAndWait(second);
    // Both captions map to the name "SnapQuote". The second window writes 100 and 120 first, then
    // this close overwrites them with 10 and 20.
    closeAndWait(first);
    EXPECT_EQ(savedDword("SnapQuote.Left"), 10u);
    EXPECT_EQ(savedDword("SnapQuote.Top"), 20u);
}

TEST(PopupDialog, EmptyProgIdGivesAnEmptyWindowThatSavesItsPosition)
{
    // No registration is needed, as an empty ProgID asks for no control. Command 12345 has no name
    // of its own, so the position is saved under the caption.
    CPopupDialog* popup = newPopup(QStringLiteral("Nothing"), 12345, QString());
    ASSERT_TRUE(popup->Create());
    EXPECT_EQ(popup->control(), nullptr);
    popup->setGeometry(30, 40, 300, 300);
    closeAndWait(popup);
    EXPECT_EQ(savedDword("Nothing.Left"), 30u);
    EXPECT_EQ(savedDword("Nothing.Right"), 330u);
}

TEST(PopupDialog, TickerSitsAtTheBottomOfTheScreenWithoutMaximiseBox)
{
    registerTestControl();
    CPopupDialog* popup = newPopup(QStringLiteral("Ticker - "), 20066);
    popup->m_bResize = true;
    popup->m_strSymbol = QStringLiteral("My List");
    ASSERT_TRUE(popup->Create());
    // For command 20066 the resize flag is put to 5, not 2. The symbol here is the name of a list,
    // and it is put in capitals like any other.
    EXPECT_EQ(received(popup), (QStringList{"put 5 true", "put 1 MY LIST"}));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = popup->geometry();
    EXPECT_EQ(placed.size(), QSize(area.width(), 99));
    // Its bottom edge on the screen's, give or take the window frame.
    const int frameHeight = popup->frameGeometry().height() - placed.height();
    EXPECT_LE(std::abs(placed.bottom() - area.bottom()), frameHeight);
    EXPECT_FALSE(popup->windowFlags() & Qt::WindowMaximizeButtonHint);
    closeAndWait(popup);
}

TEST(PopupDialog, ResizeDispIdAndPositionNameByCommandId)
{
    const struct {
        unsigned commandId;
        DispId dispId;
        const char* name;
    } cases[] = {
        {20003, 2, "Time & Sales"}, {20011, 2, "NASDAQ Level II"}, {20016, 2, "Option Chains"},
        {20066, 5, "Ticker"},       {20081, 2, "SnapQuote"},       {20083, 2, "Chart"},
        {20086, 2, "caption"},      {20005, 1, "caption"},         {10128, 1, "caption"},
    };
    // The two mappings are separate: 20086 puts its resize flag to 2 like the named commands, but
    // still saves its position under the caption.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandId);
        EXPECT_EQ(CPopupDialog::ResizeDispId(c.commandId), c.dispId);
        EXPECT_EQ(CPopupDialog::PositionName(c.commandId, QStringLiteral("caption")),
                  QString::fromUtf8(c.name));
    }
}

TEST(PopupDialog, UnknownProgIdAsksTheOwnerToRegisterThenFailsWithTheErrorBox)
{
    registerTestControl();
    // Written beforehand so that the last check can tell whether the failed window saved its own
    // place over it.
    RegistryStore::writeDword(RegRoot::CurrentUser, CPopupDialog::PositionsKey(), "Gadget.Left", 77);
    Owner owner;
    DialogScript script;
    CPopupDialog* popup = newPopup(QStringLiteral("Gadget"), 20099, QStringLiteral("No.Such.Control.1"));
    popup->m_owner = owner.hwnd();
    QPointer<CPopupDialog> watch(popup);
    EXPECT_FALSE(popup->Create());

    // The order matters: the owner is first given the chance to register the controls, then told
    // of the failure after the retry, and last told that the popup has closed.
    EXPECT_EQ(owner.ids(), (std::vector<MsgId>{WM_REGISTER_CONTROLS, WM_CONTROL_LOAD_FAILED, WM_POPUP_CLOSED}));
    EXPECT_EQ(owner.got[0].wParam, 0u);
    EXPECT_EQ(owner.got[0].lParam, 0);
    EXPECT_EQ(owner.got[1].wParam, 0u);
    // The failure message carries the command ID, while the closed message carries the popup's
    // address, by which the owner can tell which of its popups has gone.
    EXPECT_EQ(owner.got[1].lParam, 20099);
    EXPECT_EQ(owner.got[2].lParam, reinterpret_cast<LParam>(popup));

    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    const DialogRecord& box = *script.last();
    EXPECT_EQ(box.text, QStringLiteral("Error loading ActiveX Control: Gadget.\n\nError accessing file: "
                                       "No.Such.Control.1 - Please reinstall the control or contact "
                                       "customer support."));
    EXPECT_EQ(box.caption, QStringLiteral("Error - Gadget"));
    EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONSTOP);

    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, halvtest::kWaitLimitMs));
    // The failed window did not overwrite the application's saved place.
    EXPECT_EQ(savedDword("Gadget.Left"), 77u);
}

TEST(PopupDialog, RegistrationByTheOwnerLetsTheRetrySucceed)
{
    // The test control is deliberately not registered here; the owner does it on request, so the
    // first attempt at creation fails and the second works.
    Owner owner;
    owner.registersControls = true;
    DialogScript script;
    CPopupDialog* popup = newPopup(QStringLiteral("Chart"), 20083);
    popup->m_owner = owner.hwnd();
    popup->m_strSymbol = QStringLiteral("dell");
    ASSERT_TRUE(popup->Create());
    ASSERT_NE(popup->control(), nullptr);
    EXPECT_EQ(received(popup), QStringList{"put 1 DELL"});
    // One request and no failure message: the retry follows the registration directly, with no
    // error box in between.
    EXPECT_EQ(owner.ids(), std::vector<MsgId>{WM_REGISTER_CONTROLS});
    EXPECT_TRUE(script.shown().empty());

    closeAndWait(popup);
    // An ASSERT, because the next line indexes the second message and must not run when it is
    // missing.
    ASSERT_EQ(owner.got.size(), 2u);
    EXPECT_EQ(owner.got[1].msg, WM_POPUP_CLOSED);
}

TEST(PopupDialog, WithoutOwnerAFailedControlLeavesAnEmptyWindow)
{
    DialogScript script;
    CPopupDialog* popup = newPopup(QStringLiteral("Chart"), 20083);
    // With no owner there is nobody to ask for a registration, so creation succeeds with an empty
    // window and no box. With an owner, the same failure makes Create() return false.
    ASSERT_TRUE(popup->Create());
    EXPECT_EQ(popup->control(), nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(script.shown().empty());
    closeAndWait(popup);
}

TEST(PopupDialog, OpenOrRetargetOpensOnceRetargetsThenOpensAgainAfterAClose)
{
    registerTestControl();
    Owner owner;
    DialogScript script;
    WorkspacePopup request;
    request.caption = QStringLiteral("Chart (Linked)");
    request.commandId = 20083;
    request.progId = kProgId;
    request.symbol = QStringLiteral("ibm");
    QPointer<CPopupDialog> link;

    CPopupDialog* first = CPopupDialog::OpenOrRetarget(link, request, owner.hwnd());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(link.data(), first);
    EXPECT_EQ(first->windowTitle(), request.caption);
    EXPECT_EQ(first->m_owner, owner.hwnd());
    // The request sets no resize flag here, yet the popup puts one before the symbol, just as a
    // popup with m_bResize set does.
    EXPECT_EQ(received(first), (QStringList{"put 2 true", "put 1 IBM"}));

    request.symbol = QStringLiteral("dell");
    // The same object comes back: the open window gets the new symbol and no second one is
    // created.
    EXPECT_EQ(CPopupDialog::OpenOrRetarget(link, request, owner.hwnd()), first);
    EXPECT_EQ(received(first).last(), QStringLiteral("put 1 DELL"));

    // A closed popup is dropped even before its object is gone.
    first->DestroyWindow();
    // The link may still point at the first popup, whose deletion is deferred, so a test for null
    // would not be enough; the destroyed state has to be looked at too.
    CPopupDialog* second = CPopupDialog::OpenOrRetarget(link, request, owner.hwnd());
    ASSERT_NE(second, nullptr);
    // Only the addresses are compared. The first popup may be freed at any time after its close,
    // so it must not be used again.
    EXPECT_NE(second, first);
    closeAndWait(second);
    EXPECT_TRUE(script.shown().empty());
}

TEST(PopupDialog, OpenOrRetargetClearsThePopupWhoseControlCannotBeMade)
{
    Owner owner;
    DialogScript script;
    WorkspacePopup request;
    request.caption = QStringLiteral("Gadget");
    request.commandId = 20099;
    request.progId = QStringLiteral("No.Such.Control.1");
    QPointer<CPopupDialog> link;
    EXPECT_EQ(CPopupDialog::OpenOrRetarget(link, request, owner.hwnd()), nullptr);
    // The link has to be empty as soon as the call returns, without waiting for the failed popup's
    // deferred deletion to clear it.
    EXPECT_TRUE(link.isNull());
    EXPECT_EQ(script.count(DialogKind::MessageBox), 1);
}

TEST(PopupDialog, ClosedMessageOnlyWhileTheOwnerExists)
{
    registerTestControl();
    // Held by pointer so that it can be destroyed while its popup is still open; the popup keeps
    // only the owner's handle.
    auto owner = std::make_unique<Owner>();
    CPopupDialog* popup = newPopup(QStringLiteral("Chart"), 20083);
    popup->m_owner = owner->hwnd();
    ASSERT_TRUE(popup->Create());
    owner.reset();
    closeAndWait(popup); // no send to the gone owner, no crash

    Owner other;
    CPopupDialog* second = newPopup(QStringLiteral("Chart"), 20083);
    second->m_owner = other.hwnd();
    ASSERT_TRUE(second->Create());
    // The owner may close it by message too.
    QPointer<CPopupDialog> watch(second);
    sendMessage(second->GetSafeHwnd(), WM_CLOSE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, halvtest::kWaitLimitMs));
    // The closed message is the only one: the control was already registered, so no registration
    // was asked for.
    EXPECT_EQ(other.ids(), std::vector<MsgId>{WM_POPUP_CLOSED});
}

TEST(PopupDialog, HelpGoesToTheTopicTheOwnerOrANoHelpBox)
{
    registerTestControl();
    DialogScript script;
    Owner owner;
    HelpPages help;

    CPopupDialog* withOwner = newPopup(QStringLiteral("Chart"), 20083);
    withOwner->m_owner = owner.hwnd();
    ASSERT_TRUE(withOwner->Create());
    // Without a help topic the command goes on to the owner, with the popup's handle in lParam in
    // place of the 0 sent here.
    sendMessage(withOwner->GetSafeHwnd(), WM_COMMAND, ID_HELP, 0);
    ASSERT_EQ(owner.ids(), std::vector<MsgId>{WM_COMMAND});
    EXPECT_EQ(owner.got[0].wParam, ID_HELP);
    // The handle goes through a 64-bit unsigned type first, so that it turns into the signed
    // LParam with its bits unchanged.
    EXPECT_EQ(owner.got[0].lParam, static_cast<LParam>(static_cast<std::uint64_t>(withOwner->GetSafeHwnd())));

    // A topic goes to the help viewer: neither the owner nor a box.
    withOwner->m_strHelpTopic = QStringLiteral("chart");
    withOwner->OnHelp();
    EXPECT_EQ(help.opened, QList<QUrl>{Corewell::HelpPageUrl(QStringLiteral("chart"))});
    // Still the one message from before: a topic takes precedence over the owner.
    EXPECT_EQ(owner.got.size(), 1u);
    EXPECT_TRUE(script.shown().empty());
    closeAndWait(withOwner);

    CPopupDialog* alone = newPopup(QStringLiteral("Lonely"), 20083);
    ASSERT_TRUE(alone->Create());
    // With neither a topic nor an owner, the box is the last resort; its title is the popup's
    // caption.
    alone->OnHelp();
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("No help available!"));
    EXPECT_EQ(script.last()->caption, QStringLiteral("Lonely"));
    EXPECT_EQ(script.last()->flags & MB_ICONMASK, MB_ICONSTOP);
    closeAndWait(alone);
}

TEST(PopupDialog, SettingChangesReachTheControl)
{
    registerTestControl();
    CPopupDialog* popup = newPopup(QStringLiteral("Chart"), 20083);
    ASSERT_TRUE(popup->Create());
    // Sent: the control gets WM_SETTINGCHANGE with wParam 0 and the section.
    sendMessage(popup->GetSafeHwnd(), WM_SETTINGCHANGE, 7, 1234);
    // The 7 sent as wParam reaches the control as 0, while lParam passes unchanged. The message
    // number 0x1a is WM_SETTINGCHANGE.
    EXPECT_EQ(received(popup), QStringList{"msg 0x1a 0 1234"});
    // Posted: the message filter passes it on first, as received.
    postMessage(popup->GetSafeHwnd(), WM_SETTINGCHANGE, 7, 1234);
    // Three entries: one from the sent message above and two from the posted one, which first
    // passes the filter with its 7 intact and then takes the same path as a sent message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(popup).size() == 3; }, halvtest::kWaitLimitMs));
    EXPECT_EQ(received(popup).mid(1), (QStringList{"msg 0x80f9 7 1234", "msg 0x1a 0 1234"}));
    closeAndWait(popup);
}

