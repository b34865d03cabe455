/*
 * Keeps scripted dialog answers in first-in, first-out queues, one per family of dialog, beside a
 * list of the dialogs recorded. The answer and cancel methods set just the Answer fields their
 * case needs, leave the rest at their defaults and return the script, so calls chain. take() pops
 * from the queue that queueFor() picks; shown() and count() filter the record. Construction makes
 * a script the current one through a global pointer that has no lock.
 */
#include "dialogscript.h"
#include "dialogs.h"

#include <algorithm>

namespace halv {

namespace {
DialogScript* g_current = nullptr;
}

DialogScript::DialogScript() : m_previous(g_current)
{
    g_current = this;
}

DialogScript::~DialogScript()
{
    // Scripts nest like scopes; one destroyed out of order only unlinks itself.
    if (g_current == this)
        g_current = m_previous;
}

DialogScript* DialogScript::current()
{
    return g_current;
}

DialogScript& DialogScript::answerMessageBox(int id)
{
    Answer a;
    a.id = id;
    m_messageBoxes.push_back(std::move(a));
    return *this;
}

DialogScript& DialogScript::answerMessageBox(MessageBoxHandler handler)
{
    // id stays 0 here, so the stored handler is what tells this answer from a fixed id.
    Answer a;
    a.handler = std::move(handler);
    m_messageBoxes.push_back(std::move(a));
    return *this;
}

DialogScript& DialogScript::answerFile(const QString& path)
{
    Answer a;
    a.path = path;
    m_files.push_back(std::move(a));
    return *this;
}

DialogScript& DialogScript::cancelFile()
{
    Answer a;
    a.cancel = true;
    m_files.push_back(std::move(a));
    return *this;
}

DialogScript& DialogScript::pressFileExtraButton()
{
    // Sets cancel as well as an id: cancelFile() leaves id at 0, so the id alone tells the two
    // apart.
    Answer a;
    a.cancel = true;
    a.id = kFileExtraButton;
    m_files.push_back(std::move(a));
    return *this;
}

DialogScript& DialogScript::showRealFileDialog()
{
    Answer a;
    a.real = true;
    m_files.push_back(std::move(a));
    return *this;
}

DialogScript& DialogScript::answerFolder(const QString& path)
{
    Answer a;
    a.path = path;
    m_folders.push_back(std::move(a));
    return *this;
}

DialogScript& DialogScript::cancelFolder()
{
    Answer a;
    a.cancel = true;
    m_folders.push_back(std::move(a));
    return *this;
}

DialogScript& DialogScript::answerColor(const QColor& color)
{
    Answer a;
    a.color = color;
    m_colors.push_back(std::move(a));
    return *this;
}

DialogScript& DialogScript::cancelColor()
{
    Answer a;
    a.cancel = true;
    m_colors.push_back(std::move(a));
    return *this;
}

DialogScript& DialogScript::answerFont(const QFont& font)
{
    Answer a;
    a.font = font;
    m_fonts.push_back(std::move(a));
    return *this;
}

DialogScript& DialogScript::cancelFont()
{
    Answer a;
    a.cancel = true;
    m_fonts.push_back(std::move(a));
    return *this;
}

DialogScript& DialogScript::answerPrint(const QString& pdfPath, int choice)
{
    Answer a;
    a.path = pdfPath;
    a.choice = choice;
    m_prints.push_back(std::move(a));
    return *this;
}

DialogScript& DialogScript::cancelPrint()
{
    Answer a;
    a.cancel = true;
    m_prints.push_back(std::move(a));
    return *this;
}

// Returns copies, which outlive clearShown(); the pointer from last() does not.
std::vector<DialogRecord> DialogScript::shown(DialogKind kind) const
{
    std::vector<DialogRecord> out;
    std::copy_if(m_shown.begin(), m_shown.end(), std::back_inserter(out),
                 [kind](const DialogRecord& r) { return r.kind == kind; });
    return out;
}

int DialogScript::count(DialogKind kind) const
{
    return int(std::count_if(m_shown.begin(), m_shown.end(),
                             [kind](const DialogRecord& r) { return r.kind == kind; }));
}

// Sums the six queues by hand, so a new queue must be added here too.
int DialogScript::pending() const
{
    return int(m_messageBoxes.size() + m_files.size() + m_folders.size() + m_colors.size()
               + m_fonts.size() + m_prints.size());
}

std::deque<DialogScript::Answer>& DialogScript::queueFor(DialogKind kind)
{
    switch (kind) {
    case DialogKind::MessageBox:
        return m_messageBoxes;
    // Open and save share one queue: after answerFile("a") and answerFile("b"), the first dialog
    // of either kind takes "a".
    case DialogKind::OpenFile:
    case DialogKind::SaveFile:
        return m_files;
    case DialogKind::Folder:
        return m_folders;
    case DialogKind::Color:
        return m_colors;
    case DialogKind::Print:
        return m_prints;
    // Font leaves the switch for the final return, which gives every path a queue.
    case DialogKind::Font:
        break;
    }
    return m_fonts;
}

std::optional<DialogScript::Answer> DialogScript::take(DialogKind kind)
{
    auto& queue = queueFor(kind);
    if (queue.empty())
        return std::nullopt;
    // Moved out before the pop, since pop_front() destroys the element.
    Answer a = std::move(queue.front());
    queue.pop_front();
    return a;
}

} // namespace halv
