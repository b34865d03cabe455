#pragma once

// One initialisation file held in memory: "[section]" lines followed by
// key=value lines. Sections and keys keep the order and the case they were
// first written in, lookups ignore case, and a changed value is replaced on
// its own line. Comments, blank lines and lines that cannot be read are kept
// as they are, so rewriting a file changes only what was set.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace halv {

class ProfileFile {
public:
    enum class LineEnding { CrLf, Lf };

    // How a line's bytes stand in the file. A line read is written back as
    // its bytes: in the encoding it was read in, with the line end it had
    // (a last line that had none stays without one while it is the file's
    // last, and takes the file's once a line follows it). A line set since the
    // read is written in the file's encoding, with the file's line end,
    // which is the end of its first line.
    struct LineForm {
        enum class End : quint8 { File, CrLf, Lf };
        bool read = false;   // false: set since the read
        bool latin1 = false; // read from bytes that were not UTF-8
        End end = End::File;
        bool operator==(const LineForm&) const = default;
    };
    // A line of a section as it stands, and its form: a writer that moves
    // lines to another place (a section renumbered) puts them back with
    // setSectionLines, and they go back as they were read.
    struct KeptLine {
        QString text;
        LineForm form;
        bool operator==(const KeptLine&) const = default;
    };
    using KeptLines = QList<KeptLine>;

    ProfileFile() = default;

    // Parses file text line by line: a line of valid UTF-8 is read as such,
    // any other as Latin-1 (files written by older releases, or one line
    // another program added), so one such line changes no other. A line not
    // set since is written back as its bytes, with its own line end; a line
    // set is written in UTF-8, or in Latin-1 while it fits in a file whose
    // lines beyond ASCII are all Latin-1, with the line end of the file's
    // first line. Never fails: bad lines are skipped.
    static ProfileFile fromText(const QByteArray& text);

    // Reads the file at path. A missing or unreadable file leaves this empty
    // and returns false; errorString() says why.
    bool load(const QString& path);

    // Writes to a temporary file beside path and renames it over path, so a
    // failed save leaves the old file whole. A file without any write
    // permission counts as read-only and is not replaced; a pipe, a device, a
    // socket, a folder or a loop of links is refused and left as it is.
    bool save(const QString& path);
    // The same with text, this file's toText(), made already.
    bool saveText(const QString& path, const QByteArray& text);

    QByteArray toText() const;

    // The value as the profile read calls give it: blanks around it removed,
    // and one pair of matching enclosing quotes removed.
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& defaultValue) const;

    // A section found once, for a reader that takes many values of it: each
    // call by name searches the table again. Valid until removeSections.
    struct SectionId {
        int index = -1;
        explicit operator bool() const { return index >= 0; }
    };
    // The section the calls by name find: the first of that name. The one
    // behind after is tried first, for a reader that goes through the file
    // in its order.
    SectionId findSection(const QString& section) const;
    SectionId findSection(const QString& section, SectionId after) const;
    std::optional<QString> value(SectionId section, const QString& key) const;
    QString value(SectionId section, const QString& key, const QString& defaultValue) const;
    bool contains(SectionId section, const QString& key) const;
    QStringList sectionLines(SectionId section) const;

    // A missing key gives defaultValue; a present one its leading signed
    // decimal number, 0 when it starts with none.
    int intValue(const QString& section, const QString& key, int defaultValue) const;

    // Sets a value, adding the section at the end of the file and the key
    // after the section's last key when they are new. A line that reads back
    // as the value already stays as it is; a value the read would change
    // (blanks or a pair of quotes around it) is written in quotes of its own,
    // so it reads back as given. Refuses (false) names
    // that the file could not give back: empty names, a section holding ']',
    // a key holding '=' or starting with ';' or '['. Line feeds in the value
    // become blanks, so a value cannot add lines; a NUL ends it.
    bool setValue(const QString& section, const QString& key, const QString& value);

    // The lines of a section as they stand in the file, header excluded;
    // empty when there is no such section.
    QStringList sectionLines(const QString& section) const;
    // The same, each line with its form.
    KeptLines keptLines(SectionId section) const;
    // Sets a section's lines to lines as keptLines gave them (adding the
    // section at the end when it is new), so what a reader could not use
    // goes back unchanged: each line in its own form, wherever it now
    // stands. False for a name setValue would refuse, or a line that would
    // start a section.
    bool setSectionLines(const QString& section, const KeptLines& lines);
    // Takes out the sections of these names (the first of each name, the one
    // lookups find), header and lines; names the file lacks are passed over.
    void removeSections(const QStringList& sections);

    bool containsSection(const QString& section) const;
    bool contains(const QString& section, const QString& key) const;
    QStringList sectionNames() const;
    // How many names sectionNames() gives, without the list.
    qsizetype sectionCount() const { return filed_; }
    QStringList keys(const QString& section) const;
    QList<std::pair<QString, QString>> entries(const QString& section) const;

    // The end of the file's first line, which lines set take.
    LineEnding lineEnding() const { return lineEnding_; }
    void setLineEnding(LineEnding ending) { lineEnding_ = ending; }
    int skippedLines() const { return skippedLines_; }
    QString errorString() const { return errorString_; }

    // The read form of a stored value (see value()).
    static QString readForm(QStringView stored);
    // Leading signed decimal number of text, 0 when there is none; saturates.
    static int parseInt(const QString& text);
    // One line's bytes as text: valid UTF-8 as such, anything else as
    // Latin-1. Bytes of many lines are decoded line by line, each on its own.
    static QString decodeText(const QByteArray& bytes, bool* latin1 = nullptr);

