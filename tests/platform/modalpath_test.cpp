// The one modal path: a question belongs to the window whose code asked it,
// whatever its parent; a window closed while it asks ends the question
// unanswered (never a No or Cancel) and goes once its code has returned; a
// dialog or menu that runs its own loop outside the path fails the test that
// shows it. Once an unattended end has begun no question opens, and once any
// end has begun a notice goes to the log.
#include "platform/dialogs.h"
#include "platform/modalwatcher.h"
#include "platform/processend.h"
#include "platform/windowhandle.h"
#include "support/testenv.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>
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
// shows, as the bar's close-all does. The question ends unanswered, which no
// caller can take for a No or a Cancel, and what waits for the window goes
// only once the window's code has returned.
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
            // A menu's "nothing chosen" is told apart by lastEnded().
            EXPECT_EQ(window.answer, asked == Asked::Menu ? 0 : IDENDED);
            EXPECT_TRUE(Dialogs::lastEnded());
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

// Every question runs its own loop nested in the loops below it, so each
// blocks every window of the process while it is open: an answer never
// waits for a question that another window opened later.
TEST(ModalPath, AQuestionBlocksEveryWindowWhileItIsOpen)
{
    QWidget owner;
    owner.show();
    QWidget other;
    auto* button = new QPushButton(QStringLiteral("Ask"), &other);
    int asked = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++asked; });
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    for (const bool parented : {true, false}) {
        SCOPED_TRACE(parented ? "with an owner" : "without one");
        asked = 0;
        QMessageBox box(QMessageBox::Question, QStringLiteral("Halv"), QStringLiteral("Close?"),
                        QMessageBox::Yes | QMessageBox::No, parented ? &owner : nullptr);
        bool checked = false;
        ModalWatcher watcher([&](QWidget* dialog) {
            EXPECT_EQ(dialog, &box);
            EXPECT_EQ(QApplication::activeModalWidget(), &box);
            EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
            // A click on another window, as the window system brings it.
            const QPoint at = button->mapTo(&other, button->rect().center());
            QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, at);
            QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
            checked = true;
            box.button(QMessageBox::No)->click();
        });
        Dialogs::execModal(box);
        EXPECT_TRUE(checked);
        EXPECT_EQ(asked, 0) << "another window took a click while the question was open";
    }
    // And once it has ended, the window takes the click again.
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, button->mapTo(&other, button->rect().center()));
    EXPECT_EQ(asked, 1);
}

namespace {

enum class Act { Close, Answer, CloseAll };

struct Step {
    Act act;
    int window = -1;
};

struct NestedCase {
    const char* name;
    int windows;
    std::vector<Step> steps;
};

} // namespace

