#pragma once

// Save to File of a list: the "CSV Options" dialog, the file dialog with the
// delimiter's extension, then the delimited export, with the messages for
// an empty list and for a file that cannot be created or written. The
// caller hands in a row count and a cell provider that stay fixed for the
// whole export (a list that grows meanwhile must be frozen by its owner).

#include "controls/listdialogs/delimitedexport.h"

class QWidget;

namespace halv {

class DelimitedSave {
public:
    enum class Outcome { Saved, Empty, Cancelled, Failed };

    // fileStem: the proposed name without its extension ("IBMTS").
    static Outcome Run(QWidget* parent, const QString& fileStem, const QStringList& names, int rowCount,
                       const DelimitedExport::CellText& cell);
};

} // namespace halv
