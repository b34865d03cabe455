#pragma once

// The suite's delimited text files: fields joined by one delimiter, each put
// through the window's own quoting rule, and the file written in one of the
// export dialogs' modes. Overwriting writes a temporary file beside the
// target and renames it over the old one, so a failed export leaves the old
// file as it was; appending adds to the end in the encoding the file already
// has, and a failed append takes back what it added. Every failure is logged
// once, in the caller's category, and its reason handed back.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;
class QLoggingCategory;

namespace halv {

class DelimitedTextFile {
public:
    enum class Mode {
        Overwrite,
        Append,         // creates the file when it is missing
        AppendExisting, // adds only to a file that exists
    };
    // Refused: the path names a pipe, a device, a socket, a folder or a loop
    // of links, or a read-only file, which is left as it was; the reason
    // names which.
    enum class Result { Ok, OpenFailed, WriteFailed, Refused };
    // How the body's bytes are encoded.
    enum class Encoding { Utf8, Latin1 };

    // A field's text as it stands in a line of the given delimiter.
    using Quoting = QByteArray (*)(const QByteArray& field, char delimiter);

    // The rules the suite's windows use.
    // As it is.
    static QByteArray AsIs(const QByteArray& field, char delimiter);
    // Quoted (quotes doubled) when it holds the delimiter, a quote or a line break.
    static QByteArray QuotedWhenNeeded(const QByteArray& field, char delimiter);
    // Line breaks become blanks; with a comma every field is quoted (quotes
    // doubled), with another delimiter that delimiter becomes a blank.
    static QByteArray QuotedWithComma(const QByteArray& field, char delimiter);

    DelimitedTextFile(char delimiter, Quoting quoting) : m_delimiter(delimiter), m_quoting(quoting) {}

    // One line of fields, without its end.
    QByteArray Line(const QList<QByteArray>& fields) const;
    char Delimiter() const { return m_delimiter; }

    // Writes to path what body puts into the device (false: a write failed),
    // its bytes in encoding. An append to a file that holds text in the
    // other encoding is converted to that file's; one the file's Latin-1
    // cannot hold is refused.
    static Result Write(const QString& path, Mode mode, const std::function<bool(QIODevice&)>& body,
                        const QLoggingCategory& category, QString* errorText = nullptr,
                        Encoding encoding = Encoding::Utf8);

    // The encoding of the text a file holds: nullopt when it holds no byte
    // above 127 (or cannot be read), UTF-8 when it is valid UTF-8, else Latin-1.
    static std::optional<Encoding> FileEncoding(QIODevice& file);

private:
    char m_delimiter;
    Quoting m_quoting;
};

} // namespace halv
