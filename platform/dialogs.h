#pragma once

// Message boxes and the file, folder, colour and font dialogs, behind one
// facade. The message box takes the platform's MB_* style flags and returns
// its answer ids, so callers keep their numbers. With a DialogScript
// installed, or on a platform without a display (offscreen tests), no dialog
// is shown: the script's answer, or the dialog's default answer, is returned
// and the dialog is recorded. A message box that gets its default answer
// because no script is installed is also written to stderr, "caption: text".
//
// A question that a close or an end ended was not answered: messageBox gives
// IDENDED, execModal kEnded, and the calls that return no id say so through
// lastEnded(). Its caller keeps what the question was about. Once an
// unattended end has begun (ProcessEnd) no question opens: each returns
// ended at once and is logged. Once any end has begun a notice (OK alone) is
// logged rather than shown, and returns IDOK.

#include "dialogscript.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QPrinter;
class QWidget;

namespace halv {

// Message box answer ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;
// A question that a close or an end ended: nobody answered, so no caller may
// take it for a choice (keep what the question was about).
inline constexpr int IDENDED = -1;

// Message box buttons (low four bits).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_CANCELTRYCONTINUE = 0x6;
inline constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;
// Default button.
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;
// Modality and placement; accepted, recorded, and otherwise without effect.
inline constexpr unsigned MB_APPLMODAL = 0x0000;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TASKMODAL = 0x2000;
inline constexpr unsigned MB_SETFOREGROUND = 0x10000;
inline constexpr unsigned MB_TOPMOST = 0x40000;

// File dialog flags.
inline constexpr unsigned OFN_READONLY = 0x1;
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;
inline constexpr unsigned OFN_HIDEREADONLY = 0x4;
inline constexpr unsigned OFN_NOCHANGEDIR = 0x8;
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
inline constexpr unsigned OFN_SHAREAWARE = 0x4000;
inline constexpr unsigned OFN_EXPLORER = 0x80000;

// Colour dialog flags.
inline constexpr unsigned CC_RGBINIT = 0x1;
inline constexpr unsigned CC_FULLOPEN = 0x2;
inline constexpr unsigned CC_PREVENTFULLOPEN = 0x4;
inline constexpr unsigned CC_SOLIDCOLOR = 0x80;
inline constexpr unsigned CC_ANYCOLOR = 0x100;

// Font dialog flags.
inline constexpr unsigned CF_SCREENFONTS = 0x1;
inline constexpr unsigned CF_INITTOLOGFONTSTRUCT = 0x40;
inline constexpr unsigned CF_EFFECTS = 0x100;
inline constexpr unsigned CF_SCALABLEONLY = 0x20000;
inline constexpr unsigned CF_NOSCRIPTSEL = 0x800000;

// Print dialog flags.
inline constexpr unsigned PD_NOSELECTION = 0x4;
inline constexpr unsigned PD_NOPAGENUMS = 0x8;
inline constexpr unsigned PD_PRINTSETUP = 0x40;
inline constexpr unsigned PD_ENABLEPRINTTEMPLATE = 0x4000;
inline constexpr unsigned PD_USEDEVMODECOPIES = 0x40000;
inline constexpr unsigned PD_HIDEPRINTTOFILE = 0x100000;

// A print dialog, with an optional group of choices of the caller's own
// below the standard settings (a grid's "Scaling"). A PDF file is one of
// the printers it offers; PD_HIDEPRINTTOFILE is accepted and has nothing to
// hide, as there is no separate print-to-file box.
struct PrintDialogOptions {
    QString title;          // empty: "Print"
    unsigned flags = 0;     // PD_*
    int minPage = 1;
    int maxPage = 65535;
    QString choiceGroup;    // the group's title; empty: no group
    QStringList choices;
    int choice = 0;         // in: the one chosen first; out: the one chosen
    int firstChoiceId = 0;  // the radios' object names count up from it
    bool hideCollatePicture = false; // the picture beside "Collate"
};

struct FileDialogOptions {
    QString title;      // empty: "Open" or "Save As"
    QString filter;     // "Text files (*.txt)|*.txt|All (*.*)|*.*||", or Qt's own form
    QString defaultExt; // without the dot; added to a chosen name without one
    QString initialDir;
    QString fileName;   // proposed name
    unsigned flags = 0; // OFN_*
    // Open dialogs with buttons (openFileWithButtons): Cancel's own text,
    // and a third button under it; empty keeps Cancel and adds none.
    QString cancelLabel;
    QString extraButton;
    // Called with the name the user confirms, before the dialog ends; it may
    // complete the name. False refuses it: the dialog stays open with
    // fileName proposed again. A scripted answer passes through it too; a
    // refused one is followed by the next scripted answer, or by Cancel.
    std::function<bool(QString& path)> acceptName;
};

// The answers of an open dialog with buttons.
inline constexpr int kFileOpen = 1;
inline constexpr int kFileCancel = 2; // Cancel, whatever it reads
inline constexpr int kFileExtraButton = 3;

class Dialogs {
public:
    // What execModal returns for a dialog that a close or an end ended:
    // neither Accepted nor Rejected.
    static constexpr int kEnded = IDENDED;
    // Whether an answer (IDENDED, kEnded) says the question was ended rather
    // than answered: no caller may read it as a No or a Cancel.
    static constexpr bool ended(int answer) { return answer == IDENDED; }
    // Whether the last question this path returned was ended rather than
    // answered, for the calls that return a path, colour, font or action and
    // none at a Cancel. Read right after the call.
    static bool lastEnded();
    // Ends every question open in the process as ended, innermost first: an
    // unattended end (a signal, an Exit from outside) calls it after
    // ProcessEnd::Begin, so nothing holds the end. From another thread it is
    // posted to the application's.
    static void endAllQuestions();

