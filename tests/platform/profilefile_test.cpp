/*
 * Checks ProfileFile from text in memory to files on disk: fromText parses bytes into sections and
 * lines, value and its kin look keys up, setValue and setSectionLines edit, and toText gives back
 * the bytes that a save writes. The rule behind most tests is that a line nobody set comes back
 * byte for byte, with its own encoding, blanks and line end, while a line that was set must read
 * back as given. The later tests make saving fail, through permissions, a locked folder or a full
 * disk, and check that the old file is still whole and no temporary file is left beside it.
 */
#include "platform/profilefile.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using halv::ProfileFile;

namespace {

// The bytes come unchanged, so line ends and encodings can be compared; a file that cannot be
// opened gives an empty array.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT_TRUE leaves only this helper, not the test that called it: the test is marked as
// failed but runs on. The file is closed on return, so a load right after it sees all the bytes.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// One lookup in a text of its own. In expected, std::nullopt means the key is not found, while an
// empty QString means it is there with nothing after the equals sign.
struct ReadCase {
    const char* text;
    const char* section;
    const char* key;
    std::optional<QString> expected;
};

} // namespace

TEST(ProfileFile, ReadsValuesAsTheProfileCallsDo)
{
    // Names match in any case, and blanks around names and values are dropped. Only the first
    // equals sign parts key from value, so k=a=b gives a=b. Quotes go only as a matching pair, so
    // a value that opens with a double and closes with a single one keeps both. Of sections with
    // the same name only the first is searched: j in the second [l] is not found. The bytes C3 A9
    // and the lone byte E9 both read as é, the first as UTF-8, the second as Latin-1.
    const ReadCase cases[] = {
        {"[A]\r\nk=v\r\n", "A", "k", QStringLiteral("v")},
        {"[Sec]\nKey=v\n", "sEC", "kEY", QStringLiteral("v")},
        {"[ Sort Asc ]\n  Sort Key Top  =  Last Price  \n", "Sort Asc", "Sort Key Top", QStringLiteral("Last Price")},
        {"[AAPL: Transaction #1]\nTransName=AAPL\n", "aapl: transaction #1", "TransName", QStringLiteral("AAPL")},
        {"[Investment #12 Info]\nNumOfTrans=3\n", "Investment #12 Info", "NumOfTrans", QStringLiteral("3")},
        {"[L]\n#Banks=1\n", "L", "#Banks", QStringLiteral("1")},
        {"[L]\nTime: Open=9:30\n", "L", "Time: Open", QStringLiteral("9:30")},
        {"[L]\nk=a=b\n", "L", "k", QStringLiteral("a=b")},
        {"[L]\nk=\n", "L", "k", QString()},
        {"[L]\nk=\"x y\"\n", "L", "k", QStringLiteral("x y")},
        {"[L]\nk='x'\n", "L", "k", QStringLiteral("x")},
        {"[L]\nk=\"x'\n", "L", "k", QStringLiteral("\"x'")},
        {"[L]\nk=1\nK=2\n", "L", "k", QStringLiteral("1")},
        {"[L]\nk=1\n[l]\nk=2\nj=3\n", "L", "k", QStringLiteral("1")},
        {"[L]\nk=1\n[l]\nj=3\n", "L", "j", std::nullopt},
        {"[L]\nk=1\n", "L", "missing", std::nullopt},
        {"[L]\nk=1\n", "M", "k", std::nullopt},
        {"[M]\n[L]\nk=1\n", "M", "k", std::nullopt},
        {"k=1\n[L]\n", "L", "k", std::nullopt},
        {"[L]\n;k=1\n", "L", "k", std::nullopt},
        {"[L]\n;k=1\n", "L", ";k", std::nullopt},
        {"[L] trailing text\nk=1\n", "L", "k", QStringLiteral("1")},
        {"[L]\nk=1", "L", "k", QStringLiteral("1")},
        {"[L]\r\nk=caf\xC3\xA9\r\n", "L", "k", QStringLiteral(u"caf\u00e9")},
        {"[L]\r\nk=caf\xE9\r\n", "L", "k", QStringLiteral(u"caf\u00e9")},
        {"\xEF\xBB\xBF[L]\r\nk=1\r\n", "L", "k", QStringLiteral("1")},
        // A bad section line starts a section nobody can read, so its keys
        // are not taken for the section before it.
        {"[A]\na=1\n[Bad\nb=2\n", "A", "b", std::nullopt},
        {"[A]\na=1\n[]\nb=2\n", "A", "b", std::nullopt},
        {"[A]\na=1\n[Bad\nb=2\n", "A", "a", QStringLiteral("1")},
    };
    // The names go through fromUtf8 because the test's own strings are UTF-8, whatever encoding
    // the text under test has.
    for (const ReadCase& c : cases) {
        const ProfileFile file = ProfileFile::fromText(QByteArray(c.text));
        EXPECT_EQ(file.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), c.expected)
            << "text: " << c.text << " section: " << c.section << " key: " << c.key;
    }
}

