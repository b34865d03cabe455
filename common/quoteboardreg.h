#pragma once

// The watch-list flavour of the data-folder object: the "My Watch Lists"
// folder, and the watch list files in it as ListFileInfo records.

#include "common/halvregbase.h"
#include "common/listfileinfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace halv {
class ProfileFile;
}

class CQuoteboardReg : public CHalvRegBase {
public:
    // The stored folder (default: the base data folder), trimmed, ending in
    // '/', and stored back in that form every time.
    QString& GetMyListsFolder(QString& out) const;
    void GetListsFolder(QString& out) const { GetMyListsFolder(out); }
    // The stored backups folder (default: base folder + "/Backups", created
    // when missing), stored back as it is every time.
    QString& GetBackupsFolder(QString& out) const;

    // Reads a ".wat" file of either form into info; from a file of the
    // key=value form only the name (from the file name) and the symbols are
    // taken. A file that cannot be read is reported in a message box and
    // leaves info with its defaults and the one symbol INDU; false then.
    static bool ReadListFile(const QString& path, ListFileInfo& info);
    // The list of that name in the lists folder.
    bool ReadListFileByName(const QString& name, ListFileInfo& info) const;

    // Writes info in the INI form into the file at path, keeping what else the
    // file holds. The file is replaced whole or not at all: false when it
    // cannot be read or written, or the list name cannot name a section.
    static bool WriteListFile(const QString& path, const ListFileInfo& info);
    // Writes info in the INI form as the whole file at path: a file the user
    // chose to replace takes in nothing of what it held. The same failures.
    static bool ReplaceListFile(const QString& path, const ListFileInfo& info);

    // Writes info as fileName + ".wat" in the lists folder; when that folder
    // is missing, the user picks the file, and its folder becomes the lists
    // folder; a file picked there is replaced whole, once the dialog has
    // asked. False when nothing was saved.
    bool SaveListFileAs(const QString& fileName, const ListFileInfo& info) const;

    // Appends one entry per ".wat" file of the lists folder (any case of the
    // extension): the list name and each symbol, each followed by ",". True
    // when entries is not empty.
    bool ReadListFolder(QStringList& entries, QStringList& fileNames) const;
    bool ScanListFolder(QStringList& entries) const;

    // The symbols of the "Symbols=" line of a key=value list file, each
    // followed by ","; nothing when the text has no such line ended by a line
    // end (CR LF or LF).
    static std::optional<QString> SymbolsFromListText(const QByteArray& text);

private:
    // Sets info's keys into ini and saves it at path.
    static bool WriteInto(halv::ProfileFile& ini, const QString& path, const ListFileInfo& info);
};
