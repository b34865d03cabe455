// The column chooser's moves and the filter dialog's Done, as models and
// through their windows.
#include "controls/listdialogs/columnchoice.h"
#include "controls/listdialogs/columnsdlg.h"
#include "controls/listdialogs/filtersearchdlg.h"

#include "platform/dialogscript.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;

// Each case makes one move on a fresh CColumnChoice, so no row of the table depends on another.
// Add takes rows of the left list and returns rows of the right one, Remove does the reverse, and
// Up and Down stay within the right list.
TEST(ColumnChoice, MovesFollowTheirWrapAroundAndSelectionRules)
{
    // This order is the left list's starting order. "Open" begins "Open Int", so a move that
    // matched names by prefix would take both.
    const QStringList all = {"Date", "Time", "Open", "Open Int", "High", "Low"};
    const struct {
        const char* what;
        // Names are matched without regard to case, but the right list keeps the spelling given:
        // "time" takes "Time" off the left and stays "time".
        QStringList shown;
        enum { Add, Remove, Up, Down } move;
        // Rows before the move, in no set order: {3, 0} picks High and Time from Time, Open, Open
        // Int, High, Low, and they still arrive as Time, High.
        QList<int> selection;
        QStringList left, right;
        // The rows to select after the move. Add gives just the last one added, here row 2, while
        // Up and Down follow each moved name: {1, 3} becomes {0, 2}.
        QList<int> after;
    } cases[] = {
        {"shown names leave the left list", {"time", "Open"}, decltype(cases[0].move)::Up, {}, {"Date", "Open Int", "High", "Low"}, {"time", "Open"}, {}},
        {"add two apart, select the last", {"Date"}, decltype(cases[0].move)::Add, {3, 0}, {"Open", "Open Int", "Low"}, {"Date", "Time", "High"}, {2}},
        {"a prefix name moves alone", {}, decltype(cases[0].move)::Add, {2}, {"Date", "Time", "Open Int", "High", "Low"}, {"Open"}, {0}},
        {"remove appends to the left", {"Date", "Time"}, decltype(cases[0].move)::Remove, {0}, {"Open", "Open Int", "High", "Low", "Date"}, {"Time"}, {4}},
        {"up on the top wraps to the bottom", {"Date", "Time", "High"}, decltype(cases[0].move)::Up, {0}, {"Open", "Open Int", "Low"}, {"Time", "High", "Date"}, {2}},
        {"several move up one each", {"Date", "Time", "High", "Low"}, decltype(cases[0].move)::Up, {1, 3}, {"Open", "Open Int"}, {"Time", "Date", "Low", "High"}, {0, 2}},
        {"down on the bottom wraps to the top", {"Date", "Time", "High"}, decltype(cases[0].move)::Down, {2}, {"Open", "Open Int", "Low"}, {"High", "Date", "Time"}, {0}},
        {"several move down one each", {"Date", "Time", "High", "Low"}, decltype(cases[0].move)::Down, {0, 2}, {"Open", "Open Int"}, {"Time", "Date", "Low", "High"}, {1, 3}},
        {"nothing selected adds nothing", {"Date"}, decltype(cases[0].move)::Add, {}, {"Time", "Open", "Open Int", "High", "Low"}, {"Date"}, {}},
    };
    for (const auto& c : cases) {
        CColumnChoice choice;
        choice.Init(all, c.shown);
        QList<int> after;
        switch (c.move) {
        case decltype(c.move)::Add: after = choice.Add(c.selection); break;
        case decltype(c.move)::Remove: after = choice.Remove(c.selection); break;
        // The first case has no selection and checks Init alone, so Up is not called for it.
        case decltype(c.move)::Up: after = c.selection.isEmpty() ? QList<int>{} : choice.Up(c.selection); break;
        case decltype(c.move)::Down: after = choice.Down(c.selection); break;
        }
        EXPECT_EQ(choice.Available(), c.left) << c.what;
        EXPECT_EQ(choice.Shown(), c.right) << c.what;
        EXPECT_EQ(after, c.after) << c.what;
    }
}

