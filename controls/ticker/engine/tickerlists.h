#pragma once

// The watch lists the ticker can show: the names in the lists folder, the
// check of a name handed in by a host or a workspace, and a list's symbols.

#include <QString>
#include <QStringList>

namespace halv::ticker {

class TickerLists {
public:
    // The list names of the lists folder: each list file's name without
    // ".wat", sorted, each opening its own file.
    static QStringList CollectListNames();
    // Whether name is the name of a list file in the lists folder: a name
    // that is a path, or reaches another key, is none.
    static bool IsListName(const QString& name);
    // The list's symbols in file order; false when the file could not be
    // read (the reader has said so and gives its default symbol).
    static bool ReadListSymbols(const QString& name, QStringList& symbols);

private:
    static QString ListsFolder();
};

} // namespace halv::ticker
