#pragma once

// Save to File of a list: the "CSV Options" dialog, the file dialog with the
// delimiter's extension, then the delimited export, with the messages for
// an empty list and for a file that cannot be created or written. A list
// that grows while it is written (live trades) is frozen by its owner: the
// freeze hook runs after the dialogs, just before the writing, and answers
// the rows to write; the thaw hook runs after it.

#include "controls/listdialogs/delimitedexport.h"
#include "platform/dialogs.h"

class QWidget;

namespace halv {

class DelimitedSave {
public:
    enum class Outcome { Saved, Empty, Cancelled, Failed };

    struct Hooks {
        std::function<int()> freeze;
        std::function<void()> thaw;
    };

    // fileStem: the proposed name without its extension ("IBMTS"); rowCount
    // decides whether the list is empty.
    // The save dialog of a delimited file: the stem with the delimiter's
    // extension and filter; append asks for an existing file, overwrite
    // asks before replacing one. An empty title takes the list's own.
    static FileDialogOptions FileOptions(const QString& fileStem, bool tab, bool append, const QString& title = {});

    static Outcome Run(QWidget* parent, const QString& fileStem, const QStringList& names, int rowCount,
                       const DelimitedExport::CellText& cell, const Hooks& hooks = {});

    // The same command for a window whose file is not one list (the option
    // chain writes two grids): rowCount below 1 shows emptyText; the writer
    // writes the lines in the format the user chose.
    static Outcome Run(QWidget* parent, const QString& fileStem, int rowCount, const QString& emptyText,
                       const DelimitedExport::Writer& writer);
};

} // namespace halv