TEST(ProfileFile, IntValues)
{
    // Digits are read up to the first character that is none, so 12abc gives 12 and abc gives 0.
    // Numbers too large for an int stop at its limits, and quotes are taken away before the number
    // is read.
    const ProfileFile file = ProfileFile::fromText(
        "[N]\na=12\nb= -7 \nc=+3\nd=12abc\ne=abc\nf=\ng=99999999999\nh=-99999999999\ni=\"5\"\n");
    // The default of 42 is for a missing key only: e and f are there without a number and give 0.
    const std::pair<const char*, int> cases[] = {
        {"a", 12}, {"b", -7}, {"c", 3}, {"d", 12}, {"e", 0}, {"f", 0},
        {"g", INT_MAX}, {"h", INT_MIN}, {"i", 5}, {"missing", 42},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(file.intValue(QStringLiteral("N"), QString::fromLatin1(key), 42), expected) << key;
    // A missing section gives the default just as a missing key does.
    EXPECT_EQ(file.intValue(QStringLiteral("None"), QStringLiteral("a"), -1), -1);
}

TEST(ProfileFile, UnchangedFileIsWrittenBackAsRead)
{
    // Between them these hold what a rewrite could lose: comments, empty lines, blanks around
    // names and values, a line that is no key, and a byte order mark.
    const QByteArray texts[] = {
        "; list of lists\r\n\r\n[QuoteboardName]\r\nQuoteboardName=Tech\r\n\r\n[Tech]\r\n  Font = Arial \r\nnot a key\r\n",
        "[A]\nk=v\n;comment\n\n[B]\nx = y\n",
        "\xEF\xBB\xBF[A]\nk=v\n",
    };
    for (const QByteArray& text : texts)
        EXPECT_EQ(ProfileFile::fromText(text).toText(), text);
    // A last line without a line end stays so while it is the last; a line
    // after it (a value added, a section added) gives it the file's.
    const struct {
        const char* text;
        // Null when the text is only read and written back; otherwise the section in which key is
        // set to w.
        const char* section;
        const char* key;
        const char* saved;
    } unended[] = {
        {"[A]\nk=v", nullptr, nullptr, "[A]\nk=v"},
        {"[A]\r\nk=v\r\n[B]", nullptr, nullptr, "[A]\r\nk=v\r\n[B]"},
        {"[A]\r\nk=v\r\nTransDa", nullptr, nullptr, "[A]\r\nk=v\r\nTransDa"},
        {"[A]\r\nk=v", "A", "k", "[A]\r\nk=w\r\n"},
        {"[A]\r\nk=v", "A", "n", "[A]\r\nk=v\r\nn=w\r\n"},
        {"[A]\nk=v", "B", "n", "[A]\nk=v\n[B]\nn=w\n"},
        {"[A]\nk=v\n[B]", "B", "n", "[A]\nk=v\n[B]\nn=w\n"},
        // Cut between the two bytes of a line end: the carriage return stays
        // the line's, also with a line after it.
        {"[A]\nk=v\nx\r", nullptr, nullptr, "[A]\nk=v\nx\r"},
        {"[A]\nk=v\nx\r", "B", "n", "[A]\nk=v\nx\r\r\n[B]\nn=w\n"},
    };
    // In the last case the file's lines end in LF, yet the line x with its carriage return gets CR
    // LF. With LF alone the bytes would be x, CR, LF, and the next read would take the carriage
    // return for part of the line end.
    for (const auto& c : unended) {
        SCOPED_TRACE(c.text);
        ProfileFile file = ProfileFile::fromText(c.text);
        if (c.section)
            ASSERT_TRUE(file.setValue(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QStringLiteral("w")));
        EXPECT_EQ(file.toText(), QByteArray(c.saved));
        // The saved text must hold the same lines in section A when read again, which catches an
        // end that was glued onto a line or taken from it.
        EXPECT_EQ(ProfileFile::fromText(file.toText()).sectionLines(QStringLiteral("A")), file.sectionLines(QStringLiteral("A")));
    }

    // Latin-1 whose last byte starts a UTF-8 sequence: read as Latin-1 to the
    // end, not cut at the byte that looked like the start of a character.
    for (const QByteArray& text : {QByteArray("[A]\nk=Caf\xE9"), QByteArray("[A]\nk=Caf\xE9\n"),
                                   QByteArray("[A]\nk=Z\xFCrich \xC3")}) {
        // Starts as false, so the expectation below proves that decodeText set it.
        bool latin1 = false;
        const QString decoded = ProfileFile::decodeText(text, &latin1);
        EXPECT_TRUE(latin1) << text.constData();
        EXPECT_EQ(decoded, QString::fromLatin1(text));
        const ProfileFile file = ProfileFile::fromText(text);
        // The 6 bytes skipped are [A], the line feed and k=, which leaves the value; trimmed takes
        // off the line feed that one of the texts has.
        EXPECT_EQ(file.value(QStringLiteral("A"), QStringLiteral("k")), QString::fromLatin1(text.mid(6)).trimmed());
        EXPECT_EQ(file.toText(), text);
    }
}

// Each line is read in its own encoding: one line that is not UTF-8 (a
// Latin-1 note, a last line cut inside a character) changes no other, and a
// save writes every line it did not set back as its bytes.
TEST(ProfileFile, EachLineKeepsItsOwnEncoding)
{
    // The same kind of accented text in both encodings, so that a wrong guess for one line shows
    // as garbled letters in another.
    const QByteArray cafe("CAF\xC3\x89");                 // UTF-8
    const QByteArray societe("Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale");
    const QByteArray note("Caf\xE9 cr\xE8me");            // Latin-1
    const QByteArray cut(";Zzz=\xC3\x9Cnknown \xE2\x82"); // UTF-8 cut inside its last character
    const struct {
        const char* what;
        QByteArray text;
    } files[] = {
        {"a Latin-1 line among UTF-8 ones",
         "[A]\r\nSymbol=" + cafe + "\r\nName=" + societe + "\r\nNote=" + note + "\r\nPlain=x\r\n"},
        {"a last line cut inside a character", "[A]\nSymbol=" + cafe + "\nName=" + societe + "\nNote=" + note
                                                   + "\nPlain=x\n" + cut},
        {"a Latin-1 section name", "[A]\nSymbol=" + cafe + "\nName=" + societe + "\nNote=" + note
                                       + "\nPlain=x\n[Caf\xE9]\nk=v\n"},
    };
    // Each text is read, written back untouched, then edited and read once more; the Latin-1 line
    // must come through all of it.
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        const ProfileFile file = ProfileFile::fromText(f.text);
        const QString a = QStringLiteral("A");
        EXPECT_EQ(file.value(a, QStringLiteral("Symbol")), QString::fromUtf8(cafe));
        EXPECT_EQ(file.value(a, QStringLiteral("Name")), QString::fromUtf8(societe));
        EXPECT_EQ(file.value(a, QStringLiteral("Note")), QString::fromLatin1(note));
        const QByteArray& whole = f.text;
        EXPECT_EQ(file.toText(), whole);

        // An edit that needs UTF-8, and one that Latin-1 could hold: only
        // their lines change.
        ProfileFile edited = file;
        // The euro sign has no place in Latin-1, so this line can only be UTF-8.
        ASSERT_TRUE(edited.setValue(a, QStringLiteral("Plain"), QStringLiteral("10 €")));
        // Latin-1 could hold this one, but the expected bytes are UTF-8: one Latin-1 line does not
        // make the whole file Latin-1.
        ASSERT_TRUE(edited.setValue(a, QStringLiteral("Added"), QStringLiteral("Zürich")));
        const QByteArray saved = edited.toText();
        QByteArray expected = whole;
        // The three texts differ in their line ends, and the lines set must follow the text they
        // are in.
        const QByteArray eol = f.text.contains("\r\n") ? "\r\n" : "\n";
        // The new key goes directly after Plain, the last key of section A, and so ahead of the
        // cut comment line in the second text and of the next section in the third.
        expected.replace("Plain=x" + eol, "Plain=10 \xE2\x82\xAC" + eol + "Added=Z\xC3\xBCrich" + eol);
        EXPECT_EQ(saved, expected);
        // The mixed bytes must read back correctly too, with the Latin-1 note still between UTF-8
        // lines.
        const ProfileFile again = ProfileFile::fromText(saved);
        EXPECT_EQ(again.value(a, QStringLiteral("Symbol")), QString::fromUtf8(cafe));
        EXPECT_EQ(again.value(a, QStringLiteral("Name")), QString::fromUtf8(societe));
        EXPECT_EQ(again.value(a, QStringLiteral("Note")), QString::fromLatin1(note));
        EXPECT_EQ(again.value(a, QStringLiteral("Plain")), QStringLiteral("10 €"));
        EXPECT_EQ(again.value(a, QStringLiteral("Added")), QStringLiteral("Zürich"));
    }
}