// Questions of two or three windows nested as code asks them while
// another's is open (a timer, a lost link's close-all), those inside with
// no parent: each belongs to the window whose code asked it alone. The
// windows are closed from outside in every order, one at a time or all at
// once as the bar's close-all does, or a question is answered among the
// closes. A close ends that window's question only; the window hides at
// once while another window's question is open inside its own, and goes
// once its code has returned; the other questions stay open and take their
// answers.
TEST(ModalPath, NestedQuestionsOfSeveralWindowsEndOnlyWithTheirOwnWindow)
{
    const auto close = [](int w) { return Step{Act::Close, w}; };
    const auto answer = [](int w) { return Step{Act::Answer, w}; };
    const Step closeAll{Act::CloseAll};
    const NestedCase cases[] = {
        {"two: outer, inner", 2, {close(0), close(1)}},
        {"two: inner, outer", 2, {close(1), close(0)}},
        {"two: outer closed, inner answered", 2, {close(0), answer(1)}},
        {"two: close-all", 2, {closeAll}},
        {"three: 0 1 2", 3, {close(0), close(1), close(2)}},
        {"three: 0 2 1", 3, {close(0), close(2), close(1)}},
        {"three: 1 0 2", 3, {close(1), close(0), close(2)}},
        {"three: 1 2 0", 3, {close(1), close(2), close(0)}},
        {"three: 2 0 1", 3, {close(2), close(0), close(1)}},
        {"three: 2 1 0", 3, {close(2), close(1), close(0)}},
        {"three: middle closed, the others answered", 3, {close(1), answer(2), answer(0)}},
        {"three: outer closed, inner answered, middle closed", 3, {close(0), answer(2), close(1)}},
        {"three: outer answered, the others closed", 3, {answer(0), close(2), close(1)}},
        {"three: one closed, then close-all", 3, {close(1), closeAll}},
        {"three: inner answered, then close-all", 3, {answer(2), closeAll}},
        {"three: close-all", 3, {closeAll}},
    };
    for (const NestedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.windows;
        std::array<AskingWindow, 3> windows;
        std::array<QPointer<QDialog>, 3> dialogs;
        std::array<bool, 3> closing{}, closed{}, closedAfterReturn{}, answered{};
        for (int i = 0; i < n; ++i) {
            windows[i].show();
            // The outermost is asked over its window; the others as code
            // that runs inside it asks, without a parent.
            windows[i].question = [&, i] {
                QDialog dialog(i == 0 ? &windows[i] : nullptr);
                dialog.setObjectName(QStringLiteral("question %1").arg(i));
                dialogs[i] = &dialog;
                return Dialogs::execModal(dialog);
            };
        }
        const auto closeWindow = [&](int i) {
            closing[i] = true;
            const auto gone = [&, i] {
                closed[i] = true;
                closedAfterReturn[i] = windows[i].returned;
            };
            if (!Dialogs::closeAfterQuestions(&windows[i], gone))
                gone();
        };
        const auto open = [&](int i) { return dialogs[i] && dialogs[i]->isVisible(); };
        // What must hold after a step: a closed window's question has ended,
        // the others' still show, and a window hides while another window's
        // question shows inside its own.
        const auto check = [&] {
            for (int i = 0; i < n; ++i) {
                SCOPED_TRACE(testing::Message() << "window " << i);
                EXPECT_EQ(open(i), !closing[i] && !answered[i]) << "a question ended with another window";
                bool heldOpen = false;
                for (int j = i + 1; j < n; ++j)
                    heldOpen = heldOpen || open(j);
                if (closing[i] && heldOpen) {
                    EXPECT_FALSE(windows[i].isVisible()) << "a closed window still shows under another's question";
                }
            }
        };
        std::size_t next = 0;
        int asked = 1;
        bool done = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (done)
                return;
            if (asked < n) {
                // Each window's code asks inside the question open before.
                if (open(asked - 1) && !windows[asked].asking)
                    QCoreApplication::postEvent(&windows[asked], new QEvent(QEvent::User));
                if (open(asked))
                    ++asked;
                return;
            }
            if (next == 0) {
                if (!open(n - 1))
                    return;
                EXPECT_EQ(QApplication::activeModalWidget(), dialogs[n - 1].data());
                for (int i = 0; i < n; ++i)
                    EXPECT_EQ(dialogs[i]->windowModality(), Qt::ApplicationModal);
            }
            if (next == c.steps.size())
                return;
            const Step step = c.steps[next++];
            done = next == c.steps.size();
            switch (step.act) {
            case Act::Close:
                closeWindow(step.window);
                break;
            case Act::Answer:
                answered[step.window] = true;
                dialogs[step.window]->accept();
                break;
            case Act::CloseAll:
                for (int i = 0; i < n; ++i)
                    if (!closing[i] && !answered[i])
                        closeWindow(i);
                break;
            }
            check();
        });
        driver.start(1);
        QCoreApplication::postEvent(&windows[0], new QEvent(QEvent::User));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int i = 0; i < n; ++i)
                    if (!windows[i].returned || closing[i] != closed[i])
                        return false;
                return true;
            },
            halvtest::kWaitLimitMs))
            << "a window's code or its close never returned";
        EXPECT_TRUE(done);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << "window " << i);
            EXPECT_EQ(windows[i].answer, answered[i] ? QDialog::Accepted : QDialog::Rejected);
            if (closing[i]) {
                EXPECT_TRUE(closedAfterReturn[i]) << "the window's close went on while its code still ran";
            }
        }
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
}

namespace {

enum class Over { Existing, ReadOnly, Vanished };

struct OverwriteCase {
    const char* name;
    Over over;
    bool closed;  // the window closed from outside while the question shows
    int answer;   // the question's answer (after the close, if closed)
};

} // namespace

