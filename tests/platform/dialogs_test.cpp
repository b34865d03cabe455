/*
 * Checks message boxes and the file, folder, colour, font and print dialogs without a user. A
 * DialogScript living on the stack queues answers by kind; each dialog call takes the next answer
 * of its kind, or falls back to the default button or to cancel, and leaves a DialogRecord to
 * inspect. Without a script the records are read from the history, which is shared by the process
 * and so is cleared before it is counted. Scripts nest, with the innermost one answering. The last
 * tests run a real QDialog and let a ModalWatcher act from inside its modal loop.
 */
#include "platform/dialogs.h"
#include "platform/modalwatcher.h"
#include "support/notregularfiles.h"
#include "support/smalldisk.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPrinter>
#include <QThread>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace halv;

TEST(Dialogs, OffscreenShowsNoRealDialogs)
{
    // The unscripted calls below rely on this: a real dialog would wait for a user whom a test run
    // does not have.
    EXPECT_FALSE(Dialogs::canShowRealDialogs());
}

TEST(Dialogs, ScriptedMessageBoxAnswersAndIsRecorded)
{
    DialogScript script;
    // Answers are used up in the order they were queued: No for the first box, Yes for the second.
    script.answerMessageBox(IDNO).answerMessageBox(IDYES);
    QWidget parent;

    EXPECT_EQ(messageBox(&parent, QStringLiteral("Save changes?"), QStringLiteral("Watch List"),
                         MB_YESNO | MB_ICONQUESTION),
              IDNO);
    EXPECT_EQ(afxMessageBox(QStringLiteral("Again?"), MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(script.pending(), 0);

    // An ASSERT, because the lines below index the list and must not run if it is shorter.
    ASSERT_EQ(script.shown().size(), 2u);
    const DialogRecord& first = script.shown()[0];
    EXPECT_EQ(first.kind, DialogKind::MessageBox);
    EXPECT_EQ(first.parent, &parent);
    EXPECT_EQ(first.text, QStringLiteral("Save changes?"));
    EXPECT_EQ(first.caption, QStringLiteral("Watch List"));
    EXPECT_EQ(first.flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(first.result, IDNO);
    EXPECT_TRUE(first.scripted);

    const DialogRecord& second = script.shown()[1];
    // afxMessageBox takes no caption, so the record shows the application's display name in its
    // place.
    EXPECT_EQ(second.caption, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(second.flags, MB_YESNOCANCEL);
}

TEST(Dialogs, HandlerSeesTheBoxBeforeAnswering)
{
    DialogScript script;
    QString seen;
    // An answer may also be a function. It gets the record before there is a result, and what it
    // returns becomes the result.
    script.answerMessageBox([&](const DialogRecord& rec) {
        seen = rec.text;
        // The flags hold buttons and icon together; the mask leaves only the icon bits, so the
        // comparison is not upset by MB_RETRYCANCEL.
        return (rec.flags & MB_ICONMASK) == MB_ICONWARNING ? IDRETRY : IDCANCEL;
    });
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("Disk full"), QStringLiteral("Error"),
                         MB_RETRYCANCEL | MB_ICONWARNING),
              IDRETRY);
    EXPECT_EQ(seen, QStringLiteral("Disk full"));
}

// What a box answers when nobody answers it: its default button.
TEST(Dialogs, UnansweredMessageBoxTakesItsDefaultButton)
{
    struct Case {
        unsigned flags;
        int expected;
    };
    // The default button counts along the box's own buttons. Yes, No, Cancel with MB_DEFBUTTON3
    // gives Cancel, while a lone OK has no third button and falls back to the first.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_OK | MB_DEFBUTTON3, IDOK}, // no third button: the first
    };
    // A script with nothing queued still records the boxes but leaves the answer to the default.
    DialogScript script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(messageBox(nullptr, QStringLiteral("x"), QStringLiteral("y"), c.flags), c.expected);
        ASSERT_NE(script.last(), nullptr);
        // This flag tells a default answer from a queued one that happens to be the same.
        EXPECT_FALSE(script.last()->scripted);
        EXPECT_EQ(script.last()->result, c.expected);
    }
}