// A file of an older release, Latin-1 throughout, stays Latin-1 while what
// is set fits; a line Latin-1 cannot hold is UTF-8 alone.
TEST(ProfileFile, ALatin1FileStaysLatin1LineByLine)
{
    const QByteArray text("[A]\nName=Z\xFCrich\nOther=M\xFCnchen\n");
    ProfileFile file = ProfileFile::fromText(text);
    // The è fits into Latin-1 and becomes the single byte E8, as the rest of the file would have
    // it.
    ASSERT_TRUE(file.setValue(QStringLiteral("A"), QStringLiteral("Name"), QStringLiteral("Genève")));
    EXPECT_EQ(file.toText(), QByteArray("[A]\nName=Gen\xE8ve\nOther=M\xFCnchen\n"));
    // Now the line turns to UTF-8 while Other keeps its Latin-1 byte FC.
    ASSERT_TRUE(file.setValue(QStringLiteral("A"), QStringLiteral("Name"), QStringLiteral("5 €")));
    EXPECT_EQ(file.toText(), QByteArray("[A]\nName=5 \xE2\x82\xAC\nOther=M\xFCnchen\n"));
    // Latin-1 bytes that would read as UTF-8 go in UTF-8.
    ASSERT_TRUE(file.setValue(QStringLiteral("A"), QStringLiteral("Name"), QStringLiteral("Ã©")));
    // In Latin-1 this value would be the bytes C3 A9, which the next read would take for a UTF-8
    // é. Only the value read back shows that the two characters survived.
    const ProfileFile again = ProfileFile::fromText(file.toText());
    EXPECT_EQ(again.value(QStringLiteral("A"), QStringLiteral("Name")), QStringLiteral("Ã©"));
    EXPECT_EQ(again.value(QStringLiteral("A"), QStringLiteral("Other")), QStringLiteral("München"));
}

