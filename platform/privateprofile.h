#pragma once

// The private-profile calls: each call reads the file at path afresh and a
// write rewrites it at once, with the semantics callers of these calls rely
// on. Code that reads or writes many values of one file should load a
// ProfileFile instead.
//
// Buffer reads copy at most size - 1 characters and a NUL and return the
// number copied without the NUL. List reads (section names, key names, a
// section's lines) give each item followed by a NUL and one more NUL at the
// end; when the buffer is too small the list is cut, ended with two NULs,
// and size - 2 is returned.

#include <QChar>
#include <QString>
#include <QStringList>

namespace halv {

class PrivateProfile {
public:
    // The value of key, or defaultValue without its trailing blanks when the
    // file, section or key is missing.
    static int getString(const QString& section, const QString& key, const QString& defaultValue,
                         QChar* buffer, int size, const QString& path);
    // The same text as a string, cut as a buffer of size characters cuts it.
    static QString getString(const QString& section, const QString& key, const QString& defaultValue,
                             int size, const QString& path);

    // The value's leading signed decimal number (0 when it has none), or
    // defaultValue when the key is missing.
    static int getInt(const QString& section, const QString& key, int defaultValue, const QString& path);

    // Sets the value in place, or adds key and section at their ends; the
    // file is created when missing. Nothing is ever removed. False when the
    // names cannot be stored (see ProfileFile::setValue) or the file cannot
    // be written.
    static bool writeString(const QString& section, const QString& key, const QString& value,
                            const QString& path);

    // List reads into buffers (see above).
    static int getSectionNames(QChar* buffer, int size, const QString& path);
    static int getKeyNames(const QString& section, QChar* buffer, int size, const QString& path);
    static int getSection(const QString& section, QChar* buffer, int size, const QString& path);

    // The buffer rules on their own, for callers that hold the text already.
    static int copyString(const QString& text, QChar* buffer, int size);
    static int copyList(const QStringList& items, QChar* buffer, int size);
};

} // namespace halv