private:
    // A line read stays a place in the file's text (text_), which holds it
    // as it was read, and takes a string of its own only once it is set: a
    // large file is read and saved without one allocation a line. Key and
    // value are places in its text.
    struct Line {
        QString own; // the text of a line set since the read; null for one read
        QStringView text; // the line as it stands: in text_ or in own, whose data moves with it
        // entries only: the key as written, and the text after '=' (blanks
        // around each left out)
        qsizetype keyFrom = 0, keySize = 0, valueFrom = 0, valueSize = 0;
        bool entry = false;
        LineForm form;

        QStringView key() const { return text.mid(keyFrom, keySize); }
        QStringView value() const { return text.mid(valueFrom, valueSize); }
        // The line as a string: one set since the read holds its own.
        QString string() const { return own.isNull() ? text.toString() : own; }
        static Line entryOf(QStringView key, QStringView value)
        {
            // Built in one allocation: a save writes one for every value.
            QString text;
            text.reserve(key.size() + 1 + value.size());
            text.append(key).append(QLatin1Char('=')).append(value);
            const QStringView view(text);
            return {std::move(text), view, 0, key.size(), key.size() + 1, value.size(), true, {}};
        }
    };
    struct Section {
        QString ownHeader; // the header of a section added since the read
        QStringView header; // the "[name]" line, in text_ or ownHeader; empty for the lines before the first section
        qsizetype nameFrom = 0, nameSize = 0; // the name's place in the header, blanks left out
        bool valid = false; // false: lines before any section, or after a bad section line
        LineForm headerForm;
        bool first = false; // the first of its name: the one lookups find
        std::vector<Line> lines;
        // Folded key -> first line holding it; built only once the section
        // is long enough for a walk of its lines to cost more.
        QHash<QString, int> keyIndex;
        int lastEntry = -1;

        QStringView name() const { return QStringView(header).mid(nameFrom, nameSize); }
    };

    static QString fold(const QString& name);
    // fold() into a buffer of the thread's, for lookups: valid until the
    // thread's next call.
    static const QString& foldForLookup(QStringView name);
    static bool sameName(QStringView a, QStringView b);
    // The line of the section's first entry of key (trimmed), or -1.
    static int findKey(const Section& section, QStringView key);
    // Files an entry line just added or inserted at the section's end of keys.
    static void indexKey(Section& section, int line);
    const Line* findEntry(int section, const QString& key) const;
    // The first section of that name, or -1.
    int lookup(QStringView name) const;
    // latin1Lines: the numbers (from 0, ascending) of the lines read as Latin-1.
    void parse(const QString& text, const std::vector<qsizetype>& latin1Lines = {});
    void addLine(QStringView text, LineForm form);
    // How a line set since the read is written.
    QByteArray encodeSet(QStringView text) const;
    // The bytes of a line and its end, as its form says.
    void put(QByteArray& bytes, QStringView text, LineForm form) const;
    QLatin1StringView endOf(QStringView text, LineForm form) const;
    // The line text as a line of section: an entry, or kept as it stands.
    // The line's text is text: the caller keeps what holds it.
    static Line makeLine(QStringView text, bool validSection);
    static bool isBadSectionName(const QString& name);
    // value as written, so that it reads back as value.
    static QString protect(const QString& value);
    // Files a valid section's name, unless a section of that name is filed.
    void fileSection(int section);
    // A table of room slots for the sections filed so far.
    void refile(std::size_t room);
    // The first section of that (valid) name, added at the end when new.
    Section& sectionForWrite(const QString& name);

    QString text_; // the text read, which the lines read are places in; never changed
    std::vector<Section> sections_;
    // The first section of each name, by the hash of its folded name, open
    // addressed (-1: free): no string of its own for each of a large file's
    // names, and none made to look one up.
    struct Slot {
        std::size_t hash = 0;
        int section = -1;
    };
    std::vector<Slot> slots_;
    qsizetype filed_ = 0;
    int lastWritten_ = -1; // the section sectionForWrite() gave last
    LineEnding lineEnding_ = LineEnding::CrLf;
    bool bom_ = false;
    bool latin1_ = false; // lines set are written in Latin-1 where they fit
    bool mixed_ = false; // some line was read as Latin-1
    int skippedLines_ = 0;
    QString errorString_;
};

} // namespace halv
