#pragma once

// The user's folders and the folder and file-name rules the suite relies on.
// File paths use '/'.

#include <QString>
#include <QStringList>

namespace halv {

class Folders {
public:
    // HALV_DOCUMENTS when set, else the desktop's documents folder; it is not
    // created here.
    static QString documentsFolder();

    // Makes sure a folder exists, creating the missing folders of the path one
    // by one. The first component (the root, or the first name of a relative
    // path) is never created, so a single name creates nothing. Stops at the
    // first folder that cannot be created; true when the whole path was walked.
    static bool createFolder(const QString& path);

    // Whether fileName ends in extension (".wat", ".prt"), ignoring case.
    static bool hasExtension(const QString& fileName, const QString& extension);

    // Names of the files in folder with that extension, ignoring case, sorted.
    static QStringList filesWithExtension(const QString& folder, const QString& extension);
};

} // namespace halv
