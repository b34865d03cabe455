// The one modal path: a question belongs to the window whose code asked it,
// whatever its parent; a window closed while it asks ends the question as
// cancelled and goes once its code has returned; a dialog or menu that runs
// its own loop outside the path fails the test that shows it.
#include "platform/dialogs.h"
#include "platform/modalwatcher.h"
#include "platform/windowhandle.h"
#include "support/testenv.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace halv;

namespace {

constexpr MsgId kAsk = WM_USER + 7;

// A window whose code asks a question when an event or a message comes.
class AskingWindow : public QWidget {
public:
    AskingWindow() : m_handle([this](MsgId msg, WParam, LParam) -> LResult { return msg == kAsk ? run() : 0; })
    {
        m_handle.setOwner(this);
    }
    std::function<int()> question;
    bool asking = false;
    bool returned = false;
    int answer = -1;
    Hwnd hwnd() const { return m_handle.hwnd(); }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QWidget::event(e);
        run();
        return true;
    }

private:
    int run()
    {
        asking = true;
        answer = question();
        // Code that goes on after the question and turns the event loop.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        returned = true;
        return answer;
    }
    WindowHandle m_handle;
};

void runBareDialog()
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("bare"));
    dialog.exec();
}

// Answered by the test itself: it still fails.
void runBareMenu()
{
    QMenu menu;
    menu.setObjectName(QStringLiteral("bare menu"));
    menu.addAction(QStringLiteral("One"));
    QTimer::singleShot(0, &menu, [&menu] { menu.close(); });
    menu.exec(QPoint(10, 10));
}

} // namespace

// The window's code asks with no parent given, reached by an event or by a
// message sent on the same thread; the window is closed while the question
// shows, as the bar's close-all does. The question ends as cancelled, and
// what waits for the window goes only once the window's code has returned.
TEST(ModalPath, AQuestionAskedInAWindowsCodeEndsWhenTheWindowCloses)
{
    enum class Reached { Event, Message };
    enum class Asked { Dialog, ScriptedBox, Menu };
    for (const Reached reached : {Reached::Event, Reached::Message}) {
        for (const Asked asked : {Asked::Dialog, Asked::ScriptedBox, Asked::Menu}) {
            SCOPED_TRACE(testing::Message() << "reached " << int(reached) << ", asked " << int(asked));
            DialogScript script;
            AskingWindow window;
            window.show();
            bool closedAfterReturn = false;
            bool closed = false;
            const auto closeWindow = [&] {
                EXPECT_TRUE(Dialogs::asksIn(&window));
                Dialogs::endQuestionsOf(&window, [&] {
                    closed = true;
                    closedAfterReturn = window.returned;
                });
            };
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QWidget* shown = asked == Asked::Menu ? QApplication::activePopupWidget()
                                                      : QApplication::activeModalWidget();
                if (shown && shown->isVisible()) {
                    poll.stop();
                    closeWindow();
                }
            });
            switch (asked) {
            case Asked::Dialog:
                window.question = [&] {
                    QDialog dialog;
                    poll.start(1);
                    return Dialogs::execModal(dialog);
                };
                break;
            case Asked::ScriptedBox:
                script.answerMessageBox([&](const DialogRecord&) {
                    closeWindow();
                    return IDYES;
                });
                window.question = [] { return messageBox(nullptr, QStringLiteral("Save?"), QString(), MB_YESNO); };
                break;
            case Asked::Menu:
                window.question = [&] {
                    QMenu menu;
                    menu.addAction(QStringLiteral("One"));
                    poll.start(1);
                    return Dialogs::execMenu(menu, QPoint(20, 20)) ? 1 : 0;
                };
                break;
            }
            if (reached == Reached::Event) {
                QCoreApplication::postEvent(&window, new QEvent(QEvent::User));
                ASSERT_TRUE(QTest::qWaitFor([&] { return window.returned; }, halvtest::kWaitLimitMs));
            } else {
                sendMessage(window.hwnd(), kAsk, 0, 0);
            }
            EXPECT_EQ(window.answer, asked == Asked::ScriptedBox ? IDCANCEL : 0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, halvtest::kWaitLimitMs));
            EXPECT_TRUE(closedAfterReturn) << "the window's close went on while its code still ran";
        }
    }
}

// A box with no parent, asked while a window's code runs, opens over that
// window and not over whichever window is active.
TEST(ModalPath, AnApplicationBoxOpensOverTheWindowWhoseCodeAsks)
{
    DialogScript script;
    AskingWindow window;
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window.question = [] { return afxMessageBox(QStringLiteral("Done.")); };
    sendMessage(window.hwnd(), kAsk, 0, 0);
    ASSERT_NE(script.last(), nullptr);
    EXPECT_EQ(script.last()->parent, &window);
}

// A dialog's or menu's own exec() fails the test that shows it; one the test
// leaves open ends, so that nothing waits on it.
TEST(ModalPath, ADialogLoopOutsideThePathFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(runBareDialog(), "QDialog 'bare'");
    EXPECT_NONFATAL_FAILURE(runBareMenu(), "QMenu 'bare menu'");
}

// Menus that open and return (a menu bar's, a submenu, popup()) run no loop
// of their own and pass.
TEST(ModalPath, MenusThatRunNoLoopOfTheirOwnPass)
{
    QWidget window;
    auto* bar = new QMenuBar(&window);
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    QMenu* recent = file->addMenu(QStringLiteral("&Recent"));
    recent->addAction(QStringLiteral("one.wat"));
    window.show();
    bar->setActiveAction(file->menuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, halvtest::kWaitLimitMs));
    file->setActiveAction(recent->menuAction());
    recent->popup(file->mapToGlobal(QPoint(file->width(), 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recent->isVisible(); }, halvtest::kWaitLimitMs));
    QTest::qWait(50);
    recent->close();
    file->close();

    QMenu menu(&window);
    menu.addAction(QStringLiteral("One"));
    menu.popup(QPoint(30, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, halvtest::kWaitLimitMs));
    QTest::qWait(50);
    menu.close();

    // A submenu of a menu run through the path belongs to it.
    QMenu outer(&window);
    QMenu* inner = outer.addMenu(QStringLiteral("Inner"));
    inner->addAction(QStringLiteral("Two"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!outer.isVisible())
            return;
        if (!inner->isVisible()) {
            inner->popup(outer.mapToGlobal(QPoint(outer.width(), 0)));
            return;
        }
        poll.stop();
        outer.close();
    });
    poll.start(5);
    EXPECT_EQ(Dialogs::execMenu(outer, QPoint(40, 40)), nullptr);
}