TEST(ColumnsDlg, DoubleClickMovesOnlyASingleSelectionAndApplyFillsTheArrays)
{
    CColumnsDlg page(QStringLiteral("Tick Column Order"));
    // Price stands in both arrays. Filling the page leaves a shown name out of the available list,
    // hence the two rows expected below.
    page.m_availableColumns = {"Date", "Time", "Price"};
    page.m_shownColumns = {"Price"};
    page.OnInitPage();
    ASSERT_EQ(page.AvailableList()->count(), 2);
    page.AvailableList()->item(0)->setSelected(true);
    page.AvailableList()->item(1)->setSelected(true);
    // The signal is emitted by hand because a real click would first change the selection that
    // this step depends on.
    emit page.AvailableList()->itemDoubleClicked(page.AvailableList()->item(1));
    EXPECT_EQ(page.ShownList()->count(), 1) << "two selected: no move";
    page.AvailableList()->item(0)->setSelected(false);
    emit page.AvailableList()->itemDoubleClicked(page.AvailableList()->item(1));
    EXPECT_TRUE(page.OnApply());
    // OnApply writes the lists back to the arrays: Time goes after Price, and Price is gone from
    // the available names.
    EXPECT_EQ(page.m_shownColumns, (QStringList{"Price", "Time"}));
    EXPECT_EQ(page.m_availableColumns, (QStringList{"Date"}));
}

TEST(FilterConditions, DoneReadsUsedRowsAndRequiresValues)
{
    CFilterConditions f;
    // Fills rows 0 and 1; the last argument is the logic, which Accept hands back in m_logic.
    f.Init({"Price", "Volume"}, {CFilterConditions::Greater, CFilterConditions::Blank}, {"100", ""}, 1);
    EXPECT_EQ(f.rows[2].op, CFilterConditions::Equal);
    // Rows 2 and 3 stay without a column, so Accept must step over the gap and still read row 4.
    f.rows[4] = {QStringLiteral("Bid"), CFilterConditions::LessEqual, QStringLiteral("5")};
    // Accept returns -1 when the rows are complete, otherwise the index of the first row that
    // lacks a value. Blank needs none and is stored as "BLANK".
    EXPECT_EQ(f.Accept(), -1);
    EXPECT_EQ(f.m_columns, (QStringList{"Price", "Volume", "Bid"}));
    EXPECT_EQ(f.m_operators, (std::vector<int>{1, 6, 4}));
    EXPECT_EQ(f.m_values, (QStringList{"100", "BLANK", "5"}));
    EXPECT_EQ(f.m_logic, 1);

    f.rows[1].op = CFilterConditions::Equal; // now it compares, and has no value
    EXPECT_EQ(f.Accept(), 1);
    EXPECT_EQ(f.m_columns, QStringList{"Price"}) << "the rows read so far";

    // The columns stay set, so what leaves these rows out is the missing operator.
    f.ClearOperators();
    f.all = false;
    EXPECT_EQ(f.Accept(), -1);
    EXPECT_TRUE(f.m_columns.isEmpty() && f.m_operators.empty() && f.m_values.isEmpty())
        << "a row without an operator is left out";
    EXPECT_EQ(f.m_logic, 0);
    f.Init({"Price"}, {1}, {"1"}, 0);
    f.ClearColumns();
    EXPECT_EQ(f.Accept(), -1);
    EXPECT_TRUE(f.m_columns.isEmpty());
}

TEST(FilterSearchDlg, DoneWithAnEmptyValueSaysSoAndStaysOpen)
{
    // Created before the dialog so that the message box raised by Done is counted here.
    DialogScript script;
    CFilterSearchDlg dlg;
    dlg.m_columnNames = {"Volume", "Price", "Bid"};
    dlg.m_conditions.Init({"Price"}, {1}, {"100"}, 0);
    dlg.OnInitDialog();
    dlg.show();
    auto* column1 = dlg.findChild<QComboBox*>(QStringLiteral("218"));
    EXPECT_EQ(column1->itemText(0), "Bid") << "the column boxes are sorted";
    EXPECT_EQ(column1->currentText(), "Price");
    auto* column2 = dlg.findChild<QComboBox*>(QStringLiteral("219"));
    // Row 2 now has a column and its default operator but no value, which is what Done must
    // refuse. The entry is looked up by text because sorting moved it.
    column2->setCurrentIndex(column2->findText("Volume"));
    dlg.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_TRUE(dlg.isVisible());
    dlg.findChild<QLineEdit*>(QStringLiteral("224"))->setText(QStringLiteral("7"));
    dlg.findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_conditions.m_columns, (QStringList{"Price", "Volume"}));
    // Lets pending events run before the accepted dialog is shown again for its picture.
    QTest::qWait(0);
    dlg.show();
    dlg.resize(dlg.sizeHint());
    EXPECT_TRUE(dlg.grab().save(halvtest::outputDir() + QStringLiteral("/timesales-filter.png")));
}
