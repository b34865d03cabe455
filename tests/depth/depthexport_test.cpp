// The depth export's file format from plain records (golden files for comma
// and tab, with and without names, append, unknown symbols, feed texts that
// would shift columns), and the options dialog with its file dialog.
#include "controls/depth/engine/depthdelimitedexport.h"
#include "controls/depth/window/filesavedialog.h"
#include "depthbook.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace halv;
using namespace halv::depth;
using depthtest::Quote;

namespace {

// Three makers on the bid, two on the ask (ARCA quotes only the bid).
std::unique_ptr<CL2SymbolRec> ThreeBidsTwoAsks()
{
    // NITE and GSCO tie at 120.5 with different sizes, so the golden files also pin the order of
    // equal prices. ARCA's zero ask price and size stand for no ask, which is why the ask section
    // has two lines and not three.
    return depthtest::MakeBook({
        {"NITE", 120.5, 300, 120.6, 200, 0, "R", "Knight"},
        {"ARCA", 120.45, 100, 0, 0, 0, "", "Archipelago"},
        {"GSCO", 120.5, 500, 120.7, 100, 'L', "", "Goldman"},
    });
}

// Newest trade first. Its size of 0 must still be written as a field of its own, or Bid and Ask
// would move one column left.
std::vector<sTimeAndSalesRec> TwoTrades()
{
    return {depthtest::Trade("09:30:07", 120.55, 0, 120.5, 120.6),
            depthtest::Trade("09:30:05", 120.5, 100, 120.5, 120.6)};
}

// Returns start followed by what one export wrote. start is taken by value, so the caller's bytes
// stay as they were and can be compared with the result. A null book or null trades is passed on
// as it is and stands for an unknown symbol.
QByteArray Export(DepthDelimitedExport::Delimiter d, bool names, const CL2SymbolRec* book,
                  const std::vector<sTimeAndSalesRec>* trades, QByteArray start = {})
{
    QBuffer buffer(&start);
    // Append puts the write position after the bytes already in start, as when a file on disk is
    // added to.
    EXPECT_TRUE(buffer.open(QIODevice::WriteOnly | QIODevice::Append));
    EXPECT_TRUE(DepthDelimitedExport(d, names).Write(buffer, book, trades));
    return start;
}

} // namespace

TEST(DepthExport, GoldenFilesForCommaAndTabWithAndWithoutNames)
{
    const auto book = ThreeBidsTwoAsks();
    const auto trades = TwoTrades();
    struct Case {
        DepthDelimitedExport::Delimiter delimiter;
        bool names;
        const char* golden;
    };
    for (const Case& c : {Case{DepthDelimitedExport::Comma, true, "export_comma_names.csv"},
                          Case{DepthDelimitedExport::Comma, false, "export_comma.csv"},
                          Case{DepthDelimitedExport::Tab, true, "export_tab_names.txt"},
                          Case{DepthDelimitedExport::Tab, false, "export_tab.txt"}}) {
        const QByteArray file = Export(c.delimiter, c.names, book.get(), &trades);
        depthtest::ExpectGolden(QString::fromLatin1(c.golden), file);
        // The text ends in a line feed, so split gives one empty piece after the last line; size()
        // - 1 is the number of real lines. Without names that is 3 + 2 + 2 = 7.
        const QList<QByteArray> lines = file.split('\n');
        // Names: 1 + 3 bids + 1 + 2 asks, then 1 + 2 trades; every line ends CR LF.
        EXPECT_EQ(lines.size() - 1, c.names ? 10 : 7) << c.golden;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            EXPECT_TRUE(lines[i].endsWith('\r')) << c.golden << " line " << i;
    }
}

