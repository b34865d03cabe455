#pragma once

// The one-time conversion of the watch lists that older releases kept in the
// registry ("Software\Halv\HalvNyro\Applications\Quoteboards\<list>") into
// ".wat" files of the My Watch Lists folder. A list's key is deleted only
// once its file is saved; a list that could not be saved stays for the next
// start.

#include "appbar/oldlistinfo.h"
#include "common/listfileinfo.h"
#include "platform/registrystore.h"

#include <QString>
#include <QStringList>

class QWidget;

class CRegistryListConverter {
public:
    static const QString& QuoteboardsKey();

    struct Result {
        int found = 0;        // lists with values
        int converted = 0;    // saved and deleted from the registry
        int kept = 0;         // left in the registry
        bool progressShown = false;
        QStringList files;    // the names of the files written
    };

    // Runs once per start of the bar.
    Result ConvertRegistryLists(QWidget* parent);

    // One entry per list key with values: the key's name, "," and the
    // "SymbolNames" value when it has one. names receives the key names.
    static void EnumerateOldLists(halv::HKEY key, QStringList& entries, QStringList* names = nullptr);
    // The list's values over the defaults; false when its key cannot be opened.
    static bool ReadOldList(halv::HKEY key, const QString& name, OldListInfo& info);

    // The list name with the characters a file name cannot hold as "-".
    static QString FileSafeName(const QString& listName);
    // The first free name in folder: name, "name -- Old Entry",
    // "name -- Old Entry 2", ... (without folder and ".wat").
    static QString FreeListName(const QString& folder, const QString& name);
    // The file record of an old list, named listName.
    static ListFileInfo ToListFile(const OldListInfo& old, const QString& listName);
};