TEST(Dialogs, WithoutScriptDefaultsAndRecordsInHistory)
{
    // Boxes of earlier tests may be in the history, and the count of three below needs it empty.
    Dialogs::clearHistory();
    EXPECT_EQ(afxMessageBox(QStringLiteral("Can only run one instance"), MB_YESNO | MB_DEFBUTTON2), IDNO);
    // File and colour dialogs have no default choice, so unanswered they count as cancelled and
    // return an empty optional.
    EXPECT_FALSE(Dialogs::getOpenFileName(nullptr, {}).has_value());
    EXPECT_FALSE(Dialogs::chooseColor(nullptr, Qt::red).has_value());
    const auto history = Dialogs::history();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].text, QStringLiteral("Can only run one instance"));
    EXPECT_EQ(history[1].kind, DialogKind::OpenFile);
    EXPECT_EQ(history[1].result, IDCANCEL);
    EXPECT_EQ(history[2].initialColor, QColor(Qt::red));
}

TEST(Dialogs, QueuesArePerKind)
{
    DialogScript script;
    // The file answer is queued first but the message box is asked first, so a single common queue
    // would hand out the wrong answer.
    script.answerFile(QStringLiteral("/tmp/a.wat")).answerMessageBox(IDCANCEL);
    // The message box does not eat the file answer, nor the other way round.
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("?"), QString(), MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(Dialogs::getOpenFileName(nullptr, {}).value_or(QString()), QStringLiteral("/tmp/a.wat"));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.count(DialogKind::OpenFile), 1);
}

