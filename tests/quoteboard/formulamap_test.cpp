// Formulas over a fake value source: the grammar, the error texts,
// precedence, and cells and references that follow the rows.
#include "quoteboard/core/columnmap.h"
#include "quoteboard/core/formuladocument.h"
#include "quoteboard/core/formulamap.h"
#include "quoteboard/core/symbolmap.h"

#include "support/qtprint.h"

#include <gtest/gtest.h>

#include <map>

using namespace halv;

namespace {

// Runs formula texts through a CFormulaMap that looks up symbols, columns and quotes in a small
// in-memory document, then compares what cells show, their status and what is written back. The
// map is given a pointer to the document, so a test can change symbols or the connection after
// setting a formula and watch the result change. The document therefore has to be declared before
// the map and outlive it. Rows and columns count from 1, and cells are addressed as row, then
// column.
class FakeDocument : public CFormulaDocument {
public:
    FakeDocument()
    {
        // IBM in row 3, MSFT in row 4; columns Symbol, Last, Bid, Exchange, Mine.
        symbols.ParseSymbols(u"IBM:3,;MSFT:4,;");
        // The order of the names sets the positions: Last is 2, which is why =IBM[2] gives the
        // same 120.50 as =IBM[Last], and Mine is 6.
        columns.ApplyNameList(u"Symbol;Last;Bid;Exchange;News;Mine;");
    }
    const CSymbolMap& FormulaSymbols() const override { return symbols; }
    const CColumnMap& FormulaColumns() const override { return columns; }
    // A fixed number that does not follow the symbol list: row 9 lies within it but holds no
    // symbol, and =9[Last] is an invalid reference.
    int LastUsedRow() const override { return 10; }
    int TrailingRows() const override { return 1; }
    double GetQuoteValue(const QString& symbol, int row) const override
    {
        // The second half of the key is not the grid row: IBM stands in row 3, yet its 120.5 is
        // stored under 1.
        const auto it = quotes.find({symbol, row});
        // An unknown pair and a lost connection both read as 0.0, so a formula sees a plain zero
        // rather than a failure, and dividing by it gives the value error.
        return connected && it != quotes.end() ? it->second : 0.0;
    }
    double GetFundamentalValue(const QString&, int) const override { return 0.0; }

    CSymbolMap symbols;
    CColumnMap columns;
    std::map<std::pair<QString, int>, double> quotes{{{"IBM", 1}, 120.5}, {{"IBM", 28}, 0.0}, {{"MSFT", 1}, 27.25}};
    bool connected = true;
};

constexpr int kDecimals = 2;

} // namespace