    // Returns the answer id (IDOK ... IDNO). The box belongs to the parent's
    // window and to the window whose code asks.
    static int messageBox(QWidget* parent, const QString& text, const QString& caption,
                          unsigned flags = MB_OK);
    // A message box captioned with the application's name, over the window
    // whose code asks.
    static int afxMessageBox(const QString& text, unsigned flags = MB_OK);

    static std::optional<QString> getOpenFileName(QWidget* parent, const FileDialogOptions& options);
    // An open dialog in which several existing files may be chosen; none when
    // cancelled. A scripted answer names the files one per line.
    static QStringList getOpenFileNames(QWidget* parent, const FileDialogOptions& options);
    // An open dialog whose Cancel may read otherwise and that may have a
    // third button: kFileOpen with path set, kFileCancel or kFileExtraButton;
    // IDENDED when ended.
    static int openFileWithButtons(QWidget* parent, const FileDialogOptions& options, QString& path);
    static std::optional<QString> getSaveFileName(QWidget* parent, const FileDialogOptions& options);
    static std::optional<QString> browseForFolder(QWidget* parent, const QString& title,
                                                  const QString& initialDir = {});
    static std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial,
                                             unsigned flags = 0);
    static std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial,
                                           unsigned flags = 0);
    // IDOK with the printer set up (and options.choice set), IDCANCEL, or
    // IDENDED.
    static int print(QWidget* parent, QPrinter& printer, PrintDialogOptions& options);

    // The answer a message box gives when nobody answers it: its default button.
    static int defaultAnswer(unsigned flags);
    // The answer ids of the buttons that the flags ask for, in order.
    static std::vector<int> buttonsFor(unsigned flags);
    // "Desc (*.x)|*.x|Desc2|*.y;*.z||" as Qt's ";;"-separated filter list.
    static QString qtFilter(const QString& filter);
    // Runs the dialog's own loop, blocking every window of the process while
    // it is open: a question asked inside it nests in its loop, and one
    // opened below could not return before it. It belongs to its owner's
    // window, whose close ends it.
    static int execModal(QDialog& dialog);
    // execModal's answer as the platform's ids: IDOK when accepted, IDENDED
    // when ended, else IDCANCEL.
    static int doModal(QDialog& dialog);
    // Runs the menu's loop at the point as execModal runs a dialog: the
    // chosen action, or none when it was closed or its window went
    // (lastEnded() then tells the two apart).
    static QAction* execMenu(QMenu& menu, const QPoint& at);
    // Whether a question (dialog, menu or scripted answer) runs now that was
    // asked in the window: a dialog of it or of one of its dialogs, or one
    // asked while the window's code ran. The window's code waits inside it.
    static bool asksIn(const QWidget* window);
    // Whether the widget is, or belongs to, a question running in this path.
    static bool inModalPath(const QWidget* widget);
    // How many questions this path has run so far.
    static quint64 questionsAskedSoFar();
    // Ends every such question unanswered (IDENDED, never a No or Cancel),
    // innermost first, and calls then once the last has returned to its
    // caller and no code of the window runs, on a later turn of the event
    // loop and only while the window is there; at once when none runs.
    static void endQuestionsOf(QWidget* window, std::function<void()> then);
    // A window's close that meets its open questions: false when it asks
    // none, and the close goes on now. Otherwise they are ended, and
    // close is called once they and the code that asked them have returned,
    // once however often the close comes meanwhile. A window whose question
    // waits under another window's hides at once.
    static bool closeAfterQuestions(QWidget* window, std::function<void()> close);
    // Whether a real dialog can be shown: a widget application on a display.
    static bool canShowRealDialogs();

    // Every dialog of this process, script or not (the newest 1000).
    static std::vector<DialogRecord> history();
    static void clearHistory();
};

// The platform's own spelling, so ported callers stay one to one.
inline int messageBox(QWidget* parent, const QString& text, const QString& caption,
                      unsigned flags = MB_OK)
{
    return Dialogs::messageBox(parent, text, caption, flags);
}

inline int afxMessageBox(const QString& text, unsigned flags = MB_OK)
{
    return Dialogs::afxMessageBox(text, flags);
}

} // namespace halv