TEST(Dialogs, FileDialogsRecordOptionsAndApplyDefaultExtension)
{
    DialogScript script;
    // Open and save dialogs draw on the same file answers: the first three go to the saves below
    // and the last to the open dialog.
    script.answerFile(QStringLiteral("/data/lists/Tech"))
        .answerFile(QStringLiteral("/data/lists/Tech.txt"))
        .cancelFile()
        .answerFile(QStringLiteral("/data/in/sound"));

    FileDialogOptions save;
    save.title = QStringLiteral("Save");
    save.filter = QStringLiteral("Watch List Files (*.wat)|*.wat||");
    save.defaultExt = QStringLiteral("wat");
    save.initialDir = QStringLiteral("/data/lists");
    save.fileName = QStringLiteral("Tech");
    save.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;

    // The default extension is added only where the chosen name has none: Tech becomes Tech.wat,
    // while Tech.txt on the next call stays as it is.
    EXPECT_EQ(Dialogs::getSaveFileName(nullptr, save).value_or(QString()),
              QStringLiteral("/data/lists/Tech.wat"));
    EXPECT_EQ(Dialogs::getSaveFileName(nullptr, save).value_or(QString()),
              QStringLiteral("/data/lists/Tech.txt"));
    EXPECT_FALSE(Dialogs::getSaveFileName(nullptr, save).has_value());
    // An open dialog takes the chosen name as it is.
    FileDialogOptions open;
    open.defaultExt = QStringLiteral("wav");
    EXPECT_EQ(Dialogs::getOpenFileName(nullptr, open).value_or(QString()), QStringLiteral("/data/in/sound"));

    const auto saves = script.shown(DialogKind::SaveFile);
    // The cancelled save is counted too; the open dialog is left out because records are picked by
    // kind.
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_EQ(saves[0].caption, QStringLiteral("Save"));
    EXPECT_EQ(saves[0].filter, save.filter);
    EXPECT_EQ(saves[0].defaultExt, QStringLiteral("wat"));
    EXPECT_EQ(saves[0].initialDir, QStringLiteral("/data/lists"));
    EXPECT_EQ(saves[0].fileName, QStringLiteral("Tech"));
    EXPECT_EQ(saves[0].flags, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    EXPECT_EQ(saves[0].result, IDOK);
    EXPECT_EQ(saves[2].result, IDCANCEL);
    EXPECT_TRUE(saves[2].path.isEmpty());
}

TEST(Dialogs, ANameCheckCompletesOrRefusesScriptedAnswers)
{
    FileDialogOptions save;
    save.defaultExt = QStringLiteral("txt");
    save.fileName = QStringLiteral("first.txt");
    QStringList seen;
    // The check gets the path by reference, so it can complete the name as well as refuse it by
    // returning false. It also refers to the list above, which must outlive the options.
    save.acceptName = [&seen](QString& path) {
        seen << path;
        if (path.endsWith(QLatin1String(".bad")))
            return false;
        path += QStringLiteral(".checked");
        return true;
    };
    {
        DialogScript script;
        script.answerFile(QStringLiteral("/d/a.bad")).answerFile(QStringLiteral("/d/b"));
        // The first name is refused and the dialog takes the next answer. That one grows in two
        // steps: /d/b gets the default extension, /d/b.txt, and then the check adds its own
        // ending.
        EXPECT_EQ(Dialogs::getSaveFileName(nullptr, save).value_or(QString()), QStringLiteral("/d/b.txt.checked"));
        // The check sees names after the default extension is applied; a.bad already had one and
        // so arrives unchanged.
        EXPECT_EQ(seen, (QStringList{"/d/a.bad", "/d/b.txt"}));
        EXPECT_EQ(script.count(DialogKind::SaveFile), 1); // one dialog, kept open
    }
    {
        // A refused name and nothing more to answer: the dialog is cancelled.
        DialogScript script;
        script.answerFile(QStringLiteral("/d/c.bad"));
        EXPECT_FALSE(Dialogs::getSaveFileName(nullptr, save).has_value());
        ASSERT_NE(script.last(), nullptr);
        EXPECT_EQ(script.last()->result, IDCANCEL);
    }
}

TEST(Dialogs, FolderColourAndFontAnswers)
{
    DialogScript script;
    QFont font(QStringLiteral("Courier"), 12);
    font.setBold(true);
    // Each kind gets one choice followed by one cancel, so the second call of each pair below must
    // return nothing.
    script.answerFolder(QStringLiteral("/backup")).cancelFolder();
    script.answerColor(QColor(10, 20, 30)).cancelColor();
    script.answerFont(font).cancelFont();

    EXPECT_EQ(Dialogs::browseForFolder(nullptr, QStringLiteral("Browse for a path for My Watch Lists"))
                  .value_or(QString()),
              QStringLiteral("/backup"));
    EXPECT_FALSE(Dialogs::browseForFolder(nullptr, QString()).has_value());
    EXPECT_EQ(Dialogs::chooseColor(nullptr, Qt::black, CC_ANYCOLOR | CC_PREVENTFULLOPEN),
              std::optional<QColor>(QColor(10, 20, 30)));
    EXPECT_FALSE(Dialogs::chooseColor(nullptr, Qt::black).has_value());
    const auto chosen = Dialogs::chooseFont(nullptr, QFont(), CF_SCREENFONTS | CF_NOSCRIPTSEL);
    ASSERT_TRUE(chosen.has_value());
    // QFont reports the family it was asked for, so this holds even where no such font is
    // installed.
    EXPECT_EQ(chosen->family(), QStringLiteral("Courier"));
    EXPECT_TRUE(chosen->bold());
    EXPECT_FALSE(Dialogs::chooseFont(nullptr, QFont()).has_value());

    // The index counts within one kind, whatever other dialogs ran in between.
    EXPECT_EQ(script.shown(DialogKind::Folder)[0].caption,
              QStringLiteral("Browse for a path for My Watch Lists"));
    EXPECT_EQ(script.shown(DialogKind::Color)[0].flags, CC_ANYCOLOR | CC_PREVENTFULLOPEN);
    EXPECT_EQ(script.shown(DialogKind::Color)[0].initialColor, QColor(Qt::black));
    EXPECT_EQ(script.shown(DialogKind::Font)[0].flags, CF_SCREENFONTS | CF_NOSCRIPTSEL);
    EXPECT_EQ(script.shown(DialogKind::Font)[1].result, IDCANCEL);
}

TEST(Dialogs, PrintDialogPrintsToAPdfFileOrCancels)
{
    Dialogs::clearHistory();
    QPrinter unscripted;
    PrintDialogOptions plain;
    plain.flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE;
    // With no script to answer it, a print dialog counts as cancelled, yet it is still recorded.
    EXPECT_EQ(Dialogs::print(nullptr, unscripted, plain), IDCANCEL);
    ASSERT_EQ(Dialogs::history().size(), 1u);
    EXPECT_EQ(Dialogs::history()[0].kind, DialogKind::Print);

    DialogScript script;
    // The optional number picks one of the dialog's choices. The 7 lies outside the two offered
    // further down, where only 0 and 1 exist.
    script.answerPrint(QStringLiteral("/tmp/depth.pdf")).answerPrint(QStringLiteral("/tmp/b.pdf"), 7).cancelPrint();
    QPrinter printer;
    EXPECT_EQ(Dialogs::print(nullptr, printer, plain), IDOK);
    // Answering with a path turns the printer to PDF output and sets that path as its file.
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/depth.pdf"));
    // A choice the dialog does not offer leaves its own.
    PrintDialogOptions group;
    group.choiceGroup = QStringLiteral("Scaling");
    group.choices = {QStringLiteral("a"), QStringLiteral("b")};
    group.choice = 1;
    EXPECT_EQ(Dialogs::print(nullptr, printer, group), IDOK);
    // The options are passed in to be changed, but the 7 fits no choice, so the 1 set beforehand
    // stays.
    EXPECT_EQ(group.choice, 1);
    EXPECT_EQ(Dialogs::print(nullptr, printer, group), IDCANCEL);
    const auto shown = script.shown(DialogKind::Print);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].flags, PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE);
    EXPECT_EQ(shown[1].path, QStringLiteral("/tmp/b.pdf"));
    // The record holds the choice that took effect, not the number the script gave.
    EXPECT_EQ(shown[1].choice, 1);
    EXPECT_EQ(shown[2].result, IDCANCEL);
    EXPECT_EQ(script.pending(), 0);
}

