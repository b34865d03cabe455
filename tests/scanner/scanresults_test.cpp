// The ranked result list and its rows, against a recording listener.
#include "scanner/engine/scancells.h"
#include "scanner/engine/scanresults.h"
#include "scanner/engine/scanresultslistener.h"
#include "scanner/engine/scanvocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace halv::scan;

namespace {

// Records every call as one short text: "w:IBM", "u:IBM", "100:IBM", "101", "102".
struct RecordingListener : ScanResultsListener {
    // All calls go into one list, so comparing it checks their order and number as well as their
    // content.
    void Watch(const QString& s) override { calls.push_back("w:" + s.toStdString()); }
    void Unwatch(const QString& s) override { calls.push_back("u:" + s.toStdString()); }
    void RowChanged(const QString& s) override { calls.push_back("100:" + s.toStdString()); }
    void AllChanged() override { calls.push_back("101"); }
    void FitColumns() override { calls.push_back("102"); }
    std::vector<std::string> calls;
};

// A quote line for a symbol: field 0 the symbol, field 3 the change.
std::string quoteLine(const std::string& symbol, const std::string& change = "0")
{
    return symbol + ",N,10.5," + change;
}

struct ResultCase {
    const char* name;
    std::vector<std::string> before;   // result lines applied first
    std::vector<std::string> rowsFor;  // symbols given a row before the line
    std::string line;
    bool accepted;
    QStringList list;                  // the current list after it
    std::vector<std::string> calls;    // what the line asked for
    std::vector<std::string> rowsLeft; // symbols that still have a row
};

class ScanResultLines : public testing::TestWithParam<ResultCase> {};

TEST_P(ScanResultLines, DiffsAgainstTheCurrentList)
{
    const ResultCase& c = GetParam();
    ScanResults results;
    RecordingListener l;
    // Three ranks matter to the expected calls: in the table, an accepted line that leaves fewer
    // than three entries ends with "101", and one that fills all three does not.
    results.SetRowCount(3, l);
    for (const std::string& b : c.before)
        results.OnScanResult(b, l);
    // Rows come from quote updates, not from the result line, so a case can list a symbol that has
    // no row.
    for (const std::string& s : c.rowsFor)
        results.OnLevel1Update(quoteLine(s), l);
    // Drops the calls made during the set-up, so the comparison covers the tested line alone.
    l.calls.clear();

    EXPECT_EQ(results.OnScanResult(c.line, l), c.accepted);
    EXPECT_EQ(results.CurrentList(), c.list);
    EXPECT_EQ(l.calls, c.calls);
    std::vector<std::string> left;
    // Rows are probed in this fixed order, so a case must give its remaining symbols in the same
    // order.
    for (const char* s : {"IBM", "MSFT", "GE", "AAPL"})
        if (results.FindRow(QString::fromLatin1(s)))
            left.push_back(s);
    EXPECT_EQ(left, c.rowsLeft);
}

// An empty entry keeps the old symbol at its rank, while junk is skipped and takes no rank. In
// Swap, each changed rank repaints the symbol it loses, then the one it gains; both stay listed,
// so neither is unwatched. In TailSymbolMovingUpStays, IBM leaves rank one, GE is repainted there,
// and the dropped tail unwatches MSFT but not GE. A line with no usable symbol is refused and the
// list stays. The literal with the high byte is split so that the "c" is not read as part of the
// hex escape.
const ResultCase kResultCases[] = {
    {"FirstList", {}, {}, "IBM,MSFT,GE", true, {"IBM", "MSFT", "GE"}, {"w:IBM", "w:MSFT", "w:GE"}, {}},
    {"SameList", {"IBM,MSFT,GE"}, {"IBM", "MSFT", "GE"}, "IBM,MSFT,GE\r\n", true, {"IBM", "MSFT", "GE"}, {},
     {"IBM", "MSFT", "GE"}},
    {"Swap", {"IBM,MSFT,GE"}, {"IBM", "MSFT", "GE"}, "MSFT,IBM,GE", true, {"MSFT", "IBM", "GE"},
     {"100:IBM", "100:MSFT", "100:MSFT", "100:IBM"}, {"IBM", "MSFT", "GE"}},
    {"OneEntersOneLeaves", {"IBM,MSFT,GE"}, {"IBM", "MSFT", "GE"}, "IBM,AAPL,GE", true, {"IBM", "AAPL", "GE"},
     {"u:MSFT", "w:AAPL"}, {"IBM", "GE"}},
    {"EmptyEntryKeepsTheRank", {"IBM,MSFT,GE"}, {}, "IBM,,GE", true, {"IBM", "MSFT", "GE"}, {}, {}},
    {"ShorterListDropsTheTail", {"IBM,MSFT,GE"}, {"IBM", "MSFT", "GE"}, "IBM", true, {"IBM"},
     {"u:MSFT", "u:GE", "101"}, {"IBM"}},
    {"TailSymbolMovingUpStays", {"IBM,MSFT,GE"}, {"GE"}, "GE", true, {"GE"},
     {"u:IBM", "100:GE", "u:MSFT", "101"}, {"GE"}},
    {"JunkIsNoSymbol", {}, {}, "IBM,S X,BAD\nS,GE", true, {"IBM", "GE"}, {"w:IBM", "w:GE", "101"}, {}},
    // Bytes past ASCII and texts longer than any symbol are junk too.
    {"HighBytesAndOverlongAreJunk", {}, {}, "IBM,w\xab" "c," + std::string(41, 'A') + ",GE", true, {"IBM", "GE"},
     {"w:IBM", "w:GE", "101"}, {}},
    {"LongestSymbolIsKept", {}, {}, std::string(40, 'A'), true, {QString(40, QLatin1Char('A'))},
     {"w:" + std::string(40, 'A'), "101"}, {}},
    {"EmptyLine", {"IBM"}, {}, "\r\n", false, {"IBM"}, {}, {}},
    {"OnlyJunk", {"IBM"}, {}, "A B,", false, {"IBM"}, {}, {}},
    {"ASymbolTwiceIsWatchedOnce", {}, {}, "IBM,IBM,GE", true, {"IBM", "IBM", "GE"}, {"w:IBM", "w:GE"}, {}},
};

// The case name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, ScanResultLines, testing::ValuesIn(kResultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanResults, AtMostFiftyRanks)
{
    ScanResults results;
    RecordingListener l;
    std::string line;
    // Builds "S0,S1," up to "S69,". The line is accepted although it is too long: the first fifty
    // symbols stay, S0 to S49, and the rest are ignored. No row count is set here, so the limit
    // does not depend on one.
    for (int i = 0; i < 70; ++i)
        line += "S" + std::to_string(i) + ",";
    ASSERT_TRUE(results.OnScanResult(line, l));
    EXPECT_EQ(results.CurrentList().size(), 50);
    EXPECT_EQ(results.CurrentList().back(), "S49");
}

TEST(ScanResults, UpdatesFillTheRowAndRepaintOnlyAKnownRow)
{
    ScanResults results;
    RecordingListener l;
    results.OnScanResult("IBM", l);
    l.calls.clear();
    std::string fields;
    // Builds "IBM,f1,f2" up to "f48". Each value names its own position, so an expected text such
    // as "f23" shows which field of the line fed the column.
    for (int f = 0; f < 49; ++f)
        fields += (f ? "," : "") + (f == 0 ? std::string("IBM") : "f" + std::to_string(f));
    EXPECT_TRUE(results.OnLevel1Update(fields, l));
    EXPECT_TRUE(l.calls.empty());  // a new row
    EXPECT_TRUE(results.OnLevel1Update(fields, l));
    EXPECT_EQ(l.calls, std::vector<std::string>({"100:IBM"}));
    const QString ibm = QStringLiteral("IBM");
    EXPECT_EQ(results.GetRowField(ibm, 0), "IBM");
    EXPECT_EQ(results.GetRowField(ibm, 41), "f2");   // Last
    EXPECT_EQ(results.GetRowField(ibm, 62), "f23");  // Delay
    EXPECT_EQ(results.GetRowField(ibm, 30), "f24");  // Mkt Center
    EXPECT_EQ(results.GetRowField(ibm, 64), "f34");  // Assets: field 34 wins over 26
    EXPECT_EQ(results.GetRowField(ibm, 83), "f47");  // Days To Exp
    // The last column is 83. A column past it, like an empty symbol, reads as empty text.
    EXPECT_EQ(results.GetRowField(ibm, 84), "");
    EXPECT_EQ(results.GetRowField(QString(), 0), "");

    // The same line goes in as fundamentals, which have their own mapping from fields to columns:
    // field 23 fed column 62 as a quote and feeds column 18 here. Both kinds share one row, and
    // neither clears the other's columns.
    EXPECT_TRUE(results.OnFundamentalUpdate(ibm, fields, l));
    EXPECT_EQ(results.GetRowField(ibm, 12), "f12");  // Ex Div Date
    EXPECT_EQ(results.GetRowField(ibm, 13), "");     // field 16 is the short interest
    EXPECT_EQ(results.GetRowField(ibm, 14), "f18");  // EPS
    EXPECT_EQ(results.GetRowField(ibm, 18), "f23");  // Name
    EXPECT_EQ(results.GetRowField(ibm, 29), "f35");  // Split Factor2
    EXPECT_EQ(results.GetRowField(ibm, 40), "f47");  // Cal Low Date
    EXPECT_EQ(results.GetRowField(ibm, 41), "f2");   // quote fields stay
}

TEST(ScanResults, ChangeTone)
{
    ScanResults results;
    RecordingListener l;
    // None of these symbols is in a result list; a quote update makes a row all the same. Field 3
    // of the quote line lands in column 42, the one whose sign sets the tone.
    results.OnLevel1Update(quoteLine("DN", "-0.25"), l);
    results.OnLevel1Update(quoteLine("UP", "1.5"), l);
    results.OnLevel1Update(quoteLine("EQ", "0"), l);
    EXPECT_EQ(results.GetFieldTone("DN", 42), FieldTone::Down);
    EXPECT_EQ(results.GetFieldTone("UP", 42), FieldTone::Up);
    EXPECT_EQ(results.GetFieldTone("EQ", 42), FieldTone::Default);
    EXPECT_EQ(results.GetFieldTone("UP", 41), FieldTone::Default);
    // A symbol without a row gets the default tone.
    EXPECT_EQ(results.GetFieldTone("NONE", 42), FieldTone::Default);
}

TEST(ScanResults, FundamentalBatchFitsOncePerRowCountAndRestartsWithEachScan)
{
    ScanResults results;
    RecordingListener l;
    results.SetRowCount(3, l);
    // With three rows, the third and the sixth update each complete a batch and ask for a fit. The
    // seventh starts the next batch, which leaves a count of 1.
    for (int i = 0; i < 7; ++i)
        results.OnFundamentalUpdate("S" + QString::number(i), "S,N", l);
    int fits = 0;
    for (const auto& c : l.calls)
        fits += c == "102";
    EXPECT_EQ(fits, 2);
    EXPECT_EQ(results.FundamentalLineCount(), 1);
    // A new scan with fewer rows still fits after its own batch.
    results.Clear();
    results.SetRowCount(2, l);
    // Setting the row count is given the listener too, so the record is emptied after it.
    l.calls.clear();
    results.OnFundamentalUpdate("A", "A,N", l);
    results.OnFundamentalUpdate("B", "B,N", l);
    // The second of two updates completes the batch: the columns are fitted first and everything
    // is repainted after that.
    EXPECT_EQ(l.calls, std::vector<std::string>({"102", "101"}));
}

TEST(ScanResults, RowCountRange)
{
    ScanResults results;
    RecordingListener l;
    EXPECT_TRUE(results.SetRowCount(50, l));
    EXPECT_FALSE(results.SetRowCount(51, l));
    EXPECT_FALSE(results.SetRowCount(-1, l));
    // A refused count leaves the last accepted one in place.
    EXPECT_EQ(results.RowCount(), 50);
}

struct CellCase {
    const char* name;
    const char* column;
    const char* text;
    const char* shown;
};

class ScanCells : public testing::TestWithParam<CellCase> {};

TEST_P(ScanCells, Formats)
{
    const CellCase& c = GetParam();
    // Stays -1 if no field has the name, so a renamed column stops the test at the assertion
    // instead of formatting a wrong column.
    int column = -1;
    for (const ScanFieldInfo& f : ScanVocabulary::Fields())
        if (QString::fromLatin1(f.name) == QLatin1String(c.column))
            column = f.column;
    ASSERT_GE(column, 0);
    EXPECT_EQ(FormatScanField(column, QString::fromLatin1(c.text)), QString::fromLatin1(c.shown));
}

// Numbers are right-aligned to 13 characters with four decimals. The percent column takes a
// fraction: 0.0123 becomes 1.23, padded to the same 13 characters, with the percent sign after
// them.
const CellCase kCellCases[] = {
    {"PercentChange", "% Chg", "0.0123", "         1.23%"},
    {"Last", "Last", "12.5", "      12.5000"},
    {"NameUnchanged", "Name", "Intl Business, Inc", "Intl Business, Inc"},
    {"EmptyNumberReadsZero", "Last", "", "       0.0000"},
    {"JunkNumberReadsItsLeadingNumber", "Change", "-1.5x", "      -1.5000"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScanCells, testing::ValuesIn(kCellCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanCells, RankIsTwoDigits)
{
    // Single digits get a leading zero; 50, the highest rank, already fills both places.
    EXPECT_EQ(FormatRankCell(1), "01");
    EXPECT_EQ(FormatRankCell(50), "50");
}

TEST(ScanExport, TabDelimitedWithNamesByteForByte)
{
    ScanResults results;
    RecordingListener l;
    // The list puts MSFT first while the quotes arrive with IBM first, so the export can only
    // match if it follows rank and not the order of arrival.
    results.OnScanResult("MSFT,IBM", l);
    results.OnLevel1Update("IBM,N,12.5", l);
    results.OnLevel1Update("MSFT,Q,300", l);
    // The 22 commas after field 1 put the name in field 23, which feeds column 18.
    results.OnFundamentalUpdate("IBM", "IBM,N" + std::string(22, ',') + "Intl \"Big\"\tBlue", l);

    std::string header;
    for (const ScanFieldInfo& f : ScanVocabulary::Fields())
        header += std::string(f.name) + "\t";
    // Builds an expected line of 84 cells, columns 0 to 83. Each cell is followed by a tab, the
    // last one too, before the line end, and columns not given stay empty.
    const auto row = [](std::initializer_list<std::pair<int, std::string>> set) {
        std::vector<std::string> cells(84);
        for (const auto& [c, v] : set)
            cells[size_t(c)] = v;
        std::string out;
        for (const auto& c : cells)
            out += c + "\t";
        return out + "\r\n";
    };
    // Rank order, and a name with a tab in it quoted.
    const std::string expected = header + "\r\n" + row({{0, "MSFT"}, {1, "Q"}, {41, "300"}})
        + row({{0, "IBM"}, {1, "N"}, {18, "\"Intl \"\"Big\"\"\tBlue\""}, {41, "12.5"}});
    // Cells carry the text as received, "12.5" and not the padded form of the display. Quotes
    // inside a quoted name are doubled.
    EXPECT_EQ(ScanExportText(results, QLatin1Char('\t'), true).toStdString(), expected);

    // Without names the text starts straight at the first data row, with no blank line in place of
    // the header.
    const std::string noNames = ScanExportText(results, QLatin1Char(','), false).toStdString();
    EXPECT_EQ(noNames.substr(0, 7), "MSFT,Q,");
    EXPECT_EQ(noNames.find("Symbol"), std::string::npos);
}

TEST(ScanExport, ANameWithALineBreakStaysInItsRow)
{
    ScanResults results;
    RecordingListener l;
    results.OnScanResult("IBM", l);
    results.OnLevel1Update("IBM,N,12.5", l);
    results.OnFundamentalUpdate("IBM", "IBM,N" + std::string(22, ',') + "Intl\r\nBlue", l);
    const std::string text = ScanExportText(results, QLatin1Char(','), false).toStdString();
    // The commas on both sides are part of the search, so the quotes must enclose the whole cell;
    // inside them the line break belongs to the name and does not end the row.
    EXPECT_NE(text.find(",\"Intl\r\nBlue\","), std::string::npos) << text;
}

} // namespace
