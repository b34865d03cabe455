// The chain's delimited file: two headers around the calls, an empty line,
// then the puts; 31 fields per data line whatever the shown columns.
#include "controls/optionchains/engine/chainexport.h"
#include "controls/optionchains/engine/optionchainssettings.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace halv::optionchains;

namespace {

// Rows as the grids hold them (row 0 the header), fields cut at ",".
const QStringList kCalls{
    "",
    "IBM AA,01/16/2026,100,09:30,2.10 ,12,+0.10,150,900,2.00,2.20,2.30,1.90,2.00,1.95,0.55,0.04,-0.02,0.11,0.05,2.12,0.31,0.02,30,01/02/2026,2.05,80,10,12,100,No",
    "IBM AB,01/16/2026,105,09:31,0.95,3,-0.05,40,300,0.90,1.00,1.05,0.85,1.00,0.97,0.35,0.05,-0.02,0.10,0.03,0.96,0.30,0.01,30,01/02/2026,0.98,20,5,6,100,No",
    "IBM AC,01/16/2026,110,,,0,,0,10,0.10,0.20,,,,,,,,,,,,,30,,,,1,1,100,Yes",
};
// The last put has no trade. Its empty fields keep their commas, so the row still counts 31
// fields.
const QStringList kPuts{
    "",
    "IBM MA,01/16/2026,100,09:32,1.10,4,+0.02,60,500,1.05,1.15,1.20,1.00,1.08,1.06,-0.45,0.04,-0.01,0.11,-0.04,1.09,0.30,-0.01,30,01/02/2026,1.07,50,8,9,100,No",
    "IBM MB,01/16/2026,105,09:33,3.40,2,-0.10,25,200,3.30,3.50,3.60,3.20,3.50,3.45,-0.65,0.05,-0.02,0.10,-0.06,3.38,0.31,-0.02,30,01/02/2026,3.41,15,3,4,100,No",
    "IBM MC,01/16/2026,110,,,0,,0,5,7.80,8.20,,,,,,,,,,,,,30,,,,2,2,100,No",
};

// Wraps the rows as a row count that includes the header row, 31 columns and a cell reader. The
// lambda holds its own copy of the list, which matters because some tests pass a temporary.
// QStringList::value gives an empty string past the end, so the bare header row can be read at any
// column.
CChainExport::Grid grid(const QStringList& rows)
{
    return {int(rows.size()), 31, [rows](int row, int col) { return rows[row].split(u',').value(col); }};
}

// Writes the full sample chain to memory. The shown count affects the header line but not the data
// lines. EXPECT is used because a gtest ASSERT can't stand in a function that returns a value.
QByteArray written(int shown, char delimiter = ',', bool names = true)
{
    const CChainExport chain(COptionChainsSettings::Catalogue(), shown, grid(kCalls), grid(kPuts));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(chain.WriteTo(out, delimiter, names));
    return out.data();
}

// The last line gets its line end too, as the writer ends every line it writes.
QByteArray crlf(const QStringList& lines)
{
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

} // namespace

TEST(ChainExport, ThreeCallsAndThreePutsByteForByte)
{
    const QString header = COptionChainsSettings::Catalogue().join(u',');
    QStringList calls = kCalls.mid(1);
    calls[0].replace("2.10 ,", "2.10,"); // trailing blanks are cut
    // The second header comes before the empty line, not after it. That makes one header, three
    // calls, one header, one empty line and three puts: nine lines.
    const QByteArray expected = crlf(QStringList{header} + calls + QStringList{header, ""} + kPuts.mid(1));
    const QByteArray file = written(31);
    EXPECT_EQ(file, expected);
    const QList<QByteArray> lines = file.split('\n');
    EXPECT_EQ(lines.size(), 10); // nine lines and the empty rest after the last end
    // Thirty commas separate 31 fields, so a data line has no delimiter at its end.
    EXPECT_EQ(lines[1].count(','), 30);
}

TEST(ChainExport, HeaderHoldsTheShownNamesEachWithItsDelimiter)
{
    const QStringList names = COptionChainsSettings::Catalogue();
    // Cutting at the carriage return leaves the header without its line end. With 20 of 31 names
    // shown, a tab also follows the twentieth name, whereas the full header in the test above ends
    // without a delimiter.
    const QByteArray first = written(20, '\t').split('\r').first();
    EXPECT_EQ(first, (names.mid(0, 20).join(u'\t') + u'\t').toUtf8());
    EXPECT_EQ(written(20, '\t').split('\n')[1].count('\t'), 30); // data lines keep every column
}

TEST(ChainExport, WithoutNamesOnlyTheEmptyLineParts)
{
    const QByteArray file = written(31, ',', false);
    // Three calls, the empty line and three puts make seven line ends.
    EXPECT_EQ(file.count("\r\n"), 7);
    EXPECT_TRUE(file.contains("\r\n\r\nIBM MA,"));
    EXPECT_TRUE(file.startsWith("IBM AA,"));
}

TEST(ChainExport, CallsOnlyAndPutsOnly)
{
    // A grid of one row holds only the header row and so adds no data lines. The empty line is
    // written all the same, which gives the doubled line end after the last call.
    const CChainExport callsOnly(COptionChainsSettings::Catalogue(), 31, grid(kCalls), grid({""}));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(callsOnly.WriteTo(out, ',', false));
    EXPECT_TRUE(out.data().endsWith(",Yes\r\n\r\n"));
    const CChainExport putsOnly(COptionChainsSettings::Catalogue(), 31, grid({""}), grid(kPuts));
    QBuffer out2;
    out2.open(QIODevice::WriteOnly);
    ASSERT_TRUE(putsOnly.WriteTo(out2, ',', false));
    // Without calls or names the separating line becomes the first line of the file.
    EXPECT_TRUE(out2.data().startsWith("\r\nIBM MA,"));
}