// The read takes blanks and one pair of enclosing quotes away: a value set
// reads back as given, and a line that reads as the value set stays as it is.
TEST(ProfileFile, ValuesReadBackAsSet)
{
    // Values that a plain write would change on the next read: enclosing quotes and outer blanks
    // would be taken away. The unpaired quotes and the plain word need no such care and are here
    // to show they get through as well.
    const QString values[] = {
        QStringLiteral("\"keep my quotes\""), QStringLiteral("'Smith'"), QStringLiteral("\"\""),
        QStringLiteral("  padded  "),         QStringLiteral("\"open"),  QStringLiteral("it's"),
        QStringLiteral("'"),                  QStringLiteral("plain"),
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        ProfileFile file = ProfileFile::fromText("[A]\nOld=1\n");
        // New takes the way of a key that is added, Old below the way of a line that is replaced;
        // both must protect the value.
        ASSERT_TRUE(file.setValue(QStringLiteral("A"), QStringLiteral("New"), value));
        ASSERT_TRUE(file.setValue(QStringLiteral("A"), QStringLiteral("Old"), value));
        const ProfileFile again = ProfileFile::fromText(file.toText());
        EXPECT_EQ(again.value(QStringLiteral("A"), QStringLiteral("New")), value);
        EXPECT_EQ(again.value(QStringLiteral("A"), QStringLiteral("Old")), value);
    }
    // Blanks, quotes and a tab that the read takes away. Setting the values they already read as
    // must not tidy the lines.
    const QByteArray kept("[A]\nName = \"Smith & Co\" \nTab=\tx\n");
    ProfileFile file = ProfileFile::fromText(kept);
    ASSERT_TRUE(file.setValue(QStringLiteral("A"), QStringLiteral("Name"), QStringLiteral("Smith & Co")));
    ASSERT_TRUE(file.setValue(QStringLiteral("A"), QStringLiteral("Tab"), QStringLiteral("x")));
    EXPECT_EQ(file.toText(), kept);
}

TEST(ProfileFile, WritesReplaceInPlaceAndKeepOrder)
{
    ProfileFile file = ProfileFile::fromText("[Portfolio Name]\r\n"
                                             "Portfolio Name=Old\r\n"
                                             "Show Fraction=F\r\n"
                                             "; kept\r\n"
                                             "\r\n"
                                             "[Portfolio Info]\r\n"
                                             "CurrentBalance=1.00\r\n"
                                             "PortfolioType=Regular\r\n");
    // The names are found in any case, and the line keeps the file's spelling of the key, not the
    // caller's.
    EXPECT_TRUE(file.setValue(QStringLiteral("PORTFOLIO NAME"), QStringLiteral("portfolio name"), QStringLiteral("New")));
    // A new key goes after the last key of its section, ahead of the comment and the empty line
    // that close it.
    EXPECT_TRUE(file.setValue(QStringLiteral("Portfolio Name"), QStringLiteral("Sort Asc Top"), QStringLiteral("T")));
    EXPECT_TRUE(file.setValue(QStringLiteral("Portfolio Info"), QStringLiteral("OpeningBalance"), QStringLiteral("5.00")));
    // Replaced where it stands, although OpeningBalance was added after it.
    EXPECT_TRUE(file.setValue(QStringLiteral("Portfolio Info"), QStringLiteral("CurrentBalance"), QStringLiteral("2.50")));
    // A section that is not there yet is added at the end of the file.
    EXPECT_TRUE(file.setValue(QStringLiteral("Investment #1"), QStringLiteral("Investment Symbol"), QStringLiteral("IBM")));
    EXPECT_TRUE(file.setValue(QStringLiteral("IBM: Transaction #1"), QStringLiteral("TransName"), QStringLiteral("IBM")));
    // By now another section follows, so this must find the first one again instead of adding a
    // second.
    EXPECT_TRUE(file.setValue(QStringLiteral("Investment #1"), QStringLiteral("Investment Symbol"), QStringLiteral("MSFT")));

    EXPECT_EQ(file.toText(), QByteArray("[Portfolio Name]\r\n"
                                        "Portfolio Name=New\r\n"
                                        "Show Fraction=F\r\n"
                                        "Sort Asc Top=T\r\n"
                                        "; kept\r\n"
                                        "\r\n"
                                        "[Portfolio Info]\r\n"
                                        "CurrentBalance=2.50\r\n"
                                        "PortfolioType=Regular\r\n"
                                        "OpeningBalance=5.00\r\n"
                                        "[Investment #1]\r\n"
                                        "Investment Symbol=MSFT\r\n"
                                        "[IBM: Transaction #1]\r\n"
                                        "TransName=IBM\r\n"));
    // Names come in file order and in the spelling of the file.
    EXPECT_EQ(file.sectionNames(), (QStringList{"Portfolio Name", "Portfolio Info", "Investment #1", "IBM: Transaction #1"}));
    EXPECT_EQ(file.keys(QStringLiteral("portfolio name")),
              (QStringList{"Portfolio Name", "Show Fraction", "Sort Asc Top"}));
}