TEST(Formulas, ValuesAndErrorTexts)
{
    FakeDocument doc;
    const struct {
        const char* formula;
        const char* text;
        int decimals;
    } cases[] = {
        {"=IBM[Last]*2", "241.00", kDecimals},
        {"=IBM[Last]+MSFT[Last]*2", "175.00", kDecimals},
        {"=(IBM[Last]+MSFT[Last])/2", "73.88", kDecimals},
        {"=10/4", "2.5", 1},
        {"=2*(3+4)-((1))", "13.00", kDecimals},
        {"=8/2/2", "2.00", kDecimals},
        {"=-2+5", "3.00", kDecimals},
        {"=3[Last]", "120.50", kDecimals},          // a row number
        {"=IBM[2]", "120.50", kDecimals},           // a column position
        {"=", "0.00", kDecimals},
        {"=   ", "0.00", kDecimals},
        {"=.5+1.", "1.50", kDecimals},
        {"=IBM[Last]/IBM[Bid]", "Invalid Formula Value", kDecimals},
        {"=1/(2-2)", "Invalid Formula Value", kDecimals},
        {"=2*X", "FORMULA ERROR - Formula Contains Mismatched Parenthesis And/Or Brackets", kDecimals},
        {"=(IBM[Last]", "FORMULA ERROR - Formula Contains Mismatched Parenthesis And/Or Brackets", kDecimals},
        {"=IBM[Last]++2", "FORMULA ERROR - Formula Format Is Not Valid", kDecimals},
        {"=()", "FORMULA ERROR - Formula Format Is Not Valid", kDecimals},
        {"=..5", "FORMULA ERROR - Formula Format Is Not Valid", kDecimals},
        {"=.5.5", "FORMULA ERROR - Formula Format Is Not Valid", kDecimals},
        {"=IBM+1", "FORMULA ERROR - Formula References An Invalid Symbol And/Or Column", kDecimals},
        {"=XYZ[Last]", "FORMULA ERROR - Formula References An Invalid Symbol And/Or Column", kDecimals},
        {"=IBM[Exchange]", "FORMULA ERROR - Formula References An Invalid Symbol And/Or Column", kDecimals},
        {"=IBM[News]", "FORMULA ERROR - Formula References An Invalid Symbol And/Or Column", kDecimals},
        {"=9[Last]", "FORMULA ERROR - Formula References An Invalid Symbol And/Or Column", kDecimals},
    };
    for (const auto& c : cases) {
        // A new map for each case, so no result can come from an earlier formula in the same cell.
        CFormulaMap formulas(&doc);
        formulas.SetFormula(2, 5, QString::fromLatin1(c.formula));
        // Division groups from the left, so 8/2/2 is 2 and not 8; multiplication binds first, so
        // 120.5 + 27.25*2 is 175; and (120.5 + 27.25)/2 = 73.875 shows as 73.88.
        EXPECT_EQ(formulas.GetFormulaCellText(2, 5, c.decimals), QString::fromLatin1(c.text)) << c.formula;
        // The text is kept as typed even when it is in error; the error text appears in the cell
        // alone.
        EXPECT_EQ(formulas.GetFormulaText(2, 5), QString::fromLatin1(c.formula));
    }
    CFormulaMap formulas(&doc);
    formulas.SetFormula(2, 5, QStringLiteral("=IBM[Last]*2"));
    // Changed after the formula is set: the next cell text must drop to 0*2, so the value is
    // worked out when asked for, not stored by SetFormula.
    doc.connected = false;
    EXPECT_EQ(formulas.GetFormulaCellText(2, 5, kDecimals), QStringLiteral("0.00"));
    // A cell without a formula shows nothing, unlike "=", which shows 0.00.
    EXPECT_EQ(formulas.GetFormulaCellText(1, 1, kDecimals), QString());
    doc.connected = true;
    // 500 decimals are cut to 20: "241", the point and 20 digits make 24 characters.
    EXPECT_EQ(formulas.GetFormulaCellText(2, 5, 500).size(), 3 + 1 + 20);
}

TEST(Formulas, SelfReferenceAndNotWatched)
{
    FakeDocument doc;
    CFormulaMap formulas(&doc);
    // "Mine" is a user column at position 6: 3[Mine] names row 3's cell there.
    formulas.SetFormula(3, 6, QStringLiteral("=3[Mine]+1"));
    EXPECT_EQ(formulas.GetStatus(3, 6), CFormulaMap::kSelfReference);
    formulas.SetFormula(4, 6, QStringLiteral("=IBM[Last]"));
    EXPECT_EQ(formulas.GetStatus(4, 6), CFormulaMap::kValid);

    // A symbol that leaves the list: status 5 at the next check.
    doc.symbols.RemoveSymbolRow(QStringLiteral("IBM"), 3);
    // What this formula says does not matter. Setting it makes the map check its other formulas
    // again, which changing the symbol list does not do by itself.
    formulas.SetFormula(1, 2, QStringLiteral("=1"));
    EXPECT_EQ(formulas.GetStatus(4, 6), CFormulaMap::kNotWatched);
    doc.symbols.AddSymbol(QStringLiteral("IBM"), 3, true);
    // Removing a formula triggers the same check, so the cell recovers once IBM is back without
    // being set again.
    formulas.RemoveFormula(1, 2);
    EXPECT_EQ(formulas.GetStatus(4, 6), CFormulaMap::kValid);
    // Listed under the symbol of its row and under each symbol it reads.
    EXPECT_EQ(formulas.Dependencies().at(QStringLiteral("IBM")),
              (std::vector<FormulaKey>{MakeFormulaKey(3, 6), MakeFormulaKey(4, 6)}));
    // Cell 4,6 reads IBM but sits in row 4, MSFT's row, so it is listed under both; 3,6 has
    // nothing to do with MSFT.
    EXPECT_EQ(formulas.Dependencies().at(QStringLiteral("MSFT")), std::vector<FormulaKey>{MakeFormulaKey(4, 6)});
}

