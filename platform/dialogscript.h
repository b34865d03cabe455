#pragma once

// Answers for the dialog facade, queued by a test, and the list of every
// dialog the facade was asked to show while the script was installed. A test
// never blocks on a modal dialog: what it did not script gets the dialog's
// default answer (the default button, or Cancel).

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace halv {

enum class DialogKind { MessageBox, OpenFile, SaveFile, Folder, Color, Font, Print };

// One dialog as the facade saw it: what was asked and what was answered.
struct DialogRecord {
    DialogKind kind = DialogKind::MessageBox;
    QPointer<QWidget> parent;
    QString text;         // message box text
    QString caption;      // message box caption or dialog title
    unsigned flags = 0;   // MB_*, OFN_*, CC_* or CF_* flags as given
    QString filter;       // file dialogs: the filter as given ("Desc|*.x||")
    QString defaultExt;   // file dialogs, without the dot
    QString initialDir;   // file and folder dialogs
    QString fileName;     // file dialogs: the proposed name
    QColor initialColor;
    QFont initialFont;

    int result = 0;       // the answer id; IDOK or IDCANCEL for the other kinds
    QString path;         // chosen file or folder; the PDF file a print went to
    int choice = -1;      // print dialog: the chosen entry of its own group (the scaling)
    QColor color;         // chosen colour
    QFont font;           // chosen font
    bool scripted = false; // false when the default answer was taken
    bool ended = false;    // a close or an end ended it: nobody answered
};

class DialogScript {
public:
    using MessageBoxHandler = std::function<int(const DialogRecord&)>;

    // Installs the script for the dialogs shown from now on; the one that was
    // installed before comes back when this one is destroyed.
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    static DialogScript* current();

    // Queued answers, used in order per kind of dialog.
    DialogScript& answerMessageBox(int id);
    DialogScript& answerMessageBox(MessageBoxHandler handler);
    DialogScript& answerFile(const QString& path); // next open or save dialog
    DialogScript& cancelFile();
    // The next open dialog with buttons ends by its third button.
    DialogScript& pressFileExtraButton();
    // The next open or save dialog is the real one, shown even offscreen, for
    // the test to work through a ModalWatcher; its own questions are scripted.
    DialogScript& showRealFileDialog();
    DialogScript& answerFolder(const QString& path);
    DialogScript& cancelFolder();
    DialogScript& answerColor(const QColor& color);
    DialogScript& cancelColor();
    DialogScript& answerFont(const QFont& font);
    DialogScript& cancelFont();
    // The next print dialog prints to a PDF file, with the entry of the
    // dialog's own group (-1 keeps the one it opened with).
    DialogScript& answerPrint(const QString& pdfPath, int choice = -1);
    DialogScript& cancelPrint();

    const std::vector<DialogRecord>& shown() const { return m_shown; }
    std::vector<DialogRecord> shown(DialogKind kind) const;
    int count(DialogKind kind) const;
    const DialogRecord* last() const { return m_shown.empty() ? nullptr : &m_shown.back(); }
    // Answers queued but not used yet.
    int pending() const;
    void clearShown() { m_shown.clear(); }

    // For the facade: the next queued answer for the dialog, if any.
    struct Answer {
        bool cancel = false;
        int id = 0;
        MessageBoxHandler handler;
        QString path;
        QColor color;
        QFont font;
        int choice = -1;
        bool real = false; // show the real dialog
    };
    std::optional<Answer> take(DialogKind kind);
    void record(const DialogRecord& rec) { m_shown.push_back(rec); }

private:
    std::deque<Answer>& queueFor(DialogKind kind);

    DialogScript* m_previous = nullptr;
    std::deque<Answer> m_messageBoxes, m_files, m_folders, m_colors, m_fonts, m_prints;
    std::vector<DialogRecord> m_shown;
};

} // namespace halv