// A Save As with an existing file's name: the overwrite question is asked
// in the path, over the dialog, and belongs to the dialog's window. Closed
// from outside while it shows, the question and the dialog end and no name
// is given, whatever answer comes after; the file is as it was. Without the
// close, Yes gives the name and No keeps the dialog open.
TEST(ModalPath, TheOverwriteQuestionOfASaveAsEndsWithItsWindow)
{
    const OverwriteCase cases[] = {
        {"existing, closed, then Yes", Over::Existing, true, IDYES},
        {"read-only, closed, then Yes", Over::ReadOnly, true, IDYES},
        {"vanished while asked, closed, then Yes", Over::Vanished, true, IDYES},
        {"existing, closed, then No", Over::Existing, true, IDNO},
        {"existing, Yes", Over::Existing, false, IDYES},
        {"vanished while asked, Yes", Over::Vanished, false, IDYES},
        {"existing, No", Over::Existing, false, IDNO},
    };
    const QString folder = halvtest::tempRoot() + QStringLiteral("/overwrite");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const OverwriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QStringLiteral("/IBMTS.csv");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old\n");
        }
        if (c.over == Over::ReadOnly) {
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
        }

        DialogScript script;
        script.showRealFileDialog();
        AskingWindow window;
        window.show();
        bool closed = false;
        bool asked = false;
        QPointer<QFileDialog> saveAs;
        script.answerMessageBox([&](const DialogRecord& box) {
            asked = true;
            EXPECT_EQ(box.text, QStringLiteral("IBMTS.csv already exists.\nDo you want to replace it?"));
            EXPECT_EQ(box.parent, saveAs.data());
            EXPECT_EQ(box.flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
            if (c.over == Over::Vanished)
                QFile::remove(path);
            if (c.closed) {
                EXPECT_TRUE(Dialogs::closeAfterQuestions(&window, [&] { closed = true; }));
                EXPECT_FALSE(saveAs && saveAs->isVisible()) << "the close did not end the Save As";
            }
            return c.answer;
        });
        ModalWatcher watcher([&](QWidget* dialog) {
            saveAs = qobject_cast<QFileDialog*>(dialog);
            ASSERT_TRUE(saveAs);
            // The name typed, as a user does.
            auto* name = saveAs->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            name->setText(path);
            static_cast<QDialog*>(saveAs.data())->accept(); // as its Save button does
            // Still open after a No: the user may choose another name.
            if (saveAs && saveAs->isVisible()) {
                EXPECT_TRUE(!c.closed && c.answer == IDNO) << "the Save As stayed open";
                saveAs->reject();
            }
        });
        std::optional<QString> chosen;
        window.question = [&] {
            FileDialogOptions options;
            options.title = QStringLiteral("Save As");
            options.defaultExt = QStringLiteral("csv");
            options.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
            chosen = Dialogs::getSaveFileName(&window, options);
            return chosen ? IDOK : IDCANCEL;
        };
        sendMessage(window.hwnd(), kAsk, 0, 0);
        EXPECT_TRUE(watcher.fired());
        EXPECT_TRUE(asked);
        const bool given = !c.closed && c.answer == IDYES;
        EXPECT_EQ(chosen.has_value(), given);
        if (given) {
            EXPECT_EQ(QFileInfo(*chosen).absoluteFilePath(), QFileInfo(path).absoluteFilePath());
        }
        if (c.closed) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, halvtest::kWaitLimitMs));
        }
        if (c.over != Over::Vanished) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("old\n"));
        }
        EXPECT_FALSE(QApplication::activeModalWidget());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
}

namespace {

std::vector<QString> g_dialogLog;

void recordDialogLog(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QByteArray(context.category) == "halv.platform.dialogs")
        g_dialogLog.push_back(text);
}

// What the modal path logs while it lives, with no rule switched on: what
// reaches it reaches a user's log.
struct DialogLog {
    QtMessageHandler previous = qInstallMessageHandler(recordDialogLog);
    DialogLog() { g_dialogLog.clear(); }
    ~DialogLog() { qInstallMessageHandler(previous); }
    int count(const QString& part) const
    {
        return int(std::count_if(g_dialogLog.begin(), g_dialogLog.end(),
                                 [&](const QString& line) { return line.contains(part); }));
    }
};

// An end begun for the scope's life: the process's end state is reset after.
struct EndBegun {
    explicit EndBegun(ProcessEnd::Kind kind) { ProcessEnd::Begin(kind); }
    ~EndBegun() { ProcessEnd::ResetForTest(); }
};

} // namespace