TEST(ProfileFile, NewKeysLandInTheFirstOfDuplicateSections)
{
    // [a] is the same name as [A]. The new key must go into the first, because lookups search only
    // that one.
    ProfileFile file = ProfileFile::fromText("[A]\na=1\n[B]\nb=1\n[a]\nc=1\n");
    EXPECT_TRUE(file.setValue(QStringLiteral("A"), QStringLiteral("d"), QStringLiteral("2")));
    EXPECT_EQ(file.toText(), QByteArray("[A]\na=1\nd=2\n[B]\nb=1\n[a]\nc=1\n"));
    // The repeated section is listed once, under its first spelling.
    EXPECT_EQ(file.sectionNames(), (QStringList{"A", "B"}));
}

TEST(ProfileFile, RefusesNamesThatCannotBeReadBack)
{
    // Each of these would read back as something else: a closing bracket ends the section name
    // early, an equals sign ends the key, a leading semicolon makes a comment, a leading bracket
    // starts a section, and a line feed starts a new line.
    const std::pair<QString, QString> refused[] = {
        {QString(), QStringLiteral("k")},
        {QStringLiteral("  "), QStringLiteral("k")},
        {QStringLiteral("a]b"), QStringLiteral("k")},
        {QStringLiteral("a\nb"), QStringLiteral("k")},
        {QStringLiteral("S"), QString()},
        {QStringLiteral("S"), QStringLiteral("a=b")},
        {QStringLiteral("S"), QStringLiteral(";k")},
        {QStringLiteral("S"), QStringLiteral("[k")},
        {QStringLiteral("S"), QStringLiteral("a\r\nb=c")},
    };
    const QByteArray text("[S]\nk=v\n");
    for (const auto& [section, key] : refused) {
        ProfileFile file = ProfileFile::fromText(text);
        EXPECT_FALSE(file.setValue(section, key, QStringLiteral("x"))) << section.toStdString() << "/" << key.toStdString();
        // A refusal must come before any change, so not even an empty section is left behind.
        EXPECT_EQ(file.toText(), text);
    }
}

TEST(ProfileFile, ValuesCannotAddLines)
{
    ProfileFile file = ProfileFile::fromText("[S]\nk=v\n");
    // CR LF and LF each become one blank, so the section and the key inside the value stay plain
    // text on one line.
    EXPECT_TRUE(file.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("a\r\n[T]\nx=1\rb")));
    // The value ends at its first NUL; what follows is dropped.
    EXPECT_TRUE(file.setValue(QStringLiteral("S"), QStringLiteral("n"), QStringLiteral("cut") + QChar(u'\0') + QStringLiteral("rest")));
    // Lines end at a line feed: a lone carriage return stays, and reads back.
    EXPECT_EQ(file.toText(), QByteArray("[S]\nk=a [T] x=1\rb\nn=cut\n"));
    // Asked before and after a reread: neither the object nor the saved text may hold the section.
    EXPECT_FALSE(file.containsSection(QStringLiteral("T")));
    const ProfileFile again = ProfileFile::fromText(file.toText());
    EXPECT_EQ(again.value(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("a [T] x=1\rb"));
    EXPECT_FALSE(again.containsSection(QStringLiteral("T")));
}

TEST(ProfileFile, KeepsTheLineEndingOfTheFile)
{
    ProfileFile lf = ProfileFile::fromText("[S]\nk=v\n");
    EXPECT_EQ(lf.lineEnding(), ProfileFile::LineEnding::Lf);
    // The added section and its key both take LF from the file.
    lf.setValue(QStringLiteral("T"), QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(lf.toText(), QByteArray("[S]\nk=v\n[T]\na=b\n"));

    ProfileFile crlf = ProfileFile::fromText("[S]\r\nk=v\r\n");
    EXPECT_EQ(crlf.lineEnding(), ProfileFile::LineEnding::CrLf);
    crlf.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("w"));
    EXPECT_EQ(crlf.toText(), QByteArray("[S]\r\nk=w\r\n"));

    // With no line to take an end from, an empty file uses CR LF.
    ProfileFile fresh;
    fresh.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(fresh.toText(), QByteArray("[S]\r\nk=v\r\n"));

}