TEST(DepthExport, AppendWritesTheNamesAgainAndUnknownSymbolsLeaveSectionsOut)
{
    const auto book = ThreeBidsTwoAsks();
    const auto trades = TwoTrades();
    const QByteArray first = Export(DepthDelimitedExport::Comma, true, book.get(), &trades);
    const QByteArray both = Export(DepthDelimitedExport::Comma, true, book.get(), &trades, first);
    // Byte equality shows that an export doesn't depend on what the device already holds.
    EXPECT_EQ(both, first + first);
    // The ask header starts with "MMID","Ask", so this text occurs once per export.
    EXPECT_EQ(both.count("\"MMID\",\"Bid\""), 2);

    // Only the trades known: no book sections; nothing known: nothing at all.
    const QByteArray tradesOnly = Export(DepthDelimitedExport::Tab, true, nullptr, &trades);
    EXPECT_EQ(tradesOnly, "Time\tPrice\tSize\tBid\tAsk\r\n09:30:07\t120.5500\t0\t120.5000\t120.6000\r\n"
                          "09:30:05\t120.5000\t100\t120.5000\t120.6000\r\n");
    // Export also expects Write to return true here: having nothing to write is no failure.
    EXPECT_EQ(Export(DepthDelimitedExport::Tab, true, nullptr, nullptr), QByteArray());
    EXPECT_EQ(Export(DepthDelimitedExport::Comma, false, nullptr, nullptr, "kept\r\n"), "kept\r\n");
}

TEST(DepthExport, FeedTextsKeepEveryLineToItsColumns)
{
    const DepthDelimitedExport comma(DepthDelimitedExport::Comma, false), tab(DepthDelimitedExport::Tab, false);
    struct Case {
        const char* text;
        const char* comma;
        const char* tab;
    };
    // Comma fields stand in quotes, so only a quote inside them needs doubling, and commas and
    // tabs may stay. Tab fields have no quotes, so a tab becomes a blank. CR and LF each become
    // one blank in both formats, which is why "two" and "lines" end up two blanks apart.
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"Say \"hi\"", "Say \"\"hi\"\"", "Say \"hi\""},
        {"a,b", "a,b", "a,b"},
        {"a\tb", "a\tb", "a b"},
        {"two\r\nlines", "two  lines", "two  lines"},
        {"<b>&amp;!Bid!", "<b>&amp;!Bid!", "<b>&amp;!Bid!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(comma.Field(c.text), QByteArray(c.comma)) << c.text;
        EXPECT_EQ(tab.Field(c.text), QByteArray(c.tab)) << c.text;
    }

    // A whole book line with hostile texts still splits into its nine fields.
    const auto book = depthtest::MakeBook({{"X\"Y", 1.5, 10, 0, 0, 0, "a\tb", "Q \"Co\",\tLtd\r\nTwo"}});
    for (auto d : {DepthDelimitedExport::Comma, DepthDelimitedExport::Tab}) {
        const QByteArray file = Export(d, false, book.get(), nullptr);
        // One CR LF and one line feed in all: the only line end is the one that closes the line,
        // and the one in the maker's name is gone.
        ASSERT_EQ(file.count("\r\n"), 1);
        ASSERT_EQ(file.count('\n'), 1);
        if (d == DepthDelimitedExport::Tab) {
            EXPECT_EQ(file.count('\t'), 8);
        } else {
            // Outside quoted fields there are exactly eight commas.
            int separators = 0;
            bool quoted = false;
            // A doubled quote flips the state twice and so leaves it unchanged: in "Q ""Co"", the
            // comma after Co is still inside the field and isn't counted.
            for (char ch : file) {
                if (ch == '"')
                    quoted = !quoted;
                else if (ch == ',' && !quoted)
                    ++separators;
            }
            EXPECT_EQ(separators, 8);
            // An odd number of quotes would leave the last field open and swallow the lines after
            // it.
            EXPECT_FALSE(quoted);
        }
    }
}