// What every save refuses, a pipe, a device, a folder, a socket or a
// read-only file named as the PDF, is refused before anything is drawn,
// saying what it is, and the dialog asks again.
TEST(Dialogs, PrintToFileRefusesWhatIsNoFileOrReadOnlyAndAsksAgain)
{
    const QString folder = halvtest::tempRoot() + QStringLiteral("/print-targets");
    const QString good = folder + QStringLiteral("/report.pdf");
    PrintDialogOptions plain;
    // Each target carries a label for the trace, its path, and words that the refusal must
    // contain.
    std::vector<std::tuple<QString, QString, QString>> targets;
    for (const auto& [kind, path] : halvtest::NotRegularFiles(folder, QStringLiteral(".pdf")))
        targets.emplace_back(kind, path, QStringLiteral("not a file"));
    // Read-only for every user, the superuser too.
    const QString locked = folder + QStringLiteral("/locked.pdf");
    // A read-only file left by an earlier run could make the write below fail. Removing it depends
    // on the rights of the folder, not on those of the file.
    QFile::remove(locked);
    ASSERT_TRUE(halvtest::WriteWholeFile(locked, "%PDF-1.4 old\n%%EOF\n"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    targets.emplace_back(QStringLiteral("read-only file"), locked, QStringLiteral("is read-only"));
    for (const auto& [kind, path, word] : targets) {
        SCOPED_TRACE(kind.toStdString());
        // Noted before any dialog runs, to show at the end that the refused target was left as it
        // was.
        const QString before = halvtest::NodeAt(path);
        DialogScript script;
        // The first print call uses up two answers, the refused path and then the good one; the
        // third is kept for the second call.
        script.answerPrint(path).answerPrint(good).answerPrint(path);
        QPrinter printer;
        EXPECT_EQ(Dialogs::print(nullptr, printer, plain), IDOK);
        EXPECT_EQ(printer.outputFileName(), good);
        // The script's last answer is refused too, and nothing is left to ask.
        QPrinter refused;
        EXPECT_EQ(Dialogs::print(nullptr, refused, plain), IDCANCEL);
        // A refused path must not stay behind in the printer.
        EXPECT_TRUE(refused.outputFileName().isEmpty());
        const auto boxes = script.shown(DialogKind::MessageBox);
        // One box for each refusal, one from either print call. No answer is queued for them, so
        // they close with their default button.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(boxes[0].text.contains(path)) << qUtf8Printable(boxes[0].text);
        EXPECT_TRUE(boxes[0].text.contains(word)) << qUtf8Printable(boxes[0].text);
        EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(script.shown(DialogKind::Print).back().result, IDCANCEL);
        EXPECT_EQ(halvtest::NodeAt(path), before);
    }
}

TEST(Dialogs, ScriptsNest)
{
    DialogScript outer;
    // Queued before the inner script exists, and it must still be there once that script is gone.
    outer.answerMessageBox(IDNO);
    {
        DialogScript inner;
        EXPECT_EQ(DialogScript::current(), &inner);
        inner.answerMessageBox(IDYES);
        EXPECT_EQ(messageBox(nullptr, QStringLiteral("inner"), QString(), MB_YESNO), IDYES);
        EXPECT_EQ(inner.shown().size(), 1u);
    }
    EXPECT_EQ(DialogScript::current(), &outer);
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("outer"), QString(), MB_YESNO), IDNO);
    // The inner box went only to the inner script's records, so the outer script has just its own.
    ASSERT_EQ(outer.shown().size(), 1u);
    EXPECT_EQ(outer.shown()[0].text, QStringLiteral("outer"));
}