TEST(Formulas, FormulasValue)
{
    FakeDocument doc;
    CFormulaMap formulas(&doc);
    // Row 0, column 0, an empty formula, an item without a cell and column 70000 are each dropped
    // without stopping the read. A second "=" inside a formula is kept, and the last item counts
    // without its semicolon.
    formulas.ReadFormulas(u"2,5:=IBM[Last]*2;0,5:=1;2,0:=1;3,5:;x;4,70000:=1;1,1:=a=b;5,5:=3[Last]");
    // Written in row order rather than in the order read, with a semicolon after each item.
    EXPECT_EQ(formulas.WriteFormulas(), QStringLiteral("1,1:=a=b;2,5:=IBM[Last]*2;5,5:=3[Last];"));
    EXPECT_EQ(formulas.GetFormulaCellText(5, 5, kDecimals), QStringLiteral("120.50"));
    EXPECT_EQ(formulas.GetLastFormulaRow(), 5);
    EXPECT_EQ(formulas.GetLastFormulaColumn(), 5);
    EXPECT_TRUE(formulas.HasFormulaInRow(2));
    formulas.RemoveRowFormulas(2);
    EXPECT_FALSE(formulas.HasFormulaAt(2, 5));
    formulas.ClearFormulas();
    EXPECT_EQ(formulas.WriteFormulas(), QString());
}

TEST(Formulas, CellsAndReferencesFollowTheGrid)
{
    const struct {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers and each case
        // can run on a map of its own.
        void (*change)(CFormulaMap&);
        const char* written;
    } cases[] = {
        {"insert 2 rows at 3", [](CFormulaMap& f) { f.ShiftFormulaRows(3, true, 2); },
         "2,2:=5[Last]+IBM[2];8,2:=6[Bid];"},
        {"delete row 2", [](CFormulaMap& f) { f.ShiftFormulaRows(2, false, 1); }, "5,2:=3[Bid];"},
        {"delete row 4", [](CFormulaMap& f) { f.ShiftFormulaRows(4, false, 1); }, "2,2:=3[Last]+IBM[2];5,2:=4[Bid];"},
        {"insert column 2", [](CFormulaMap& f) { f.ShiftFormulaColumns(2, true); },
         "2,3:=3[Last]+IBM[3];6,3:=4[Bid];"},
        {"delete column 1", [](CFormulaMap& f) { f.ShiftFormulaColumns(1, false); },
         "2,1:=3[Last]+IBM[1];6,1:=4[Bid];"},
        {"move row 6 to 1", [](CFormulaMap& f) { f.MoveFormulaRow(6, 1); }, "1,2:=5[Bid];3,2:=4[Last]+IBM[2];"},
        {"move column 2 to 4", [](CFormulaMap& f) { f.MoveFormulaColumn(2, 4); },
         "2,4:=3[Last]+IBM[4];6,4:=4[Bid];"},
        {"reorder", [](CFormulaMap& f) { f.ReorderFormulaRows({4, 3, 6, 2}); }, "3,2:=1[Bid];4,2:=2[Last]+IBM[2];"},
    };
    for (const auto& c : cases) {
        FakeDocument doc;
        CFormulaMap formulas(&doc);
        // Both kinds of reference are here: row numbers (3, 4) and a column position (IBM[2]).
        // Names such as Last and Bid must stay as they are.
        formulas.ReadFormulas(u"2,2:=3[Last]+IBM[2];6,2:=4[Bid];");
        c.change(formulas);
        // Moving row 6 to 1 pushes rows 1 to 5 down by one, so cell 2,2 becomes 3,2 and its
        // 3[Last] becomes 4[Last]. In the reorder, the list gives the old row for each new one:
        // {4, 3, 6, 2} puts old row 6 in row 3 and turns 4[Bid] into 1[Bid]. Deleting row 4 leaves
        // 4[Bid] with its number.
        EXPECT_EQ(formulas.WriteFormulas(), QString::fromLatin1(c.written)) << c.name;
    }
    // The parsed reference follows too.
    FakeDocument doc;
    CFormulaMap formulas(&doc);
    formulas.SetFormula(2, 5, QStringLiteral("=3[Mine]"));
    formulas.ShiftFormulaRows(1, true, 1);
    // The operand carries its own text beside the formula's, so both have to be renumbered; the
    // written text alone would not show an operand left at row 3.
    EXPECT_EQ(formulas.Formulas().begin()->second->operands.at(0)->GetText(), QStringLiteral("4[Mine]"));
}

