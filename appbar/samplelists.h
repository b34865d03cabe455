#pragma once

// The sample watch lists an installation brings: copied into the user's
// data folder at start, never over a list the user already has. Only the
// installation's own sample folder is read, whatever folder the program was
// started from.

#include <QString>
#include <QStringList>

class CSampleLists {
public:
    // <program folder>/../share/halv/samples
    static QString InstalledSamplesFolder();
    // Copies every ".wat" file (any case) of from into to under the same
    // name, skipping names to already has; copies are left writable. Makes
    // the folder to when from exists. The names copied.
    static QStringList CopySampleLists(const QString& from, const QString& to);
};