TEST(DepthExportDialog, StartsFromDefaultsAndProposesTheNameAndFileDialog)
{
    QTemporaryDir dir;
    DialogScript script;
    // One answer is enough for both rounds, since only the accepted one gets as far as the file
    // dialog.
    script.answerFile(dir.filePath(QStringLiteral("out.txt")));
    for (int round = 0; round < 2; ++round) {
        CFileSaveDialog dialog(QStringLiteral("IBM"));
        EXPECT_EQ(dialog.Delimiter(), -1);
        EXPECT_EQ(dialog.WriteMode(), -1);
        // The watcher has to exist before DoModal, which doesn't return until this callback has
        // closed the dialog.
        ModalWatcher watcher([&](QWidget* w) {
            // The defaults every time it opens.
            EXPECT_TRUE(w->findChild<QRadioButton*>(QStringLiteral("258"))->isChecked());
            EXPECT_TRUE(w->findChild<QRadioButton*>(QStringLiteral("261"))->isChecked());
            EXPECT_FALSE(w->findChild<QCheckBox*>(QStringLiteral("262"))->isChecked());
            // The first round changes all three choices, so the second would show any that carried
            // over into a new dialog.
            if (round == 0) {
                w->findChild<QRadioButton*>(QStringLiteral("259"))->setChecked(true);
                w->findChild<QRadioButton*>(QStringLiteral("260"))->setChecked(true);
                w->findChild<QCheckBox*>(QStringLiteral("262"))->setChecked(true);
                static_cast<QDialog*>(w)->accept();
            } else {
                static_cast<QDialog*>(w)->reject();
            }
        });
        dialog.DoModal();
        // Without this, a dialog that never opened would skip the checks in the callback
        // unnoticed.
        ASSERT_TRUE(watcher.fired());
        if (round == 0) {
            EXPECT_EQ(dialog.Delimiter(), 1);
            EXPECT_EQ(dialog.WriteMode(), 0);
            EXPECT_EQ(dialog.IncludeNames(), 1);
        }
    }
    const auto files = script.shown(DialogKind::SaveFile);
    ASSERT_EQ(files.size(), 1u); // Cancel asks for no file
    // The proposed name is the symbol, then TS, then the extension of the chosen delimiter: 1
    // gives txt, 0 gives csv.
    EXPECT_EQ(files[0].fileName, QStringLiteral("IBMTS.txt"));
    EXPECT_EQ(files[0].defaultExt, QStringLiteral("txt"));
    EXPECT_EQ(files[0].caption, QStringLiteral("Where do you want tab delimited file saved ?"));
    EXPECT_EQ(files[0].filter, QStringLiteral("Text files (*.txt)|*.txt|Comma Delimited files (*.csv)|*.csv||"));
    EXPECT_TRUE(files[0].flags & OFN_FILEMUSTEXIST);   // append needs the file
    // Appending replaces nothing, so there is no overwrite to ask about.
    EXPECT_FALSE(files[0].flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(CFileSaveDialog::ProposedName(QStringLiteral("MSFT"), 0), QStringLiteral("MSFTTS.csv"));
}

TEST(DepthExportDialog, AnOpenFailureSaysSoAndWritesNothing)
{
    DialogScript script;
    QTemporaryDir dir;
    CFileSaveDialog dialog(QStringLiteral("IBM"));
    // A folder that is not there.
    const QString missing = dir.filePath(QStringLiteral("no/such.csv"));
    // Export is called without DoModal, so no delimiter has been chosen, and the message then
    // names the comma format.
    EXPECT_FALSE(dialog.Export(missing));
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("Could not create Comma Delimited file."));
    // The missing folder isn't created on the way either, as the file's path would need it.
    EXPECT_FALSE(QFile::exists(missing));
    // A folder is no file to write: refused with what it is.
    EXPECT_FALSE(dialog.Export(dir.path()));
    // The count runs on from the first failure, so 2 means one more message box.
    ASSERT_EQ(script.count(DialogKind::MessageBox), 2);
    EXPECT_EQ(script.last()->text, dir.path() + QStringLiteral(" is a folder, not a file; it was left as it was"));
}