// In a file whose lines end either way, each line read keeps its own end; a
// line set, and a section added, take the end of the file's first line.
TEST(ProfileFile, EachLineKeepsItsOwnLineEnd)
{
    const struct {
        const char* what;
        QByteArray text;
        // In the first text b stood on an LF line and is rewritten with CR LF, because [S] ends
        // so; a=1 above it was not set and keeps its LF.
        QByteArray edited; // after b=3 and a new section
    } files[] = {
        {"first line CR LF", "[S]\r\na=1\nb=2\n; note\n\n[T]\r\nc=3\n",
         "[S]\r\na=1\nb=3\r\n; note\n\n[T]\r\nc=3\n[U]\r\nd=4\r\n"},
        {"first line LF", "[S]\na=1\r\nb=2\r\n; note\r\n\r\n[T]\nc=3\r\n",
         "[S]\na=1\r\nb=3\n; note\r\n\r\n[T]\nc=3\r\n[U]\nd=4\n"},
        {"a Latin-1 line among them", "[S]\r\na=caf\xE9\nb=2\nc=\xC3\xA9t\xC3\xA9\r\n",
         "[S]\r\na=caf\xE9\nb=3\r\nc=\xC3\xA9t\xC3\xA9\r\n[U]\r\nd=4\r\n"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        ProfileFile file = ProfileFile::fromText(f.text);
        EXPECT_EQ(file.value(QStringLiteral("S"), QStringLiteral("b")), QStringLiteral("2"));
        // Checked before the edit, so that a fault in plain reading and writing is not taken for
        // one in setValue.
        EXPECT_EQ(file.toText(), f.text);
        ASSERT_TRUE(file.setValue(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("3")));
        ASSERT_TRUE(file.setValue(QStringLiteral("U"), QStringLiteral("d"), QStringLiteral("4")));
        EXPECT_EQ(file.toText(), f.edited);
    }
}

// Lines a writer moves to another section (sections renumbered) go there as
// they were read: in their encoding and with their line end.
TEST(ProfileFile, LinesMovedToAnotherSectionKeepTheirForm)
{
    // The second transaction mixes everything that has to move along: a Latin-1 line, two LF lines
    // in a file that starts with CR LF, and a comment.
    const QByteArray text("[Name]\r\nName=CAF\xC3\x89\r\n"
                          "[T #1]\r\nNote=one\r\nPrice=1\r\n"
                          "[T #2]\r\nNote=caf\xE9 cr\xE8me\r\nPrice=2\n; by hand\n");
    ProfileFile file = ProfileFile::fromText(text);
    // Taken before the sections change. The list holds each line's text together with its form,
    // that is, encoding and line end.
    const ProfileFile::KeptLines second = file.keptLines(file.findSection(QStringLiteral("T #2")));
    // Note, Price and the comment; the section line is not among them.
    ASSERT_EQ(second.size(), 3);
    EXPECT_EQ(second[0].text, QStringLiteral("Note=café crème"));
    EXPECT_TRUE(second[0].form.latin1);
    EXPECT_EQ(second[1].form.end, ProfileFile::LineForm::End::Lf);
    // Replaces all lines under [T #1] and leaves its own section line alone. The copy comes first
    // and the removal of [T #2] after it, as when entries move up to close a gap.
    ASSERT_TRUE(file.setSectionLines(QStringLiteral("T #1"), second));
    file.removeSections({QStringLiteral("T #2")});
    EXPECT_EQ(file.toText(), QByteArray("[Name]\r\nName=CAF\xC3\x89\r\n"
                                        "[T #1]\r\nNote=caf\xE9 cr\xE8me\r\nPrice=2\n; by hand\n"));
    // The same lines put back where they stand change nothing; a value set
    // over a moved line is written as lines set are.
    ASSERT_TRUE(file.setSectionLines(QStringLiteral("T #1"), second));
    // Price came over with LF; once set it takes CR LF from the file's first line, while the
    // comment after it keeps its LF.
    ASSERT_TRUE(file.setValue(QStringLiteral("T #1"), QStringLiteral("Price"), QStringLiteral("3")));
    EXPECT_EQ(file.toText(), QByteArray("[Name]\r\nName=CAF\xC3\x89\r\n"
                                        "[T #1]\r\nNote=caf\xE9 cr\xE8me\r\nPrice=3\r\n; by hand\n"));
}

TEST(ProfileFile, SkipsMalformedLines)
{
    // Six lines are skipped: the one before any section, the one without an equals sign, the one
    // without a key, the unclosed section line, c=3 below it, and the line with a NUL added next.
    QByteArray text("garbage before sections\n"
                    "[Good]\n"
                    "a=1\n"
                    "no equals sign\n"
                    "=no key\n"
                    "b=2\n"
                    "[Unclosed\n"
                    "c=3\n"
                    "[Next]\n"
                    "d=4\n");
    // The length is given because the text holds a NUL, at which a plain append would stop; it
    // counts ten bytes with the line feed.
    text.append("bin\0ary=5\n", 10);
    text.append("e=6\n");
    const ProfileFile file = ProfileFile::fromText(text);
    EXPECT_EQ(file.skippedLines(), 6);
    EXPECT_EQ(file.sectionNames(), (QStringList{"Good", "Next"}));
    EXPECT_EQ(file.keys(QStringLiteral("Good")), (QStringList{"a", "b"}));
    EXPECT_EQ(file.keys(QStringLiteral("Next")), (QStringList{"d", "e"}));
    // Skipped lines are left out of lookups only; they are still written back.
    EXPECT_EQ(file.toText(), text);
}

TEST(ProfileFile, SaveAndLoadRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Growth.prt"));
    // Loading a file that does not exist fails and has to leave a message.
    ProfileFile missing;
    EXPECT_FALSE(missing.load(path));
    EXPECT_FALSE(missing.errorString().isEmpty());

    writeBytes(path, "[S]\nk=v\n");
    // A mode that a newly made file would hardly get by chance, so that a save which replaces the
    // file must carry it over. The mask used below leaves out Qt's user bits, which speak of
    // whoever runs the test and not of the file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    ProfileFile file;
    ASSERT_TRUE(file.load(path));
    file.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("w"));
    ASSERT_TRUE(file.save(path)) << file.errorString().toStdString();
    EXPECT_EQ(readBytes(path), QByteArray("[S]\nk=w\n"));
    // The owner, group and other bits, as the old file had them.
    EXPECT_EQ(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Growth.prt"}); // no temporary file left
}

TEST(ProfileFile, ReadOnlyFileIsNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Locked.prt"));
    writeBytes(path, "[S]\nk=v\n");
    // The folder stays writable, so a save that put a new file in place of the old one would
    // succeed unless it looked at the mode first.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ProfileFile file;
    ASSERT_TRUE(file.load(path));
    file.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("w"));
    EXPECT_FALSE(file.save(path));
    EXPECT_EQ(readBytes(path), QByteArray("[S]\nk=v\n"));

    EXPECT_FALSE(file.save(dir.path())); // a folder is no file
}