// Once an unattended end has begun nobody is there: no question opens, not
// even a scripted one, and each says at once that it was ended, logged with
// what it would have asked. A notice still answers OK, logged.
TEST(ModalPath, NoQuestionOpensOnceAnUnattendedEndHasBegun)
{
    DialogScript script;
    script.answerMessageBox(IDNO).answerFile(QStringLiteral("/tmp/kept.prt"));
    const DialogLog log;
    const EndBegun end(ProcessEnd::Kind::Unattended);
    ModalWatcher watcher([](QWidget* dialog) { ADD_FAILURE() << "opened: " << dialog->metaObject()->className(); });

    EXPECT_EQ(messageBox(nullptr, QStringLiteral("Save changes to Blue Chips?"), QStringLiteral("Watch List"),
                         MB_YESNOCANCEL),
              IDENDED);
    EXPECT_EQ(log.count(QStringLiteral("\"Watch List\" Save changes to Blue Chips?")), 1);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Properties"));
    EXPECT_EQ(Dialogs::execModal(dialog), Dialogs::kEnded);
    EXPECT_EQ(Dialogs::doModal(dialog), IDENDED);
    EXPECT_EQ(log.count(QStringLiteral("\"Properties\"")), 2);
    FileDialogOptions options;
    options.title = QStringLiteral("Save Ledgera");
    EXPECT_FALSE(Dialogs::getSaveFileName(nullptr, options).has_value());
    EXPECT_TRUE(Dialogs::lastEnded());
    EXPECT_EQ(log.count(QStringLiteral("\"Save Ledgera\"")), 1);
    QString path;
    EXPECT_EQ(Dialogs::openFileWithButtons(nullptr, options, path), IDENDED);
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    EXPECT_EQ(Dialogs::execMenu(menu, QPoint(10, 10)), nullptr);
    EXPECT_TRUE(Dialogs::lastEnded());
    EXPECT_FALSE(Dialogs::browseForFolder(nullptr, QStringLiteral("Folder")).has_value());
    EXPECT_TRUE(Dialogs::lastEnded());

    EXPECT_EQ(afxMessageBox(QStringLiteral("Socket Error"), MB_OK | MB_ICONSTOP), IDOK);
    EXPECT_EQ(log.count(QStringLiteral("Socket Error")), 1);

    EXPECT_TRUE(script.shown().empty()) << "a question was shown";
    EXPECT_EQ(script.pending(), 2) << "a question took a scripted answer";
    EXPECT_FALSE(watcher.fired());
}

// The user's own end: the close's questions still ask, and a notice (OK
// alone: no choice) is logged rather than shown.
TEST(ModalPath, ANoticeDuringAnEndIsLoggedAndAQuestionStillAsks)
{
    DialogScript script;
    script.answerMessageBox(IDNO);
    const DialogLog log;
    const EndBegun end(ProcessEnd::Kind::User);
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("Alpha was kept in Alpha (recovered).prt"), QStringLiteral("Ledgera"),
                         MB_OK | MB_ICONEXCLAMATION),
              IDOK);
    EXPECT_EQ(log.count(QStringLiteral("\"Ledgera\" Alpha was kept in Alpha (recovered).prt")), 1);
    EXPECT_EQ(script.count(DialogKind::MessageBox), 0);
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("Save changes?"), QStringLiteral("Ledgera"), MB_YESNO), IDNO);
    EXPECT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_FALSE(Dialogs::lastEnded());
}

// An unattended end that comes while questions of two windows are open, one
// inside the other: one call ends them all, innermost first, each as
// ended, and the windows' code goes on.
TEST(ModalPath, EndAllQuestionsEndsEveryOpenQuestionUnanswered)
{
    DialogScript script;
    AskingWindow outer, inner;
    outer.show();
    inner.show();
    int innerAnswer = 0;
    script.answerMessageBox([&](const DialogRecord&) {
        ProcessEnd::Begin(ProcessEnd::Kind::Unattended);
        Dialogs::endAllQuestions();
        // A question asked after the end began is not asked.
        EXPECT_EQ(messageBox(&inner, QStringLiteral("Retry?"), QString(), MB_RETRYCANCEL), IDENDED);
        return IDYES;
    });
    inner.question = [&] {
        innerAnswer = messageBox(nullptr, QStringLiteral("Save changes?"), QString(), MB_YESNO);
        return innerAnswer;
    };
    outer.question = [&] {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] { sendMessage(inner.hwnd(), kAsk, 0, 0); });
        return Dialogs::execModal(dialog);
    };
    QCoreApplication::postEvent(&outer, new QEvent(QEvent::User));
    const bool returned = QTest::qWaitFor([&] { return outer.returned; }, halvtest::kWaitLimitMs);
    ProcessEnd::ResetForTest();
    ASSERT_TRUE(returned);
    EXPECT_TRUE(inner.returned);
    EXPECT_EQ(innerAnswer, IDENDED);
    EXPECT_EQ(outer.answer, Dialogs::kEnded);
    EXPECT_FALSE(QApplication::activeModalWidget());
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_TRUE(script.last()->ended);
    EXPECT_EQ(script.last()->result, IDENDED);
}
