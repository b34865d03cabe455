#pragma once

// The names under which the lists of a folder are offered for choosing (the
// ticker's list choice, the bar's for workspaces): each list file's own name
// without ".wat", so a name chosen opens the file it was read from, and no
// two files share one name.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace halv {

class ListFolderNames {
public:
    struct Entry {
        QString name;     // as offered
        QString fileName; // the file it opens, without folder
    };

    // The lists of folder (ending in '/'), sorted by file name. Where files
    // differ only in the case of ".wat", the name opens the one ending in
    // ".wat" exactly, else the first; the others are not offered. A name
    // that could reach another folder or key (a '\\', a control character,
    // "..") is not offered either.
    static QList<Entry> Entries(const QString& folder);
    static QStringList Names(const QString& folder);
    // The file (without folder) that name opens, as Entries gives it.
    static std::optional<QString> FileOf(const QString& folder, const QString& name);
    // A name no list may be offered or opened under.
    static bool IsUnsafeName(const QString& name);
};

} // namespace halv
