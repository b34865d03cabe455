/*
 * Asks the user everything the suite asks through message boxes, menus and file, folder, colour,
 * font and print dialogs, and can end those questions when a window closes or the process ends. A
 * request moves to the GUI thread, is withheld if the process ends unattended, and otherwise takes
 * the road roadFor picks: scripted answer, real dialog or default. The outcome goes into a
 * DialogRecord, the history and lastQuestionEnded. Real dialogs and menus run through execModal
 * and execMenu, where runQuestion keeps the stack of open questions. The shared lists are statics
 * without a lock, so they belong to the GUI thread.
 */
#include "dialogs.h"

#include "platform/checkedfile.h"
#include "platform/platformlog.h"
#include "platform/processend.h"
#include "platform/runningcode.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QFontDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <map>

namespace halv {

namespace {

constexpr std::size_t kHistoryLimit = 1000;

std::vector<DialogRecord>& historyStore()
{
    static std::vector<DialogRecord> store;
    return store;
}

// Adds the record to the history, dropping the oldest one beyond the limit, and shows it to the
// running script if there is one.
void remember(const DialogRecord& rec)
{
    auto& store = historyStore();
    store.push_back(rec);
    if (store.size() > kHistoryLimit)
        store.erase(store.begin());
    if (DialogScript* script = DialogScript::current())
        script->record(rec);
}

// The questions running now, outermost first: the dialogs inside execModal,
// the menus inside execMenu and the scripted answers being given, each with
// the windows it is asked in: its owner's window and that window's owners,
// and the windows of the code asking it inside the question that was
// innermost when it was asked.
struct RunningQuestion {
    QPointer<QWidget> widget; // the dialog or menu; none for a scripted answer
    std::vector<QPointer<QWidget>> windows;
    std::function<void()> end; // closes it without an answer
    // Shared, because runQuestion reads it after the entry has been popped, and a copied list of
    // ends may still set it then.
    std::shared_ptr<bool> ended; // set when a close or an end ended it
};

// Ends the questions, as copied: a question's end may run code that asks or
// ends others.
using QuestionEnds = std::vector<std::pair<std::shared_ptr<bool>, std::function<void()>>>;

void endQuestions(const QuestionEnds& ends)
{
    for (const auto& [ended, end] : ends) {
        *ended = true;
        // The flag is set before this call, since the end makes the question's loop return with
        // what looks like a plain cancel; the flag is what tells the two apart.
        end();
    }
}

// Whether the last question returned was ended rather than answered.
bool& lastQuestionEnded()
{
    static bool ended = false;
    return ended;
}

// Once an unattended end has begun nobody is there to answer: the question
// is not asked, and the log says what it would have asked.
bool withheld(const char* what, const QString& caption, const QString& text = {})
{
    // Callers test this before roadFor, so a withheld question uses up none of the script's
    // answers. It leaves no history record either, just the log line and the ended flag.
    if (!ProcessEnd::Unattended())
        return false;
    qCWarning(lcDialogs, "not asked, as the process ends unattended: %s \"%s\" %s", what, qUtf8Printable(caption),
              qUtf8Printable(text));
    lastQuestionEnded() = true;
    return true;
}

std::vector<RunningQuestion>& runningQuestions()
{
    static std::vector<RunningQuestion> running;
    return running;
}

// Counts upwards and is never reduced when a question ends.
quint64& questionsAsked()
{
    static quint64 count = 0;
    return count;
}

// The windows whose close waits for their questions now.
std::vector<QPointer<QWidget>>& closesWaiting()
{
    static std::vector<QPointer<QWidget>> waiting;
    return waiting;
}

// The windows whose questions are being ended, until their code has returned.
std::vector<QPointer<QWidget>>& windowsEnding()
{
    static std::vector<QPointer<QWidget>> ending;
    return ending;
}

// Whether the owner's window, or one that owns it, is ending its questions:
// a dialog that would open again (a name refused, a file refused) does not.
bool endingQuestionsOver(QWidget* owner)
{
    // Read by the loops that would show a dialog again after a refusal. Without it, a window being
    // closed would get a new dialog in place of the one just ended, and its code would never
    // return.
    const auto& ending = windowsEnding();
    for (QWidget* w : RunningCode::ownerWindows(owner))
        if (std::find(ending.begin(), ending.end(), w) != ending.end())
            return true;
    return false;
}

// The owner's windows come first, then those of the running code, each listed once. It has to be
// called before the question itself is registered with RunningCode, so that it sees the code that
// asks.
std::vector<QPointer<QWidget>> windowsAskedIn(QWidget* owner)
{
    std::vector<QPointer<QWidget>> windows;
    const auto add = [&](QWidget* w) {
        if (std::find(windows.begin(), windows.end(), w) == windows.end())
            windows.emplace_back(w);
    };
    for (QWidget* w : RunningCode::ownerWindows(owner))
        add(w);
    for (QWidget* w : RunningCode::windows())
        add(w);
    return windows;
}

bool askedIn(const RunningQuestion& question, const QWidget* window)
{
    return std::find(question.windows.begin(), question.windows.end(), window) != question.windows.end();
}

// Whether a question the window is not asked in runs inside the window's
// innermost one: the window's code cannot return before it has ended.
bool heldByAnotherWindow(const QWidget* window)
{
    // Searches from the innermost question outwards and stops at the first one asked in this
    // window. With A's question below and B's unrelated one on top, A finds its own second and
    // gets true, while B finds its own at the top and gets false. A window with no question gets
    // false.
    const auto& running = runningQuestions();
    for (auto it = running.rbegin(); it != running.rend(); ++it)
        if (askedIn(*it, window))
            return it != running.rbegin();
    return false;
}

// Runs one question in the modal path: registered while it runs, released
// after, nested ones in the order they were entered.
template <class F>
auto runQuestion(QWidget* widget, QWidget* owner, std::function<void()> end, F run, bool menu = false,
                 bool* ended = nullptr) -> decltype(run())
{
    // The list works as a stack: run() may push and pop nested questions, but they have gone by
    // the time it returns, so pop_back removes this question's own entry.
    auto& running = runningQuestions();
    std::vector<QPointer<QWidget>> windows = windowsAskedIn(owner);
    auto endedFlag = std::make_shared<bool>(false);
    running.push_back({widget, windows, std::move(end), endedFlag});
    ++questionsAsked();
    const RunningCode::Question loop(windows, menu);
    auto result = run();
    running.pop_back();
    // Read through the shared flag, as the entry that also held it has just been removed.
    if (ended)
        *ended = *endedFlag;
    return result;
}

// Widgets live on the GUI thread; a dialog asked for from another thread is
// shown there while the caller waits, as a modal box would make it wait.
template <class F>
auto onGuiThread(F f) -> decltype(f())
{
    // Already on the GUI thread, or without an application, f runs directly; a blocking queued
    // call to one's own thread would wait for itself for good.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return f();
    decltype(f()) result{};
    // The caller stands still until f has run, so capturing its local variables by reference
    // holds. The result is created first and assigned later, so its type needs a default
    // constructor.
    QMetaObject::invokeMethod(app, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

// What to do with a dialog: the script's answer, a real dialog, or the default.
enum class Road { Scripted, Real, Default };

// Taking an answer uses it up. While a script is current no real dialog opens unless the answer
// asks for one: a script with nothing left for this kind leads to the default, even on a machine
// with a display.
Road roadFor(DialogKind kind, std::optional<DialogScript::Answer>& answer)
{
    if (DialogScript* script = DialogScript::current()) {
        answer = script->take(kind);
        if (answer && answer->real)
            return Road::Real;
        return answer ? Road::Scripted : Road::Default;
    }
    return Dialogs::canShowRealDialogs() ? Road::Real : Road::Default;
}

// A dot anywhere in the file name counts as an extension: with "txt", "report" becomes
// "report.txt" but "v1.2" stays as it is. Dots in the folder part do not matter.
QString withDefaultExt(const QString& path, const QString& ext)
{
    if (path.isEmpty() || ext.isEmpty() || QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + ext;
}

QMessageBox::Icon iconFor(unsigned flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A box its user closed without a button: its Cancel, or OK for a lone OK.
int closedAnswer(unsigned flags)
{
    // Used when no known button was clicked. The lone button of a one-button box is its answer; a
    // box with more gives IDCANCEL even if it shows no Cancel.
    const std::vector<int> buttons = Dialogs::buttonsFor(flags);
    return buttons.size() == 1 ? buttons.front() : IDCANCEL;
}

int showRealMessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned flags)
{
    QMessageBox box(iconFor(flags), caption, text, QMessageBox::NoButton, parent);
    // Leads from the clicked button back to its id. Try Again and Continue have no standard button
    // in Qt, so the lookup goes by the button object.
    std::map<QAbstractButton*, int> ids;
    const std::vector<int> buttons = Dialogs::buttonsFor(flags);
    for (int id : buttons) {
        QAbstractButton* b = nullptr;
        switch (id) {
        case IDOK: b = box.addButton(QMessageBox::Ok); break;
        case IDCANCEL: b = box.addButton(QMessageBox::Cancel); break;
        case IDABORT: b = box.addButton(QMessageBox::Abort); break;
        case IDRETRY: b = box.addButton(QMessageBox::Retry); break;
        case IDIGNORE: b = box.addButton(QMessageBox::Ignore); break;
        case IDYES: b = box.addButton(QMessageBox::Yes); break;
        case IDNO: b = box.addButton(QMessageBox::No); break;
        case IDTRYAGAIN: b = box.addButton(QObject::tr("&Try Again"), QMessageBox::AcceptRole); break;
        case IDCONTINUE: b = box.addButton(QObject::tr("&Continue"), QMessageBox::AcceptRole); break;
        }
        if (b)
            ids[b] = id;
    }
    const int def = Dialogs::defaultAnswer(flags);
    for (auto& [button, id] : ids) {
        if (id == def)
            box.setDefaultButton(qobject_cast<QPushButton*>(button));
        // Escape and the title bar's close act as this button, which makes closing a box the same
        // as its Cancel, or as OK where there is nothing else. For a box with neither, such as Yes
        // and No, the choice is left to Qt.
        if (id == IDCANCEL || (buttons.size() == 1 && id == IDOK))
            box.setEscapeButton(button);
    }
    // Tested before the clicked button, so that an ended box reports IDENDED and not some answer.
    if (Dialogs::ended(Dialogs::execModal(box)))
        return IDENDED;
    auto it = ids.find(box.clickedButton());
    if (it != ids.end())
        return it->second;
    return closedAnswer(flags);
}

// Qt's own file dialog (no desktop one) opens small, its name, size, type
// and date columns cut, headers too: it opens larger, and once the folder
// is read each column fits its header and its entries.
void fitFileDialog(QFileDialog& dialog)
{
    const QSize hint = dialog.sizeHint();
    // The sizes are lower bounds: a dialog whose hint is 900 by 400 opens at 900 by 480.
    dialog.resize(std::max(hint.width(), 820), std::max(hint.height(), 480));
    // Its widgets are there once it shows (none when the desktop's own is used).
    QTimer::singleShot(0, &dialog, [&dialog] {
        auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = dialog.findChild<QFileSystemModel*>();
        if (!tree || !model)
            return;
        const auto fit = [tree] {
            for (int column = 0; column < tree->header()->count(); ++column)
                tree->resizeColumnToContents(column);
        };
        // Fits again whenever a folder has been read, so the columns follow as the user moves
        // about. With the tree as context, the connection goes away with it.
        QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, fit);
        // Covers a folder that was read before the connection was made.
        fit();
    });
}

// Qt's own file dialog asks its overwrite question outside the path: a
// close neither ends it nor drops its answer, and a Yes after the close
// accepts the cancelled dialog. The question is asked here, through the
// path and over the dialog, and only a Yes given while the dialog is still
// open accepts it.
class SaveAsDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // Set by fileDialog from OFN_OVERWRITEPROMPT, for saving only.
    bool m_confirmOverwrite = false;

protected:
    void accept() override
    {
        // Runs each time the user confirms. Returning early leaves the dialog open on the same
        // choice; only the base call at the end closes it as accepted. A folder or a new name
        // passes without the question.
        const QStringList files = selectedFiles();
        if (m_confirmOverwrite && acceptMode() == AcceptSave && !files.isEmpty()) {
            const QFileInfo info(files.constFirst());
            if (info.exists() && !info.isDir()) {
                // No is the default button, so pressing Enter does not replace the file. The text
                // names the file without its folder.
                const int answer = Dialogs::messageBox(
                    this, QObject::tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
                    windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
                // An ended question gives IDENDED, which is not IDYES and so returns as well. The
                // visibility test catches a dialog that was rejected while the question stood over
                // it.
                if (answer != IDYES || !isVisible())
                    return;
            }
        }
        QFileDialog::accept();
    }
};

// The common body of the open and save calls. The optional outputs also change how it behaves:
// button allows the extra button and renamed cancel and receives which button ended the dialog,
// and several allows more than one file. Several paths travel in rec.path joined by line feeds and
// are split again at the end.
std::optional<QString> fileDialog(QWidget* parent, const FileDialogOptions& options, bool save,
                                  int* button = nullptr, QStringList* several = nullptr)
{
    DialogRecord rec;
    rec.kind = save ? DialogKind::SaveFile : DialogKind::OpenFile;
    rec.parent = parent;
    rec.caption = options.title;
    rec.flags = options.flags;
    rec.filter = options.filter;
    rec.defaultExt = options.defaultExt;
    rec.initialDir = options.initialDir;
    rec.fileName = options.fileName;
    if (withheld(save ? "Save As" : "Open", options.title, options.fileName)) {
        if (button)
            *button = IDENDED;
        return std::nullopt;
    }

    std::optional<DialogScript::Answer> answer;
    switch (roadFor(rec.kind, answer)) {
    case Road::Scripted:
        rec.scripted = true;
        // Noted before the path is read; the later code keeps this value rather than turning it
        // into Open or Cancel.
        if (button && answer->id == kFileExtraButton)
            *button = kFileExtraButton;
        if (!answer->cancel)
            rec.path = withDefaultExt(answer->path, save ? options.defaultExt : QString());
        // A refused name is followed by the script's next answer, as a user would type another
        // one. When the script has run out or its answer is a cancel, the path stays empty, which
        // ends the loop as a cancel.
        while (!rec.path.isEmpty() && options.acceptName && !options.acceptName(rec.path)) {
            rec.path.clear();
            DialogScript* script = DialogScript::current();
            answer = script ? script->take(rec.kind) : std::nullopt;
            if (answer && !answer->cancel)
                rec.path = withDefaultExt(answer->path, save ? options.defaultExt : QString());
        }
        break;
    case Road::Real: {
        QString title = options.title;
        if (title.isEmpty())
            title = save ? QObject::tr("Save As") : QObject::tr("Open");
        SaveAsDialog dlg(parent, title, options.initialDir, Dialogs::qtFilter(options.filter));
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Several files must exist, and so must a single one if OFN_FILEMUSTEXIST is set.
        // Otherwise AnyFile lets the user name a file that is not there, which saving needs.
        dlg.setFileMode(several ? QFileDialog::ExistingFiles
                        : !save && (options.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                       : QFileDialog::AnyFile);
        // Turns off Qt's own overwrite question, whose place SaveAsDialog::accept takes; with both
        // on, the user would be asked twice.
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        dlg.m_confirmOverwrite = save && (options.flags & OFN_OVERWRITEPROMPT);
        if (!options.defaultExt.isEmpty())
            dlg.setDefaultSuffix(options.defaultExt);
        if (!options.fileName.isEmpty())
            dlg.selectFile(options.fileName);
        if (button && (!options.cancelLabel.isEmpty() || !options.extraButton.isEmpty())) {
            // Our own dialog, so that its button box takes the two buttons.
            dlg.setOption(QFileDialog::DontUseNativeDialog);
            if (!options.cancelLabel.isEmpty())
                dlg.setLabelText(QFileDialog::Reject, options.cancelLabel);
            if (!options.extraButton.isEmpty()) {
                // Qt's own dialog has this box as a child widget, which is why the native one had
                // to be switched off first.
                if (auto* box = dlg.findChild<QDialogButtonBox*>()) {
                    QPushButton* extra = box->addButton(options.extraButton, QDialogButtonBox::ActionRole);
                    // The button is stored before the reject. The dialog then returns like a
                    // cancelled one, and the stored value is what later marks it as the extra
                    // button.
                    QObject::connect(extra, &QPushButton::clicked, &dlg, [&dlg, button] {
                        *button = kFileExtraButton;
                        dlg.reject();
                    });
                }
            }
        }
        fitFileDialog(dlg);
        int code = QDialog::Rejected;
        // Normally runs once. It goes round again only when acceptName refused the chosen file; a
        // cancel or an end leaves it with the path still empty.
        while ((code = Dialogs::execModal(dlg)) == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
            if (several) {
                // The acceptName check is not applied to a choice of several files.
                rec.path = dlg.selectedFiles().join(QLatin1Char('\n'));
                break;
            }
            QString chosen = dlg.selectedFiles().constFirst();
            if (!options.acceptName || options.acceptName(chosen)) {
                rec.path = chosen;
                break;
            }
            // The refusal may have shown a message box that ended because the window closes.
            // Opening again would then hold up that close.
            if (endingQuestionsOver(parent))
                break;
            dlg.selectFile(options.fileName); // refused: open again on the proposed name
        }
        // The second half covers leaving the loop through the break above, where the dialog itself
        // was accepted and its code says nothing of an end.
        rec.ended = Dialogs::ended(code) || (rec.path.isEmpty() && endingQuestionsOver(parent));
        break;
    }
    case Road::Default:
        break;
    }
    // The result is settled in three steps, the later ones overriding the earlier: OK or Cancel by
    // whether there is a path, then the button's own value, then IDENDED. For the extra button the
    // path is empty, so this line gives IDCANCEL and the next step replaces it with
    // kFileExtraButton.
    rec.result = rec.path.isEmpty() ? IDCANCEL : IDOK;
    if (button) {
        if (*button != kFileExtraButton)
            *button = rec.result == IDOK ? kFileOpen : kFileCancel;
        rec.result = *button;
    }
    if (rec.ended) {
        rec.result = IDENDED;
        if (button)
            *button = IDENDED;
    }
    remember(rec);
    // Written last because questions asked on the way, such as the overwrite question or one from
    // acceptName, set the same flag.
    lastQuestionEnded() = rec.ended;
    if (several)
        *several = rec.path.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (rec.path.isEmpty())
        return std::nullopt;
    return rec.path;
}

} // namespace

bool Dialogs::canShowRealDialogs()
{
    // Widgets need a QApplication; a plain core or GUI application is not enough. The two named
    // platforms run without a screen, so a dialog there would wait for an answer nobody can give.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The dialog belongs to the caller and still holds its selections after the return. The windows it
// is asked in follow from its parent widget, so a dialog without one is tied just to the windows
// whose code is running.
int Dialogs::execModal(QDialog& dialog)
{
    if (withheld("dialog", dialog.windowTitle(), QString::fromLatin1(dialog.metaObject()->className())))
        return kEnded;
    // Its loop is nested in the loops below it: a question open below could
    // return only after this one, so this one blocks every window.
    dialog.setWindowModality(Qt::ApplicationModal);
    // The end is copied into lists that can outlive the dialog, so it goes through a guarded
    // pointer and does nothing once the dialog is gone.
    QPointer<QDialog> guard(&dialog);
    bool ended = false;
    const int code = runQuestion(&dialog, dialog.parentWidget(), [guard] { if (guard) guard->reject(); },
                                 [&] { return dialog.exec(); }, false, &ended);
    // An ended dialog was closed by reject(), so exec() gives the same code as for the user's
    // Cancel. The flag from runQuestion decides which it was.
    lastQuestionEnded() = ended;
    return ended ? kEnded : code;
}

QAction* Dialogs::execMenu(QMenu& menu, const QPoint& at)
{
    if (withheld("menu", menu.title()))
        return nullptr;
    QPointer<QMenu> guard(&menu);
    bool ended = false;
    // The chosen action is held by a guarded pointer, so it reads as null if it is deleted before
    // the return. Null is also what a dismissed or ended menu gives; lastEnded() tells those two
    // apart.
    QPointer<QAction> chosen = runQuestion(&menu, menu.parentWidget(), [guard] { if (guard) guard->close(); },
                                           [&] { return QPointer<QAction>(menu.exec(at)); }, true, &ended);
    lastQuestionEnded() = ended;
    return ended ? nullptr : chosen.data();
}

bool Dialogs::lastEnded()
{
    return lastQuestionEnded();
}

void Dialogs::endAllQuestions()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // From another thread the work is queued, not waited for: the questions may still be open
        // when this returns.
        QMetaObject::invokeMethod(app, [] { endAllQuestions(); }, Qt::QueuedConnection);
        return;
    }
    // Collected from the innermost outwards, because an outer loop can return only after those
    // nested in it. They are copied first, as ending one may change the list of running questions.
    QuestionEnds ends;
    const auto& running = runningQuestions();
    for (auto it = running.rbegin(); it != running.rend(); ++it)
        ends.emplace_back(it->ended, it->end);
    if (!ends.empty())
        qCWarning(lcDialogs, "%d open question(s) ended unanswered: the process ends", int(ends.size()));
    endQuestions(ends);
}

bool Dialogs::asksIn(const QWidget* window)
{
    // A stored window that has been destroyed compares equal to null, so a null argument would
    // match it and give a false yes.
    if (!window)
        return false;
    for (const RunningQuestion& question : runningQuestions())
        for (const QPointer<QWidget>& w : question.windows)
            if (w == window)
                return true;
    return false;
}

// True for a running dialog or menu and for whatever lies inside it, found by climbing the
// parents. A scripted answer has no widget and never matches.
bool Dialogs::inModalPath(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        for (const RunningQuestion& question : runningQuestions())
            if (question.widget == w)
                return true;
    return false;
}

// Comparing two readings tells whether a question was asked in between, even one that is already
// over.
quint64 Dialogs::questionsAskedSoFar()
{
    return questionsAsked();
}

// With no question open in the window, then() runs at once, before this returns. Otherwise it runs
// when RunningCode reports that the window's code has returned, which may be long after this call.
void Dialogs::endQuestionsOf(QWidget* window, std::function<void()> then)
{
    if (!asksIn(window)) {
        then();
        return;
    }
    auto& ending = windowsEnding();
    ending.erase(std::remove(ending.begin(), ending.end(), nullptr), ending.end());
    // Marked before any question is ended, so that code waking up from an ended dialog already
    // finds the mark and does not ask again.
    ending.emplace_back(window);
    // Registered before the ends below, since they may let the window's code return. The mark
    // comes off before then() runs, so questions asked from there are treated normally.
    RunningCode::whenReturned(window, [window, then = std::move(then)] {
        auto& ending = windowsEnding();
        ending.erase(std::remove(ending.begin(), ending.end(), window), ending.end());
        then();
    });
    QuestionEnds ends;
    const auto& running = runningQuestions();
    // Takes just the questions asked in this window, innermost first; one that belongs to other
    // windows alone stays open.
    for (auto it = running.rbegin(); it != running.rend(); ++it)
        if (askedIn(*it, window))
            ends.emplace_back(it->ended, it->end);
    endQuestions(ends);
}

// False means nothing is open and the caller goes on closing by itself. True means the close is
// taken over: close() runs later, and the caller must not close now.
bool Dialogs::closeAfterQuestions(QWidget* window, std::function<void()> close)
{
    if (!asksIn(window))
        return false;
    auto& waiting = closesWaiting();
    waiting.erase(std::remove(waiting.begin(), waiting.end(), nullptr), waiting.end());
    // A second close while the first still waits is swallowed, so close() is not run twice for one
    // window.
    if (std::find(waiting.begin(), waiting.end(), window) != waiting.end())
        return true;
    waiting.emplace_back(window);
    qCInfo(lcDialogs, "%s closes once its open questions ended", qUtf8Printable(window->windowTitle()));
    // Closed while another window's question runs inside its own: that one
    // stays open, and this window's code returns only after it.
    if (heldByAnotherWindow(window))
        window->hide();
    endQuestionsOf(window, [window, close = std::move(close)] {
        auto& waiting = closesWaiting();
        // Taken off the list before close() runs, so that a close put off again by a question of
        // its own is not mistaken for the one already waiting.
        waiting.erase(std::remove(waiting.begin(), waiting.end(), window), waiting.end());
        close();
    });
    return true;
}

int Dialogs::doModal(QDialog& dialog)
{
    const int code = execModal(dialog);
    // A dialog finished with a code other than Accepted counts as cancelled, whatever the number.
    return ended(code) ? IDENDED : code == QDialog::Accepted ? IDOK : IDCANCEL;
}

// The order is part of the contract: defaultAnswer uses the default-button flag as an index into
// it. Unknown types fall back to a lone OK.
std::vector<int> Dialogs::buttonsFor(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {IDOK};
    }
}

int Dialogs::defaultAnswer(unsigned flags)
{
    const std::vector<int> buttons = buttonsFor(flags);
    // The default-button flags step by 0x100, so shifting by 8 gives a zero-based index: MB_YESNO
    // with MB_DEFBUTTON2 gives 1, which is IDNO. An index past the last button falls back to the
    // first.
    const std::size_t index = (flags & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

QString Dialogs::qtFilter(const QString& filter)
{
    // Text without a bar is taken to be in Qt's form already. Otherwise descriptions and patterns
    // alternate: "Text files (*.txt)|*.txt|All|*.*||" becomes "Text files (*.txt);;All (*.*)".
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    QStringList parts = filter.split(QLatin1Char('|'));
    // The closing bars leave empty parts at the end, which would otherwise become an empty filter.
    while (!parts.isEmpty() && parts.constLast().trimmed().isEmpty())
        parts.removeLast();
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString desc = parts.at(i).trimmed();
        // A last description without a pattern serves as its own pattern.
        QString patterns = i + 1 < parts.size() ? parts.at(i + 1).trimmed() : desc;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns = patterns.simplified();
        const QString inParens = QLatin1Char('(') + patterns + QLatin1Char(')');
        QString simple = desc.simplified();
        simple.replace(QLatin1String(" )"), QLatin1String(")")).replace(QLatin1String("( "), QLatin1String("("));
        // The patterns are added only where the description does not already end with them. The
        // comparison uses a copy with the spaces inside the parentheses removed, so "Text ( *.txt
        // )" counts as having them, while the user sees the description as written.
        out << (simple.endsWith(inParens) ? desc : desc + QLatin1Char(' ') + inParens);
    }
    return out.join(QLatin1String(";;"));
}

int Dialogs::messageBox(QWidget* parent, const QString& text, const QString& caption, unsigned flags)
{
    return onGuiThread([&]() -> int {
        DialogRecord rec;
        rec.kind = DialogKind::MessageBox;
        rec.parent = parent;
        rec.text = text;
        rec.caption = caption;
        rec.flags = flags;

        // An end has begun: a notice asks nothing, and nobody may be there
        // to read it.
        const std::vector<int> buttons = buttonsFor(flags);
        // Stands before the unattended test, so a pure notice gives IDOK and its caller goes on as
        // if it had been read; a box with a real choice gives IDENDED there. Neither leaves a
        // history record.
        if (ProcessEnd::Begun() && buttons.size() == 1 && buttons.front() == IDOK) {
            qCWarning(lcDialogs, "not shown, as the process ends: \"%s\" %s", qUtf8Printable(caption),
                      qUtf8Printable(text));
            lastQuestionEnded() = false;
            return IDOK;
        }
        if (withheld("message box", caption, text))
            return IDENDED;

        std::optional<DialogScript::Answer> answer;
        switch (roadFor(DialogKind::MessageBox, answer)) {
        case Road::Scripted:
            rec.scripted = true;
            rec.result = answer->id;
            if (answer->handler) {
                // The handler stands for the user while the box is open: a
                // window closed meanwhile ends the box unanswered.
                bool ended = false;
                // Registered as a question without a widget and with an empty end: there is no box
                // to close, so a close in the meantime just sets the flag, and the handler's
                // answer is then discarded.
                const int given = runQuestion(nullptr, parent, [] {}, [&] { return answer->handler(rec); }, false,
                                              &ended);
                rec.result = ended ? IDENDED : given;
            }
            break;
        case Road::Real:
            rec.result = showRealMessageBox(parent, text, caption, flags);
            break;
        case Road::Default:
            // The answer is the button Enter would have pressed, so a run without a display
            // follows the caller's own default.
            rec.result = defaultAnswer(flags);
            // Nobody sees the box and no test asked for it: a run without a
            // display still says why a program stopped.
            if (!DialogScript::current())
                std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
            break;
        }
        rec.ended = ended(rec.result);
        remember(rec);
        lastQuestionEnded() = rec.ended;
        return rec.result;
    });
}

int Dialogs::afxMessageBox(const QString& text, unsigned flags)
{
    // The hop comes first so that the innermost window is looked up on the GUI thread; the hop
    // inside messageBox then runs directly.
    return onGuiThread([&]() -> int {
        // The window whose code asks, not whichever is active.
        return messageBox(RunningCode::innermostWindow(), text,
                          QGuiApplication::applicationDisplayName(), flags);
    });
}

std::optional<QString> Dialogs::getOpenFileName(QWidget* parent, const FileDialogOptions& options)
{
    return onGuiThread([&] { return fileDialog(parent, options, false); });
}

QStringList Dialogs::getOpenFileNames(QWidget* parent, const FileDialogOptions& options)
{
    QStringList chosen;
    // The returned path is ignored, as the list is filled through the pointer. It stays empty when
    // the dialog is cancelled, ended or withheld.
    onGuiThread([&] { return fileDialog(parent, options, false, nullptr, &chosen); });
    return chosen;
}

// Returns kFileOpen, kFileCancel, kFileExtraButton or IDENDED. The path is overwritten in any case
// and is empty when no file was chosen, so a caller cannot keep an old one by mistake.
int Dialogs::openFileWithButtons(QWidget* parent, const FileDialogOptions& options, QString& path)
{
    int button = 0;
    const auto chosen = onGuiThread([&] { return fileDialog(parent, options, false, &button); });
    path = chosen.value_or(QString());
    return button;
}

std::optional<QString> Dialogs::getSaveFileName(QWidget* parent, const FileDialogOptions& options)
{
    return onGuiThread([&] { return fileDialog(parent, options, true); });
}

std::optional<QString> Dialogs::browseForFolder(QWidget* parent, const QString& title,
                                                const QString& initialDir)
{
    return onGuiThread([&]() -> std::optional<QString> {
        DialogRecord rec;
        rec.kind = DialogKind::Folder;
        rec.parent = parent;
        rec.caption = title;
        rec.initialDir = initialDir;
        if (withheld("folder", title, initialDir))
            return std::nullopt;

        std::optional<DialogScript::Answer> answer;
        switch (roadFor(rec.kind, answer)) {
        case Road::Scripted:
            rec.scripted = true;
            if (!answer->cancel)
                rec.path = answer->path;
            break;
        case Road::Real: {
            QFileDialog dialog(parent, title, initialDir);
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            const int code = Dialogs::execModal(dialog);
            // An accepted dialog without a selection gives an empty path here, which counts as a
            // cancel below.
            if (code == QDialog::Accepted)
                rec.path = dialog.selectedFiles().value(0);
            rec.ended = Dialogs::ended(code);
            break;
        }
        case Road::Default:
            break;
        }
        rec.result = rec.ended ? IDENDED : rec.path.isEmpty() ? IDCANCEL : IDOK;
        remember(rec);
        lastQuestionEnded() = rec.ended;
        if (rec.path.isEmpty())
            return std::nullopt;
        return rec.path;
    });
}

std::optional<QColor> Dialogs::chooseColor(QWidget* parent, const QColor& initial, unsigned flags)
{
    return onGuiThread([&]() -> std::optional<QColor> {
        DialogRecord rec;
        rec.kind = DialogKind::Color;
        rec.parent = parent;
        rec.flags = flags;
        rec.initialColor = initial;
        if (withheld("colour", QString(), initial.name()))
            return std::nullopt;

        std::optional<DialogScript::Answer> answer;
        switch (roadFor(rec.kind, answer)) {
        case Road::Scripted:
            rec.scripted = true;
            // An invalid colour stands for no choice, so a script answer with an invalid colour
            // counts as a cancel too.
            if (!answer->cancel)
                rec.color = answer->color;
            break;
        case Road::Real: {
            QColorDialog dialog(initial, parent);
            const int code = Dialogs::execModal(dialog);
            if (code == QDialog::Accepted)
                rec.color = dialog.selectedColor();
            rec.ended = Dialogs::ended(code);
            break;
        }
        case Road::Default:
            break;
        }
        rec.result = rec.ended ? IDENDED : rec.color.isValid() ? IDOK : IDCANCEL;
        remember(rec);
        lastQuestionEnded() = rec.ended;
        if (!rec.color.isValid())
            return std::nullopt;
        return rec.color;
    });
}

std::optional<QFont> Dialogs::chooseFont(QWidget* parent, const QFont& initial, unsigned flags)
{
    return onGuiThread([&]() -> std::optional<QFont> {
        DialogRecord rec;
        rec.kind = DialogKind::Font;
        rec.parent = parent;
        rec.flags = flags;
        rec.initialFont = initial;
        if (withheld("font", QString(), initial.family()))
            return std::nullopt;

        std::optional<DialogScript::Answer> answer;
        // A QFont has no invalid state that could mean no choice, as a colour or an empty path
        // does, so acceptance is kept apart.
        bool ok = false;
        switch (roadFor(rec.kind, answer)) {
        case Road::Scripted:
            rec.scripted = true;
            ok = !answer->cancel;
            if (ok)
                rec.font = answer->font;
            break;
        case Road::Real: {
            QFontDialog::FontDialogOptions opts;
            // The one flag that affects the dialog; the value as a whole is also kept in the
            // record.
            if (flags & CF_SCALABLEONLY)
                opts |= QFontDialog::ScalableFonts;
            QFontDialog dialog(initial, parent);
            dialog.setOptions(opts);
            const int code = Dialogs::execModal(dialog);
            ok = code == QDialog::Accepted;
            if (ok)
                rec.font = dialog.selectedFont();
            rec.ended = Dialogs::ended(code);
            break;
        }
        case Road::Default:
            break;
        }
        rec.result = rec.ended ? IDENDED : ok ? IDOK : IDCANCEL;
        remember(rec);
        lastQuestionEnded() = rec.ended;
        if (!ok)
            return std::nullopt;
        return rec.font;
    });
}

namespace {

int showRealPrintDialog(QWidget* parent, QPrinter& printer, PrintDialogOptions& options)
{
    QPrintDialog dlg(&printer, parent);
    dlg.setWindowTitle(options.title.isEmpty() ? QObject::tr("Print") : options.title);
    QAbstractPrintDialog::PrintDialogOptions opts = dlg.options();
    // The caller's flags forbid while Qt's options permit, hence the negation: with no flags set,
    // both selection and page range are offered.
    opts.setFlag(QAbstractPrintDialog::PrintSelection, !(options.flags & PD_NOSELECTION));
    opts.setFlag(QAbstractPrintDialog::PrintPageRange, !(options.flags & PD_NOPAGENUMS));
    dlg.setOptions(opts);
    dlg.setMinMax(options.minPage, options.maxPage);
    std::vector<QRadioButton*> radios;
    if (!options.choiceGroup.isEmpty() && !options.choices.isEmpty()) {
        auto* group = new QGroupBox(options.choiceGroup);
        // Qt labels an option tab with the widget's window title, so the group needs it besides
        // its own caption.
        group->setWindowTitle(options.choiceGroup);
        auto* layout = new QVBoxLayout(group);
        for (int i = 0; i < options.choices.size(); ++i) {
            auto* radio = new QRadioButton(options.choices.at(i), group);
            // Each radio button can be found by its number: with a first id of 100, the third
            // choice is named "102".
            radio->setObjectName(QString::number(options.firstChoiceId + i));
            radio->setChecked(i == options.choice);
            layout->addWidget(radio);
            radios.push_back(radio);
        }
        layout->addStretch();
        dlg.setOptionTabs({group});
    }
    if (options.hideCollatePicture) {
        // Qt's dialog names its collate picture "outputIcon".
        if (auto* picture = dlg.findChild<QWidget*>(QStringLiteral("outputIcon")))
            picture->setVisible(false);
    }
    const int code = Dialogs::execModal(dlg);
    if (Dialogs::ended(code))
        return IDENDED;
    if (code != QDialog::Accepted)
        return IDCANCEL;
    // Read while the dialog still exists, since the buttons go with it. A cancelled or ended
    // dialog has returned above, so options.choice keeps its old value.
    for (size_t i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
            options.choice = int(i);
    return IDOK;
}

// Empty when printer prints on paper or into a file that may be written;
// otherwise why not: what every save refuses (no file, or a read-only one),
// asked before the pages are drawn, so that another name can be chosen.
QString printTargetRefusal(const QPrinter& printer)
{
    // A real printer, or a PDF without a name yet, has no file that could be refused.
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return {};
    return CheckedFile::Refusal(printer.outputFileName());
}

void tellPrintRefused(QWidget* parent, const QString& why)
{
    // Goes through messageBox like any other question, so it can be scripted, and ended by a
    // closing window.
    Dialogs::messageBox(parent, QObject::tr("Cannot print to this file.\n\n%1").arg(why), QObject::tr("Print"),
                        MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// On IDOK the printer is set up and options.choice holds the chosen radio button. Both the
// scripted and the real road repeat after a refused file, so a file target given with IDOK has
// passed the check.
int Dialogs::print(QWidget* parent, QPrinter& printer, PrintDialogOptions& options)
{
    return onGuiThread([&]() -> int {
        DialogRecord rec;
        rec.kind = DialogKind::Print;
        rec.parent = parent;
        rec.caption = options.title;
        rec.flags = options.flags;
        if (withheld("print", options.title))
            return IDENDED;

        std::optional<DialogScript::Answer> answer;
        switch (roadFor(rec.kind, answer)) {
        case Road::Scripted:
            rec.scripted = true;
            rec.result = IDCANCEL;
            // A refused file is followed by the script's next answer, as
            // the real dialog opens again.
            while (answer && !answer->cancel && !answer->path.isEmpty()) {
                if (const QString why = CheckedFile::Refusal(answer->path); !why.isEmpty()) {
                    tellPrintRefused(parent, why);
                    DialogScript* script = DialogScript::current();
                    answer = script ? script->take(rec.kind) : std::nullopt;
                    continue;
                }
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(answer->path);
                // An index outside the choices leaves the caller's choice as it was: with three
                // choices, 0 to 2 are taken, 3 and -1 are not.
                if (answer->choice >= 0 && answer->choice < options.choices.size())
                    options.choice = answer->choice;
                rec.path = answer->path;
                rec.result = IDOK;
                break;
            }
            break;
        case Road::Real:
            for (;;) {
                rec.result = showRealPrintDialog(parent, printer, options);
                // The target is checked only after OK. An empty reason ends the loop, so a cancel
                // or an end leaves by the same way as an accepted target.
                const QString why = rec.result == IDOK ? printTargetRefusal(printer) : QString();
                if (why.isEmpty())
                    break;
                tellPrintRefused(parent, why);
                // The window may have been closed while the refusal was shown; the dialog then
                // must not come back, and the whole request counts as ended.
                if (endingQuestionsOver(parent)) {
                    rec.result = IDENDED;
                    break;
                }
            }
            if (rec.result == IDOK)
                rec.path = printer.outputFileName();
            break;
        case Road::Default:
            rec.result = IDCANCEL;
            break;
        }
        if (rec.result == IDOK)
            rec.choice = options.choice;
        rec.ended = ended(rec.result);
        remember(rec);
        lastQuestionEnded() = rec.ended;
        return rec.result;
    });
}

std::vector<DialogRecord> Dialogs::history()
{
    // Returns a copy made on the GUI thread, so the caller can read it while new records come in.
    return onGuiThread([] { return historyStore(); });
}

void Dialogs::clearHistory()
{
    onGuiThread([] {
        historyStore().clear();
        // A value is returned because onGuiThread stores the result in a variable, which void does
        // not allow.
        return 0;
    });
}

} // namespace halv
