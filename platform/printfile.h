#pragma once

// A document printed into a file the user named is written as every document
// is (CheckedFile): the printer draws into a copy in memory, which is checked
// whole, then written beside the target and renamed over it. Until then the
// old file is not touched: a full disk, a read-only file or a node that is no
// file leaves it byte for byte, and the caller hears why. A printer that
// prints on paper is left as it is.
//
//     if (Dialogs::print(parent, printer, options) != IDOK)
//         return;
//     PrintFile file(printer);
//     file.Finish(parent, grid.Print(&printer));

#include <QString>

class QPrinter;
class QWidget;

namespace halv {

class PrintFile {
public:
    // Points printer, when it prints into a file, at a copy in memory.
    explicit PrintFile(QPrinter& printer);
    // The printer is given its file name back; nothing is written unless
    // Commit was called.
    ~PrintFile();
    PrintFile(const PrintFile&) = delete;
    PrintFile& operator=(const PrintFile&) = delete;

    // The file the document goes to; empty when it is printed on paper.
    const QString& FileName() const { return m_target; }

    // Writes the printed document into the file, whole or not at all, once
    // the painter on the printer has ended; drawn is whether the caller's
    // drawing ended well. false: the old file is as it was and ErrorString
    // says why.
    bool Commit(bool drawn);
    QString ErrorString() const { return m_why; }

    // Commit, and on failure a message box (captioned "Print" unless given)
    // naming the file and why, and a log line.
    bool Finish(QWidget* parent, bool drawn, const QString& caption = {});

private:
    // Gives the printer its file name back.
    void GiveBack();

    QPrinter& m_printer;
    QString m_target;
    int m_copy = -1; // the copy in memory
    QString m_why;
};

} // namespace halv