TEST(Dialogs, BoxFromAWorkerThreadIsAnsweredOnTheGuiThread)
{
    DialogScript script;
    script.answerMessageBox(IDRETRY);
    int answer = 0;
    // The lambda writes to a local variable by reference, so the thread must have ended before
    // that variable is read or goes out of scope.
    QThread* worker = QThread::create([&] {
        answer = messageBox(nullptr, QStringLiteral("Socket Send Error - 10054"),
                            QStringLiteral("Asynchronous Socket Error"), MB_RETRYCANCEL);
    });
    worker->start();
    // The wait has to keep the event loop running, because the box is answered on this thread. A
    // plain wait() here would block both threads, each waiting for the other.
    EXPECT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, halvtest::kWaitLimitMs));
    worker->wait();
    delete worker;
    EXPECT_EQ(answer, IDRETRY);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].caption, QStringLiteral("Asynchronous Socket Error"));
}

// Turns the bar-separated pairs of name and pattern into Qt's form.
TEST(Dialogs, FilterConversion)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A pattern is added in brackets only if the name does not show one yet, with spaces in place
    // of semicolons: Text files with *.txt;*.log becomes Text files (*.txt *.log).
    const Case cases[] = {
        {"Watch List Files (*.wat)|*.wat||", "Watch List Files (*.wat)"},
        {"Wave File (*.wav) | *.wav", "Wave File (*.wav)"},
        {"Comma Delimited files (*.csv)|*.csv|Text files (*.txt)|*.txt||",
         "Comma Delimited files (*.csv);;Text files (*.txt)"},
        {"Text files|*.txt;*.log||", "Text files (*.txt *.log)"},
        {"Images (*.png *.bmp)", "Images (*.png *.bmp)"}, // already Qt's form
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Dialogs::qtFilter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

TEST(ModalWatcher, RunsInsideTheModalLoop)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("probe"));
    QString seen;
    // The watcher must exist before execModal, which does not return until the dialog is closed;
    // the action runs from inside that loop.
    ModalWatcher watcher([&](QWidget* modal) {
        seen = modal->objectName();
        // The only modal widget here is the QDialog above, so the cast holds. The 42 given to
        // done() comes back as the result of execModal.
        static_cast<QDialog*>(modal)->done(42);
    });
    EXPECT_EQ(Dialogs::execModal(dialog), 42);
    EXPECT_TRUE(watcher.fired());
    EXPECT_EQ(seen, QStringLiteral("probe"));
}

TEST(ModalWatcher, RejectsADialogLeftOpenPastTheLimit)
{
    QDialog dialog;
    bool ran = false;
    // The second argument is the time limit, kept short because the test has to wait for it to
    // pass.
    ModalWatcher watcher([&](QWidget*) { ran = true; }, 300);
    // The action does not close the dialog; the time limit does.
    EXPECT_EQ(Dialogs::execModal(dialog), QDialog::Rejected);
    EXPECT_TRUE(ran);
    // Tells a dialog rejected by the limit from one closed by the action, since the result alone
    // would not show it.
    EXPECT_TRUE(watcher.timedOut());
}
