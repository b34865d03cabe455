#pragma once

// A watch list's file and the program's per-user settings. The file is 19
// "key=value" lines ended by CR LF; the older INI form is imported. The
// settings live under "Software\Halv\HalvNyro\Applications\Quoteboard", are
// read when the manager is made, and those changed are written when the
// program ends.

#include "quoteboard/core/listfilestamp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <cstdint>

class QIODevice;

namespace halv {

class CListDocument;

class CQuoteboardFileManager {
public:
    // The program's settings, with their defaults.
    struct Settings {
        QString myListsFolder;
        QString backupsFolder;
        uint32_t autoBackup = 1;
        uint32_t useWizard = 1;
        uint32_t showTips = 1;
        uint32_t runCounts = 0;
        uint32_t backupInterval;
        QString defaultColumnNames;
        uint32_t leftPosition = 0;
        uint32_t topPosition = 0;
        uint32_t height;
        uint32_t width;
        uint32_t showMaximized = 0;
        uint32_t moveOnReturn = 1;
        uint32_t showEllipsis = 0;
        uint32_t showGridLines = 1;
        uint32_t showShading = 1;
        Settings();
        bool operator==(const Settings&) const = default;
    };

    // What the last read left out.
    struct ReadReport {
        int linesNotUnderstood = 0; // without "=" or with an unknown key; kept for the save
        int olderLinesKept = 0;     // the older form's own, with no place in the current form; kept
        int linesTooLong = 0;       // over kMaxListLine bytes, a kept line's mark not counted
        int itemsSkipped = 0;       // items of values, rows beyond the last list row among them
        QStringList alertsKept;     // alerts with a field not of its kind; kept for the save
        QString cutLine;            // the key of a last line that ends inside an item
        // Something to tell: left out, or kept without being used.
        bool HasLosses() const { return HasLeftOut() || linesNotUnderstood > 0 || !alertsKept.isEmpty(); }
        // Something a save does not write back.
        bool HasLeftOut() const { return linesTooLong + itemsSkipped > 0 || !cutLine.isEmpty(); }
    };

    // withRegistry false: the built-in settings, never read or written
    // (for tools that read and write lists only).
    explicit CQuoteboardFileManager(bool withRegistry = true);
    virtual ~CQuoteboardFileManager();

    void LoadSettings();
    // Takes the document's window and grid values, then writes into the key,
    // when it exists, those of the 17 values that changed here since the
    // last load or save, and those the key lacks.
    void SaveSettings();
    // Remembers the document and gives it the new-list defaults.
    void ApplyToDocument(CListDocument& document);
    Settings& GetSettings() { return m_settings; }

    // The whole file text of the document, its kept lines as read.
    QString BuildListText();
    // The file's bytes: the list's lines encoded (EncodeListText), then the
    // kept lines as the file held them.
    QByteArray BuildListBytes();
    // The text as the file holds it: single bytes where every character fits.
    static QByteArray EncodeListText(const QString& text);
    // False when the line is not understood (no "=", or an unknown key).
    bool ReadListLine(const QString& line);
    // True when the file holds at least one line of a list (or is of the
    // older form); else why names the cause. Reads only up to that line.
    static bool IsListFile(const QString& path, QString& why);
    // Reads a list file the way the document's load does: the display
    // defaults, then chunks cut into lines (CR LF, LF or CR alone); a line
    // beginning with "[" hands the whole file to the import. False only when
    // the file cannot be read (why says why). Remembers the file's stamp.
    bool ReadListFile(const QString& path, QString* why = nullptr);
    bool ReadListStream(QIODevice& file, const QString& path);
    const ReadReport& LastRead() const { return m_lastRead; }
    // The text for the user of what the last read left out; empty when nothing.
    QString LossText(const QString& path) const;
    // True when the file at path is the one last read or written and has
    // been changed since by someone else.
    bool ChangedOnDisk(const QString& path) const;
    // True when path is where the file last read or written was, and no
    // file is there now: moved or deleted by someone else.
    bool GoneFromDisk(const QString& path) const;
    // The older INI form, from the file at path, an open file or its bytes.
    // The lines it has no use for are kept, to be written after the list's.
    bool ImportIniList(const QString& path);
    bool ImportIniStream(QIODevice& file);
    void ImportIniText(const QByteArray& bytes);
    // Writes the document to path: a temporary file renamed over it. False,
    // with the old file whole, when it cannot be written; LastError() then
    // holds the system's reason. A file whose last read left out lines too
    // long to read is not written over (they would be lost).
    bool WriteListFile(const QString& path);
    QString LastError() const { return m_lastError; }
    // WriteListFile, then
    // stores its folder as "My Watch Lists", and writes and reloads the
    // settings. False, with nothing changed, when the file cannot be written.
    bool SaveListFile(const QString& path);

private:
    // The last line of a file without its line end: the length of its bytes
    // without the unfinished last item of an item value (told in the report).
    size_t WithoutCutItem(const char* line, size_t length);
    // The section of an older list that is the list's own; nullopt when the
    // file has none. Reads file from where it stands to its end.
    static std::optional<QString> OlderListSection(QIODevice& file);
    // Keeps a line no reader took, counting it as the older form's own or
    // as one not understood.
    void KeepLine(const QString& line, const QByteArray& bytes);
    // The list's own 19 lines.
    QString ListLinesText();
    // text followed by the kept lines, decoded.
    QString WithKeptLines(QString text) const;


    CListDocument* m_document = nullptr;
    bool m_withRegistry;
    Settings m_settings;
    // The settings as last loaded or saved: what differs is what this program changed.
    Settings m_asRead;
    ReadReport m_lastRead;
    QString m_lastError;
    // The list's name an older form's line gave during the read.
    QString m_olderName;
    // The file whose last read left out lines too long to read (its
    // canonical path), and how many: a save over it is refused.
    QString m_overlongPath;
    int m_overlongLines = 0;
    // The file last read or written, as it was then.
    QString m_stampPath;
    CListFileStamp m_stamp;
};

} // namespace halv