namespace {

// Makes a folder unwritable even for the superuser (the immutable flag), or
// by its permission bits where that is enough.
class LockedFolder {
public:
    // Tries the permission bits first and the flag only if a file can still be made. When neither
    // works the object exists all the same, so the caller has to ask locked().
    explicit LockedFolder(const QString& path) : path_(path)
    {
        // Reading and entering stay allowed, so the test can still look at the files inside.
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (!canCreateIn())
            return;
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The flags are read first and one bit is added, since setting them replaces the whole
        // set.
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            // Remembered only when the call succeeded, so the destructor takes away no flag that
            // was not set here.
            immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // Opens the folder, and the test's temporary folder can then be removed. The lock must
    // therefore be declared after the QTemporaryDir, to be destroyed before it.
    ~LockedFolder()
    {
        // The flag goes first: while it is set, the system refuses the change of permissions
        // below, even to the superuser.
        if (immutable_) {
            const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                // Clears this one bit and keeps the others as they are now.
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Tests the folder anew at each call instead of trusting what the constructor did.
    bool locked() const { return !canCreateIn(); }

private:
    // Really makes a file, because permission bits say little when the superuser runs the test.
    bool canCreateIn() const
    {
        QFile probe(path_ + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        // The file must go again, or the test's listing of the folder would count it.
        probe.remove();
        return true;
    }
    QString path_;
    bool immutable_ = false;
};

} // namespace

TEST(ProfileFile, FailedSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Lists"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Tech.wat");
    writeBytes(path, "[QuoteboardName]\r\nQuoteboardName=Tech\r\n");

    ProfileFile file;
    // Loading and editing come before the lock, so that the save is the only step that can fail.
    ASSERT_TRUE(file.load(path));
    file.setValue(QStringLiteral("QuoteboardName"), QStringLiteral("QuoteboardName"), QStringLiteral("Other"));
    LockedFolder lock(folder);
    if (!lock.locked())
        GTEST_SKIP() << "cannot make a folder unwritable here";
    // The file itself may still be written; it is the folder that takes no new file.
    EXPECT_FALSE(file.save(path));
    EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_EQ(readBytes(path), QByteArray("[QuoteboardName]\r\nQuoteboardName=Tech\r\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Tech.wat"});
}

// A disk full from the start, and one that fills during the write: the save
// is refused with the system's cause, and the old file stays whole.
TEST(ProfileFile, AFullDiskIsNamedAsTheCause)
{
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    const QByteArray old = "[S]\r\nK=old\r\n";
    // The work returns a number instead of using the test macros: 0 is success, and any other
    // number tells which step failed.
    const int status = halvtest::OnSmallDisk(mountPoint, "64k", [&] {
        const QString path = mountPoint + QStringLiteral("/file.ini");
        if (!halvtest::WriteWholeFile(path, old))
            return 1;
        // The first round reports 10 to 13 and the second 20 to 23, so the number names both the
        // round and the check.
        int step = 10;
        for (const qint64 room : {0, 8192}) {
            // The first round has no filler yet, and the failed removal does not matter; in the
            // second it frees the space, so that the next fill leaves the right amount.
            QFile::remove(mountPoint + QStringLiteral("/filler"));
            if (!halvtest::FillDiskLeaving(mountPoint, room))
                return 2;
            ProfileFile file;
            if (!file.load(path))
                return 3;
            // 20,000 bytes of value exceed even the 8,192 left in the second round, so the write
            // begins and cannot end.
            file.setValue(QStringLiteral("S"), QStringLiteral("K"), QString(20000, QLatin1Char('n')));
            if (file.save(path))
                return step;
            if (!file.errorString().contains(QStringLiteral("No space left on device")))
                return step + 1;
            // The old content also serves the next round, which loads this same file.
            if (readBytes(path) != old)
                return step + 2;
            // No half-written temporary stays beside it.
            if (QDir(mountPoint).entryList(QDir::Files).size() != 2)
                return step + 3;
            step += 10;
        }
        return 0;
    });
    // Being unable to mount is no failure of the save, so the test is skipped.
    if (status == halvtest::kNoSmallDisk)
        GTEST_SKIP() << "no small file system could be mounted here";
    EXPECT_EQ(status, 0) << "step that failed: " << status;
}

// A save at every size below and above one buffer, on a disk full from the
// start or filling inside the save's last block: refused with the cause,
// the old file byte for byte.
TEST(ProfileFile, AFullDiskAtEverySizeLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("sizes"));
    const QByteArray old = halvtest::OldFileOfWholeBlocks();
    for (const auto& c : halvtest::kFullDiskCases) {
        SCOPED_TRACE(c.name);
        QByteArray text = "[S]\r\nK=";
        // Fills the text to exactly c.size bytes: 7 are there already and 2 are the line end, so a
        // size of 100 takes 91 letters. The size must be at least 9.
        text += QByteArray(c.size - text.size() - 2, 'n') + "\r\n";
        const int status = halvtest::OnSmallDisk(mountPoint, halvtest::kFullDiskSize, [&] {
            const QString path = mountPoint + QStringLiteral("/file.ini");
            // The old file has to be written before the disk is filled, or there would be no room
            // for it.
            if (!halvtest::WriteWholeFile(path, old) || !halvtest::FillDiskLeaving(mountPoint, c.room))
                return 1;
            // Nothing is loaded: saveText takes the finished bytes, so the size written is exactly
            // the one under test.
            ProfileFile file;
            if (file.saveText(path, text))
                return 2;
            if (!file.errorString().contains(QStringLiteral("No space left on device")))
                return 3;
            // The two files are file.ini and the filler. Hidden ones are counted too, so a
            // leftover whose name starts with a dot would show.
            if (readBytes(path) != old || QDir(mountPoint).entryList(QDir::Files | QDir::Hidden).size() != 2)
                return 4;
            // With the space free again the same object must save the same text, so an earlier
            // failure may not stay with it.
            QFile::remove(mountPoint + QStringLiteral("/filler"));
            return file.saveText(path, text) && readBytes(path) == text ? 0 : 5;
        });
        if (status == halvtest::kNoSmallDisk)
            GTEST_SKIP() << "no small file system could be mounted here";
        EXPECT_EQ(status, 0) << "step that failed: " << status;
    }
}

TEST(ProfileFile, ManyKeysAreIndexed)
{
    ProfileFile file;
    // The value is different for each of the 4,000 keys: key 7 of section 3 holds 3007, so a
    // mix-up of sections or keys shows.
    for (int s = 0; s < 40; ++s)
        for (int k = 0; k < 100; ++k)
            file.setValue(QStringLiteral("Section %1").arg(s), QStringLiteral("Key %1").arg(k), QString::number(s * 1000 + k));
    // The text is parsed afresh, and the names are asked for in another case, so the lookups
    // cannot lean on what the writing left in memory.
    const ProfileFile reread = ProfileFile::fromText(file.toText());
    EXPECT_EQ(reread.sectionNames().size(), 40);
    for (int s = 0; s < 40; ++s)
        for (int k = 0; k < 100; ++k)
            ASSERT_EQ(reread.intValue(QStringLiteral("section %1").arg(s), QStringLiteral("KEY %1").arg(k), -1), s * 1000 + k);
}

// Short sections are searched line by line, long ones through an index; both
// must find the same line: the first of a key, whatever its case.
TEST(ProfileFile, ShortAndLongSectionsFindTheSameLine)
{
    // The padding puts the same lines into a section of 5, 10 and 45 lines, to reach both ways of
    // searching.
    for (const int padding : {0, 5, 40}) {
        SCOPED_TRACE(padding);
        QByteArray text = "[S]\n";
        for (int i = 0; i < padding; ++i)
            text += "pad" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
        // Two pairs that differ only in case, one of them in an accented letter, where comparing
        // ASCII letters alone would miss the match.
        text += "Key=1\nKEY=2\nCl\xC3\xA9=3\nCL\xC3\x89=4\n; note\n";
        ProfileFile file = ProfileFile::fromText(text);
        // Blanks around the key asked for are dropped as well.
        EXPECT_EQ(file.value(QStringLiteral("s"), QStringLiteral(" kEy ")), QStringLiteral("1"));
        EXPECT_EQ(file.value(QStringLiteral("S"), QStringLiteral(u"cl\u00e9")), QStringLiteral("3"));
        // Each pair counts once, so four lines add two entries; the comment adds none.
        EXPECT_EQ(file.entries(QStringLiteral("S")).size(), padding + 2);

        // Only the first line of the pair changes, and it keeps the spelling Key.
        ASSERT_TRUE(file.setValue(QStringLiteral("S"), QStringLiteral("KEY"), QStringLiteral("5")));
        ASSERT_TRUE(file.setValue(QStringLiteral("S"), QStringLiteral("new"), QStringLiteral("6")));
        // Must find the line added just before, so a search index may not be out of date after an
        // addition.
        ASSERT_TRUE(file.setValue(QStringLiteral("S"), QStringLiteral("NEW"), QStringLiteral("7")));
        // KEY=2 stays behind the changed line, and the added key stands once, ahead of the closing
        // comment.
        const QByteArray tail = "Key=5\nKEY=2\nCl\xC3\xA9=3\nCL\xC3\x89=4\nnew=7\n; note\n";
        EXPECT_TRUE(file.toText().endsWith(tail)) << file.toText().constData();
        EXPECT_EQ(file.value(QStringLiteral("S"), QStringLiteral("New")), QStringLiteral("7"));
    }
}