TEST(Formulas, HostileTexts)
{
    FakeDocument doc;
    CFormulaMap formulas(&doc);
    const QString deep = QStringLiteral("=") + QString(100000, QLatin1Char('(')) + QStringLiteral("1")
        + QString(100000, QLatin1Char(')'));
    formulas.SetFormula(1, 1, deep);
    // The parentheses balance, so the depth is what makes this a format error and not a mismatch.
    EXPECT_EQ(formulas.GetStatus(1, 1), CFormulaMap::kBadFormat);
    // Exactly kMaxDepth levels are still accepted: the limit is inclusive.
    const QString fine = QStringLiteral("=") + QString(CFormulaMap::kMaxDepth, QLatin1Char('(')) + QStringLiteral("1")
        + QString(CFormulaMap::kMaxDepth, QLatin1Char(')'));
    formulas.SetFormula(1, 2, fine);
    EXPECT_EQ(formulas.GetFormulaCellText(1, 2, 0), QStringLiteral("1"));
    // Balanced texts that pass the grammar but cannot be worked out give
    // the value error; the grammar's failures their own text.
    const QString noValue = CFormulaMap::InvalidValueText();
    const QString mismatched = CFormulaMap::ErrorText(CFormulaMap::kMismatched);
    const QString badFormat = CFormulaMap::ErrorText(CFormulaMap::kBadFormat);
    const struct {
        const char* text;
        QString shown;
    } cases[] = {
        {"=)1(", noValue},
        {"=1)+(2", noValue},
        {"=[IBM]Last", mismatched}, // a name that runs to the end
        {"=]", mismatched},
        {"=IBM[[Last]]", badFormat}, // two brackets side by side
        {"=1e5", mismatched},        // "e5" is a name that runs to the end
        {"=*2", noValue},
        {"=2*", noValue},
        {"=(-)", noValue},
        // Numbers are read as atof reads them: the leading number counts.
        {"=1..5", QStringLiteral("1.00")},
        {"=1.2.3", QStringLiteral("1.20")},
        {"=1.", QStringLiteral("1.00")},
    };
    for (const auto& c : cases) {
        // The map is shared by these cases, so the cell is emptied first and each text starts from
        // no formula.
        formulas.RemoveFormula(2, 1);
        formulas.SetFormula(2, 1, QString::fromLatin1(c.text));
        EXPECT_EQ(formulas.GetFormulaCellText(2, 1, 2), c.shown) << c.text;
    }
    formulas.SetFormula(3, 1, QStringLiteral("=1e300*1e300/1e-300"));
    // Pins the length alone, at most 254 characters, and leaves open which text is shown.
    EXPECT_LE(formulas.GetFormulaCellText(3, 1, 6).size(), 254);
}
