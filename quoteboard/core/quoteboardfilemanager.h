#pragma once

// A watch list's file and the program's per-user settings. The file is 19
// "key=value" lines ended by CR LF; the older INI form is imported. The
// settings live under "Software\Halv\HalvNyro\Applications\Quoteboard", are
// read when the manager is made and written when the program ends.

#include <QByteArray>
#include <QString>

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

    // withRegistry false: the built-in settings, never read or written
    // (for tools that read and write lists only).
    explicit CQuoteboardFileManager(bool withRegistry = true);
    virtual ~CQuoteboardFileManager();

    void LoadSettings();
    // Takes the document's window and grid values, then writes all 17
    // values into the key when it exists.
    void SaveSettings();
    // Remembers the document and gives it the new-list defaults.
    void ApplyToDocument(CListDocument& document);
    Settings& GetSettings() { return m_settings; }

    // The whole file text of the document.
    QString BuildListText();
    // The text as the file holds it: single bytes where every character fits.
    static QByteArray EncodeListText(const QString& text);
    void ReadListLine(const QString& line);
    // Reads a list file the way the document's load does: the display
    // defaults, then 100-byte chunks cut into lines (CR LF or LF); a line
    // beginning with "[" hands the whole file to the import. False only when
    // the file cannot be read.
    bool ReadListFile(const QString& path);
    bool ReadListStream(QIODevice& file, const QString& path);
    // The older INI form, from the file at path or from its bytes.
    bool ImportIniList(const QString& path);
    void ImportIniText(const QByteArray& bytes);
    // Writes the document to path: a temporary file renamed over it. False,
    // with the old file whole, when it cannot be written.
    bool WriteListFile(const QString& path);
    // WriteListFile, then
    // stores its folder as "My Watch Lists", and writes and reloads the
    // settings. False, with nothing changed, when the file cannot be written.
    bool SaveListFile(const QString& path);

private:
    CListDocument* m_document = nullptr;
    bool m_withRegistry;
    Settings m_settings;
};

} // namespace halv
