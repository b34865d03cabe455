// The chain window's commands beside the chain: filter, undo and hide,
// the sort dialog, export, print, the settings sheet, menu 230 and its
// greying, the display toggles; with the screenshots of the dialogs.
#include "chainregistry.h"

#include "controls/optionchains/engine/chaincommandconstants.h"
#include "controls/optionchains/engine/chainmenu.h"
#include "controls/optionchains/engine/optionchainssettings.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/chaincommands.h"
#include "controls/optionchains/window/greekspage.h"
#include "controls/optionchains/window/generalpage.h"
#include "controls/optionchains/window/greekscalcdlg.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "controls/optionchains/window/putsgrid.h"
#include "controls/optionchains/window/settingspropsheet.h"
#include "controls/optionchains/window/sortselectiondlg.h"

#include "common/colorswatch.h"
#include "common/newslauncher.h"
#include "platform/controlhost.h"
#include "platform/controlregistry.h"
#include "platform/windowbus.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "support/newstrace.h"
#include "support/testenv.h"
#include "support/urlrecorder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPdfDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

using namespace halv;
using namespace halv::optionchains;

namespace {

// One option row: the columns named, the rest empty.
using Row = std::vector<std::pair<const char*, const char*>>;

// Fills a chain window with fixed options, without a feed, and drives it through command ids,
// mouse events and modal dialogs. Answers to a dialog are registered before the command that opens
// it, because the command does not return until the dialog is closed. Results are then read from
// three places: the rows still visible in the grids, the status text, and the settings written to
// the registry. The calls hold a blank Last, a zero volume and a volume of exactly 100, so that
// expected results fall on both sides of the filter limits.
const std::vector<Row> kCalls{
    {{"Symbol", "IBM AA"}, {"Exp Date", "01/16/2026"}, {"Strike", "100"}, {"Last", "2.10"}, {"Bid", "2.00"}, {"Volume", "150"}, {"Tick Vol", "3"}},
    {{"Symbol", "IBM AB"}, {"Exp Date", "01/16/2026"}, {"Strike", "105"}, {"Last", ""}, {"Bid", "0.50"}, {"Volume", "0"}, {"Tick Vol", "0"}},
    {{"Symbol", "IBM AC"}, {"Exp Date", "12/19/2025"}, {"Strike", "110"}, {"Last", "0.40"}, {"Bid", "1"}, {"Volume", "100"}, {"Tick Vol", "1"}},
    {{"Symbol", "IBM AD"}, {"Exp Date", "12/19/2025"}, {"Strike", "95"}, {"Last", "7.25"}, {"Bid", "7.10"}, {"Volume", "2500"}, {"Tick Vol", "4"}},
};
// The puts have no "Tick Vol" text, and the last one has a blank Last and zero volume. That row
// shows which settings act on the calls but leave the puts alone.
const std::vector<Row> kPuts{
    {{"Symbol", "IBM MA"}, {"Exp Date", "01/16/2026"}, {"Strike", "100"}, {"Last", "1.10"}, {"Bid", "1.05"}, {"Volume", "60"}},
    {{"Symbol", "IBM MB"}, {"Exp Date", "01/16/2026"}, {"Strike", "105"}, {"Last", "3.40"}, {"Bid", "3.30"}, {"Volume", "25"}},
    {{"Symbol", "IBM MC"}, {"Exp Date", "12/19/2025"}, {"Strike", "110"}, {"Last", ""}, {"Bid", "7.80"}, {"Volume", "0"}},
};

void fill(COptionChainsGrid& grid, const std::vector<Row>& rows)
{
    // As a chain reply leaves them: one column per name.
    grid.SetColumnCount(kCatalogueCount);
    // Row 0 is the header, so four calls need five rows and record r goes into grid row r + 1. The
    // columns are set up first because the cells are then found by column name.
    grid.SetRowCount(int(rows.size()) + 1);
    for (int r = 0; r < int(rows.size()); ++r)
        for (const auto& [name, text] : rows[size_t(r)])
            grid.SetItemText(r + 1, CChainCommands::FindGridColumn(grid, name), text);
}

// A hidden row keeps its place in the grid with height 0, so the height decides what counts as
// shown. The symbol is read from column 0, which holds only while the column order has not been
// changed.
QStringList shownSymbols(COptionChainsGrid& grid)
{
    QStringList symbols;
    for (int r = 1; r < grid.GetRowCount(); ++r)
        if (grid.GetRowHeight(r) > 0)
            symbols << grid.GetItemText(r, 0);
    return symbols;
}

// A picture that cannot be written fails the test but does not stop it, so the checks after it
// still run.
void save(QWidget* widget, const char* name)
{
    EXPECT_TRUE(widget->grab().save(halvtest::outputDir() + QStringLiteral("/") + QString::fromLatin1(name)));
}

// Controls carry their dialog id as object name, so id 218 is looked up as "218". The type must
// match as well. A miss is reported here but still returned as null, and callers use the result at
// once, so the id must exist in the dialog.
template <typename W>
W* child(QWidget* parent, int id)
{
    W* w = parent->findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Built by hand so that a test can pass a selection change straight to OnGridNotify after setting
// the range in code. The sender is the calls grid, so it fits selections made there and not in the
// puts.
GridNotifyRecord selectionChanged()
{
    GridNotifyRecord record;
    record.code = GVN_SELCHANGED;
    record.senderId = IDC_CALLS_GRID;
    return record;
}

class ChainCommands : public ::testing::Test {
protected:
    // The grids are filled directly once the window is on screen, since hit positions and pictures
    // need a laid-out window. If the wait fails, the test body is skipped.
    void SetUp() override
    {
        window = std::make_unique<COptChainsMainDlg>();
        window->resize(900, 460);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        fill(*window->CallsGrid(), kCalls);
        fill(*window->PutsGrid(), kPuts);
    }
    // Belongs to the window, so the reference must not be used after a test has reset the window.
    CChainCommands& commands() { return window->Commands(); }
    // A right click on rows first..last of a grid; the menu is closed at once
    // (after its picture when a name is given).
    QMenu* rightClick(COptionChainsGrid& grid, int first, int last, const char* picture = nullptr)
    {
        // Whole rows are selected before the click, and the click lands on the first of them, so
        // it falls inside the selection.
        grid.SetSelectedRange(first, 0, last, grid.GetColumnCount() - 1);
        grid.SetFocusCell(first, 0);
        QMenu* seen = nullptr;
        QStringList enabled;
        // The handler writes to locals of this function by reference, which is why it is
        // disconnected before returning. The zero timer puts off the close until an event loop
        // runs, after the signal has been delivered.
        auto connection = QObject::connect(&commands(), &CChainCommands::menuShown, [&](QMenu* menu) {
            seen = menu;
            QTimer::singleShot(0, menu, [menu, picture] {
                if (picture)
                    save(menu, picture);
                menu->close();
            });
        });
        const QPoint at = grid.GetCellRect(first, 0).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &event);
        QObject::disconnect(connection);
        // Null when no menu came up. The menu has already been closed, so the pointer is good for
        // a null check and not for reading the menu.
        return seen;
    }
    // The test control registered under a suite ProgID, so a popup of it opens.
    static void registerStandIn(const char* progId)
    {
        // The ProgID is tied to the class id and library of the test control, so a command that
        // creates a control by that ProgID gets the test control. This has to happen before the
        // command is sent.
        const QString library = QStringLiteral(HALV_TEST_CONTROLS_DIR "/halv_testcontrol.so");
        ASSERT_TRUE(ControlHost::registerServer(library));
        const QString clsid = ControlRegistry::clsidOf(QStringLiteral("Halv.TestControl.1"));
        ControlRegistry::registerClass({QLatin1String(progId), clsid, QStringLiteral("stand-in")}, library);
    }
    // Tests reset this early to see what closes along with the chain.
    std::unique_ptr<COptChainsMainDlg> window;
};

// One condition, Volume > 100, goes through the dialog, the grids, the stored settings and the
// menu state, and Undo then has to take all of them back.
TEST_F(ChainCommands, FilterByDialogThenUndo)
{
    auto* watcher = ModalWatcher::onNextModal([](QWidget* dialog) {
        child<QComboBox>(dialog, 218)->setCurrentText("Volume");
        child<QComboBox>(dialog, 208)->setCurrentIndex(1); // ">"
        child<QLineEdit>(dialog, 223)->setText("100");
        child<QRadioButton>(dialog, 213)->setChecked(true);
        dialog->resize(dialog->sizeHint());
        save(dialog, "optionchains-filter.png");
        child<QAbstractButton>(dialog, 1)->click();
    });
    commands().OnCommand(ID_FILTER_LISTS);
    ASSERT_TRUE(watcher->fired());
    // The comparison is strict: 150 and 2500 pass, while IBM AC with exactly 100 is hidden
    // together with IBM AB at 0.
    EXPECT_EQ(shownSymbols(*window->CallsGrid()), (QStringList{"IBM AA", "IBM AD"}));
    // The put volumes are 60, 25 and 0, so none passes 100.
    EXPECT_EQ(shownSymbols(*window->PutsGrid()), QStringList{});
    EXPECT_TRUE(window->StatusPart(0)->text().startsWith(QStringLiteral("2 Calls 0 Puts ")))
        << "the counts say what the filter left: " << window->StatusPart(0)->text().toStdString();
    // The condition is stored as three parallel lists, column, operator and value, and a flag that
    // is "1" when all conditions must hold.
    EXPECT_EQ(chaintest::text(kFilterColArray), "Volume");
    EXPECT_EQ(chaintest::text(kFilterOpArray), ">");
    EXPECT_EQ(chaintest::text(kFilterValueArray), "100");
    EXPECT_EQ(chaintest::text(kFilterANDVal), "1");
    EXPECT_TRUE(CChainMenu::IsEnabled(ID_UNDO_FILTERING, commands().MenuState()));

    // Undo shows every row but, with zero-volume calls off, the zero "Volume" one.
    window->Settings().displayZeroVolCalls = false;
    commands().OnCommand(ID_UNDO_FILTERING);
    EXPECT_EQ(shownSymbols(*window->CallsGrid()), (QStringList{"IBM AA", "IBM AC", "IBM AD"}));
    // IBM MC has zero volume too, but the setting concerns the calls, so all three puts come back.
    EXPECT_EQ(shownSymbols(*window->PutsGrid()).size(), 3);
    EXPECT_TRUE(window->StatusPart(0)->text().startsWith(QStringLiteral("3 Calls 3 Puts ")))
        << window->StatusPart(0)->text().toStdString();
    // Undo also clears the stored condition and sets the flag back to "0", so the menu item is
    // greyed again.
    EXPECT_EQ(chaintest::text(kFilterColArray), "");
    EXPECT_EQ(chaintest::text(kFilterANDVal), "0");
    EXPECT_FALSE(CChainMenu::IsEnabled(ID_UNDO_FILTERING, commands().MenuState()));
}

// The chains' form of the dialog: its title says the filter works once,
// and the grids it applies to are chosen; here the puts only.
TEST_F(ChainCommands, FilterOnThePutsOnlyLeavesTheCalls)
{
    auto* watcher = ModalWatcher::onNextModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Set Filter Conditions and Scope (Filtering done ONCE)");
        auto* calls = child<QCheckBox>(dialog, 216);
        auto* puts = child<QCheckBox>(dialog, 217);
        EXPECT_EQ(calls->text(), "Apply Filter to CALLS");
        EXPECT_EQ(puts->text(), "Apply filter to PUTS");
        EXPECT_TRUE(calls->isChecked());
        EXPECT_TRUE(puts->isChecked());
        // Both boxes start ticked, so clearing this one limits the filter to the puts.
        calls->setChecked(false);
        child<QComboBox>(dialog, 218)->setCurrentText("Volume");
        child<QComboBox>(dialog, 208)->setCurrentIndex(1); // ">"
        child<QLineEdit>(dialog, 223)->setText("50");
        dialog->resize(dialog->sizeHint());
        save(dialog, "optionchains-filter-scope.png");
        child<QAbstractButton>(dialog, 1)->click();
    });
    commands().OnCommand(ID_FILTER_LISTS);
    ASSERT_TRUE(watcher->fired());
    EXPECT_EQ(shownSymbols(*window->CallsGrid()).size(), 4) << "the calls are left as they were";
    // Of the volumes 60, 25 and 0 only the first is above 50. The calls would have lost IBM AB,
    // with volume 0, had they been filtered too.
    EXPECT_EQ(shownSymbols(*window->PutsGrid()), QStringList{"IBM MA"});
    EXPECT_EQ(chaintest::text(kFilterCallsChkVal), "0");
    EXPECT_EQ(chaintest::text(kFilterPutsChkVal), "1");

    // The dialog opens on the scope last chosen; Undo shows the puts again.
    auto* again = ModalWatcher::onNextModal([](QWidget* dialog) {
        EXPECT_FALSE(child<QCheckBox>(dialog, 216)->isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, 217)->isChecked());
        // Cancelling leaves the filter in force, so the Undo below still has rows to bring back.
        static_cast<QDialog*>(dialog)->reject();
    });
    commands().OnCommand(ID_FILTER_LISTS);
    EXPECT_TRUE(again->fired());
    commands().OnCommand(ID_UNDO_FILTERING);
    EXPECT_EQ(shownSymbols(*window->PutsGrid()).size(), 3);
}

TEST_F(ChainCommands, AnyConditionAndADialogWithoutConditions)
{
    // The last argument false joins the conditions with "or": a blank Last, or a Bid of at least
    // 1. IBM AB passes by its blank Last although its Bid is 0.50, and IBM AC passes on the limit
    // with a Bid of exactly 1.
    commands().ApplyFilter(*window->CallsGrid(), {{"Last", "Bid"}, {"BLANK", ">="}, {"BLANK", "1"}, false});
    EXPECT_EQ(shownSymbols(*window->CallsGrid()), (QStringList{"IBM AA", "IBM AB", "IBM AC", "IBM AD"}));
    // With the limit at 2, IBM AC drops out, having a Last of 0.40 and a Bid of 1. IBM AA stays
    // with a Bid of exactly 2.00.
    commands().ApplyFilter(*window->CallsGrid(), {{"Last", "Bid"}, {"BLANK", ">="}, {"BLANK", "2"}, false});
    EXPECT_EQ(shownSymbols(*window->CallsGrid()), (QStringList{"IBM AA", "IBM AB", "IBM AD"}));

    // OK with no condition: Undo Filtering, and the defaults stored.
    window->Settings().filterAnd = true;
    ModalWatcher::onNextModal([](QWidget* dialog) {
        child<QAbstractButton>(dialog, 228)->click(); // Clear Columns
        child<QAbstractButton>(dialog, 1)->click();
    });
    commands().OnCommand(ID_FILTER_LISTS);
    EXPECT_EQ(shownSymbols(*window->CallsGrid()).size(), 4);
    // The flag was set to true before the dialog, so "0" shows that it was reset and not merely
    // left alone.
    EXPECT_EQ(chaintest::text(kFilterANDVal), "0");
    EXPECT_EQ(chaintest::text(kFilterColArray), "");
}

TEST_F(ChainCommands, MenuOnARowTakesItsTextsAndHideSelectedRowsEnablesUndo)
{
    QMenu* menu = rightClick(*window->CallsGrid(), 2, 3, "optionchains-menu-230.png");
    ASSERT_NE(menu, nullptr);
    // With rows 2 and 3 selected, the menu's row is the clicked one, 2, and its strike is that of
    // IBM AB.
    EXPECT_EQ(commands().MenuRow(), 2);
    EXPECT_TRUE(commands().MenuOnCalls());
    EXPECT_EQ(commands().SelectedStrike(), "105");
    EXPECT_FALSE(CChainMenu::IsEnabled(ID_UNDO_FILTERING, commands().MenuState()));
    commands().OnCommand(ID_HIDE_SELECTED_ROWS);
    // Both selected rows go, not just the clicked one: rows 2 and 3 are IBM AB and IBM AC.
    EXPECT_EQ(shownSymbols(*window->CallsGrid()), (QStringList{"IBM AA", "IBM AD"}));
    EXPECT_TRUE(window->StatusPart(0)->text().startsWith(QStringLiteral("2 Calls 3 Puts ")))
        << window->StatusPart(0)->text().toStdString();
    // Hiding rows counts as filtering for the menu: Undo was greyed above and is now enabled,
    // although no condition was set.
    EXPECT_TRUE(CChainMenu::IsEnabled(ID_UNDO_FILTERING, commands().MenuState()));
    commands().OnCommand(ID_UNDO_FILTERING);
    EXPECT_EQ(shownSymbols(*window->CallsGrid()).size(), 4);

    // A click outside both grids opens nothing.
    QContextMenuEvent outside(QContextMenuEvent::Mouse, QPoint(5, 5), window->mapToGlobal(QPoint(5, 5)));
    bool shown = false;
    QObject::connect(&commands(), &CChainCommands::menuShown, [&] { shown = true; });
    QApplication::sendEvent(window.get(), &outside);
    EXPECT_FALSE(shown);
    // The earlier right click had set this flag, so the click outside must also clear it.
    EXPECT_FALSE(commands().MenuOnCalls());
}

// The menu comes on a right click whatever is selected: nothing, one cell
// or another row; the row under the mouse is the menu's row.
TEST_F(ChainCommands, MenuWithoutAMultiCellSelection)
{
    CPutsGrid& puts = *window->PutsGrid();
    // The three cases are no selection, one cell on row 2, and cells on row 1. Each is followed by
    // a right click on row 2.
    for (const CCellRange& selected : {CCellRange{}, CCellRange{2, 3, 2, 3}, CCellRange{1, 0, 1, 5}}) {
        puts.SetSelectedRange(selected);
        QMenu* seen = nullptr;
        auto connection = QObject::connect(&commands(), &CChainCommands::menuShown, [&](QMenu* menu) {
            seen = menu;
            QTimer::singleShot(0, menu, &QMenu::close);
        });
        const QPoint at = puts.GetCellRect(2, 1).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, puts.viewport()->mapToGlobal(at));
        QApplication::sendEvent(puts.viewport(), &event);
        QObject::disconnect(connection);
        EXPECT_NE(seen, nullptr) << selected.minRow << "," << selected.minCol;
        EXPECT_TRUE(commands().MenuOnPuts());
        EXPECT_EQ(commands().MenuRow(), 2);
        EXPECT_EQ(commands().SelectedSymbol(), "IBM MB");
        // The click moves the selection to its own row, even in the last case, where row 1 was
        // selected before.
        EXPECT_EQ(puts.GetFirstSelectedRow(), 2);
    }
    // Hide Selected Rows then hides the clicked row.
    commands().OnCommand(ID_HIDE_SELECTED_ROWS);
    EXPECT_EQ(shownSymbols(puts), (QStringList{"IBM MA", "IBM MC"}));
}

// "Display Greeks Calculator..." on a row opens a calculator filled from
// that row: a put's strike and Last, the put flag; on the header, none.
TEST_F(ChainCommands, GreeksCalculatorOpensFromTheMenuForTheRowClicked)
{
    // Collects visible calculators only, so one that has been closed no longer counts even if its
    // object still exists.
    const auto calculators = [] {
        QList<CGreeksCalcDlg*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<CGreeksCalcDlg*>(w); dialog && dialog->isVisible())
                open << dialog;
        return open;
    };
    // Right-clicks a row and triggers the calculator item. The action is found by its id as object
    // name, and the menu is closed before the action runs. The item is expected to be enabled
    // wherever the click lands, on the header as well.
    const auto pick = [&](COptionChainsGrid& grid, int row) {
        auto connection = QObject::connect(&commands(), &CChainCommands::menuShown, [](QMenu* menu) {
            QTimer::singleShot(0, menu, [menu] {
                QAction* action = menu->findChild<QAction*>(QString::number(ID_GREEKS_CALCULATOR));
                ASSERT_NE(action, nullptr);
                EXPECT_EQ(action->text(), "Display Greeks Calculator...");
                EXPECT_TRUE(action->isEnabled());
                menu->close();
                action->trigger();
            });
        });
        const QPoint at = grid.GetCellRect(row, 1).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &event);
        QObject::disconnect(connection);
    };
    // Set before the calculator opens, because the dialog takes its volatility from the window's
    // settings and shows it with four decimals.
    window->Settings().greeksHistoricalVolatility = 25;
    pick(*window->PutsGrid(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calculators().size() == 1; }, halvtest::kWaitLimitMs));
    CGreeksCalcDlg* dialog = calculators().front();
    EXPECT_EQ(dialog->windowTitle(), "Greeks Calculator");
    // Row 2 of the puts is IBM MB: strike "105" is shown with two decimals, and its Last of 3.40
    // becomes the option price.
    EXPECT_EQ(dialog->m_strike, "105.00");
    EXPECT_EQ(dialog->m_optionPrice, "3.40");
    EXPECT_EQ(dialog->m_volatility, "25.0000");
    EXPECT_EQ(dialog->m_put, 1);
    save(dialog, "optionchains-greeks-calculator-from-menu.png");

    // A second one for a call, independent of the first.
    pick(*window->CallsGrid(), 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calculators().size() == 2; }, halvtest::kWaitLimitMs));
    // The list comes in no defined order, so the second calculator is recognised as the one that
    // is not the first. Row 4 of the calls is IBM AD, strike 95, Last 7.25.
    for (CGreeksCalcDlg* open : calculators())
        if (open != dialog) {
            EXPECT_EQ(open->m_strike, "95.00");
            EXPECT_EQ(open->m_optionPrice, "7.25");
            EXPECT_EQ(open->m_put, 0);
        }
    for (CGreeksCalcDlg* open : calculators())
        open->close();
    // Waiting until none is left makes the header check below meaningful, since a calculator still
    // open would look like a new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calculators().isEmpty(); }, halvtest::kWaitLimitMs));

    // On the header row there is no option: nothing opens.
    pick(*window->CallsGrid(), 0);
    EXPECT_TRUE(calculators().isEmpty());
}

TEST_F(ChainCommands, DoubleClickOnARowSelectsItsOptionNotOnTheHeader)
{
    CPutsGrid& puts = *window->PutsGrid();
    QTest::mouseDClick(puts.viewport(), Qt::LeftButton, {}, puts.GetCellRect(2, 2).center());
    EXPECT_EQ(commands().SelectedSymbol(), "IBM MB");
    // The header click must leave the earlier choice standing, so the symbol is still that of row
    // 2.
    QTest::mouseDClick(puts.viewport(), Qt::LeftButton, {}, puts.GetCellRect(0, 2).center());
    EXPECT_EQ(commands().SelectedSymbol(), "IBM MB");
}

TEST_F(ChainCommands, HelpKeyOpensTheChainsTopic)
{
    // Has to exist before the key is pressed, so that the help page is recorded.
    halvtest::UrlRecorder pages;
    window->CallsGrid()->setFocus();
    QTest::keyClick(window->CallsGrid(), Qt::Key_F1);
    ASSERT_EQ(pages.opened.size(), 1);
    EXPECT_TRUE(pages.opened[0].query().contains(QStringLiteral("chains"))) << pages.opened[0].toString().toStdString();
}

// Checks the item table and the greying rule without a window, since both are reached through the
// class alone.
TEST(ChainMenu, ItemsAndTheirGreying)
{
    const auto& items = CChainMenu::Items();
    ASSERT_EQ(items.size(), 23u);
    EXPECT_STREQ(items.front().text, "Display Greeks Calculator...");
    EXPECT_STREQ(items.back().text, "&Time && Sales...");
    const struct {
        const char* what;
        CChainMenu::State state;
        std::vector<int> greyed;
    } cases[] = {
        {"rows and a filter: only the alerts wait", {true, true, false}, {ID_ALERTS}},
        {"no filter", {true, false, false}, {ID_UNDO_FILTERING, ID_ALERTS}},
        {"an empty calls grid", {false, false, true},
         {ID_FILTER_LISTS, ID_UNDO_FILTERING, ID_SORT_LISTS, ID_ALERTS, ID_HIDE_SELECTED_ROWS, ID_PRINT, ID_FILE,
          ID_SNAPQUOTE, ID_CHART, ID_TIME_AND_SALES}},
    };
    for (const auto& c : cases) {
        // The ids are gathered in menu order and compared as lists, so the expected ids must be
        // written in that order too. Entries with id 0 are passed over.
        std::vector<int> greyed;
        for (const auto& item : items)
            if (item.id != 0 && !CChainMenu::IsEnabled(item.id, c.state))
                greyed.push_back(item.id);
        EXPECT_EQ(greyed, c.greyed) << c.what;
    }
}

TEST_F(ChainCommands, SortDialogOkWithoutKeysStoresTheResetKeys)
{
    window->Settings().sortColumns = {"Strike", "Symbol"};
    window->Settings().sortOrders = {"D", "A"};
    auto* watcher = ModalWatcher::onNextModal([](QWidget* dialog) {
        auto* sort = static_cast<CSortSelectionDlg*>(dialog);
        EXPECT_EQ(sort->KeyBox(0)->currentText(), "Strike");
        EXPECT_TRUE(sort->DescendingRadio(0)->isChecked());
        EXPECT_EQ(sort->KeyBox(1)->currentText(), "Symbol");
        // Two keys were set, so the third box has nothing selected.
        EXPECT_EQ(sort->KeyBox(2)->currentIndex(), -1);
        EXPECT_EQ(sort->KeyBox(0)->itemText(0), "A Size"); // alphabetical
        dialog->resize(dialog->sizeHint());
        save(dialog, "optionchains-sort.png");
        child<QAbstractButton>(dialog, 240)->click();
        child<QAbstractButton>(dialog, 1)->click();
    });
    const QStringList before = shownSymbols(*window->CallsGrid());
    commands().OnCommand(ID_SORT_LISTS);
    ASSERT_TRUE(watcher->fired());
    // The reset keys are stored but not applied. Sorting the calls by "Exp Date" and "Strike"
    // would have put IBM AD and IBM AC, which expire in December, before the January ones.
    EXPECT_EQ(shownSymbols(*window->CallsGrid()), before);
    EXPECT_EQ(chaintest::text(kSortColArray), "Exp Date,Strike");
    // Three orders are stored although there are only two columns, so the two lists need not have
    // the same length.
    EXPECT_EQ(chaintest::text(kSortOrderArray), "A,A,A");
    EXPECT_EQ(chaintest::text(kSortApplyToCalls), "1");
    EXPECT_EQ(chaintest::text(kSortApplyToPuts), "1");
}

TEST_F(ChainCommands, SortDialogKeyTwoAloneSortsTheCallsOnly)
{
    ModalWatcher::onNextModal([](QWidget* dialog) {
        auto* sort = static_cast<CSortSelectionDlg*>(dialog);
        sort->OnClearColumns();
        sort->KeyBox(1)->setCurrentText("Strike");
        sort->DescendingRadio(1)->setChecked(true);
        sort->PutsBox()->setChecked(false);
        child<QAbstractButton>(dialog, 1)->click();
    });
    commands().OnCommand(ID_SORT_LISTS);
    // Strikes in descending order are 110, 105, 100 and 95. The puts were unticked and keep the
    // order they were filled in.
    EXPECT_EQ(shownSymbols(*window->CallsGrid()), (QStringList{"IBM AC", "IBM AB", "IBM AA", "IBM AD"}));
    EXPECT_EQ(shownSymbols(*window->PutsGrid()), (QStringList{"IBM MA", "IBM MB", "IBM MC"}));
    // The empty first key leaves no gap: the second key is stored as the first and only entry, and
    // its order likewise.
    EXPECT_EQ(chaintest::text(kSortColArray), "Strike");
    EXPECT_EQ(chaintest::text(kSortOrderArray), "D");
    EXPECT_EQ(chaintest::text(kSortApplyToPuts), "0");
}

// Answers "CSV Options": comma, overwrite, with names.
void answerCommaWithNames()
{
    // Must be called before the export command, as it catches the next modal dialog. The file name
    // is answered by the DialogScript instead.
    ModalWatcher::onNextModal([](QWidget* dialog) {
        child<QAbstractButton>(dialog, 258)->click();
        child<QAbstractButton>(dialog, 261)->click();
        child<QAbstractButton>(dialog, 262)->click();
        child<QAbstractButton>(dialog, IDOK)->click();
    });
}

TEST_F(ChainCommands, ExportWritesBothGridsAndSaysSo)
{
    window->SymbolBox()->setEditText("IBM");
    QString symbol = "IBM";
    window->SetSymbol(symbol);
    // The number is chosen to differ from the full column count, so that its effect shows in the
    // header line.
    window->Settings().numVisibleColumns = 20;
    QTemporaryDir dir;
    const QString path = dir.filePath("IBMTS.csv");
    DialogScript script;
    script.answerFile(path);
    answerCommaWithNames();
    commands().OnCommand(ID_FILE);
    ASSERT_EQ(script.count(DialogKind::SaveFile), 1);
    EXPECT_EQ(script.shown(DialogKind::SaveFile)[0].fileName, "IBMTS.csv");
    EXPECT_EQ(window->StatusPart(0)->text(), "Delimited file saved");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 1 + 4 + 1 + 1 + 3 + 1); // header, calls, header, empty, puts, the rest
    // With 20 visible columns the header has 20 commas, while the data line checked below has 9 +
    // 21 = 30. The setting shortens the header and not the rows.
    EXPECT_EQ(lines[0].count(','), 20);
    EXPECT_TRUE(lines[0].startsWith("Symbol,Exp Date,Strike,T Time,"));
    EXPECT_EQ(lines[1], QByteArray("IBM AA,01/16/2026,100,,2.10,3,,150,,2.00") + QByteArray(21, ',') + "\r");
    EXPECT_EQ(lines[5], lines[0]);
    // Lines end in a carriage return and a newline. Splitting at the newline leaves the return
    // behind, so the empty line between the grids reads "\r".
    EXPECT_EQ(lines[6], "\r");
    EXPECT_TRUE(lines[7].startsWith("IBM MA,"));
}

TEST_F(ChainCommands, ExportOfAGridWithoutRows)
{
    // Emptying the calls is enough: the message comes although the puts still have three rows.
    window->CallsGrid()->SetRowCount(0);
    DialogScript script;
    commands().OnCommand(ID_FILE);
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, "Grid is empty");
}

TEST_F(ChainCommands, PrintOnlyThePutsNumberedFromOne)
{
    // With the calls grid switched off, the puts are printed alone and their pages are numbered
    // from 1.
    window->Settings().displayCallsGrid = false;
    QString symbol = "IBM";
    window->SetSymbol(symbol);
    const QString pdf = halvtest::outputDir() + QStringLiteral("/optionchains-print-puts.pdf");
    DialogScript script;
    script.answerPrint(pdf);
    commands().OnCommand(ID_PRINT);
    ASSERT_EQ(script.count(DialogKind::Print), 1);
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    ASSERT_GE(document.pageCount(), 1);
    EXPECT_EQ(commands().PrintTitle(), "Option Chains:   Base Symbol: IBM - Equity Options");
    // The PDF's text keeps one blank of each run.
    const QString text = document.getAllText(0).text();
    EXPECT_TRUE(text.contains("Base Symbol: IBM - Equity Options - PUTS")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of %1").arg(document.pageCount()))) << text.toStdString();

    // Nothing to print is a message.
    window->CallsGrid()->SetRowCount(1);
    // A row count of 1 leaves just the header, which counts as empty. Both grids are cut down, and
    // the message comes in place of the print dialog.
    window->PutsGrid()->SetRowCount(1);
    DialogScript empty;
    commands().OnCommand(ID_PRINT);
    EXPECT_EQ(empty.count(DialogKind::Print), 0);
    ASSERT_EQ(empty.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(empty.last()->text, "The grids are empty.");
}

// Changes something on the general and column pages in one visit, presses OK, and then checks the
// settings, the registry and the grid itself. The greeks page is opened but not edited, so its
// rate must come back unchanged.
TEST_F(ChainCommands, SettingsSheetPagesFontAndColumnOrder)
{
    QFont chosen("DejaVu Sans");
    chosen.setPointSize(10);
    chosen.setBold(true);
    chosen.setItalic(true);
    DialogScript script;
    // The font and colour dialogs opened from inside the sheet take these answers, so they must be
    // queued before the sheet is shown.
    script.answerFont(chosen).answerColor(QColor(0, 0, 128));
    const double rate = window->Settings().greeksInterestRate;
    auto* watcher = ModalWatcher::onNextModal([rate](QWidget* dialog) {
        auto* sheet = static_cast<CSettingsPropSheet*>(dialog);
        auto* tabs = dialog->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(0), "General");
        EXPECT_EQ(tabs->tabText(1), "Greeks");
        EXPECT_EQ(tabs->tabText(2), "Column Order");
        EXPECT_FALSE(sheet->HasApplyButton());
        CGeneralPage& general = sheet->m_generalPage;
        EXPECT_EQ(child<QLabel>(&general, 212)->text(), "Arial,Size: 8");
        dialog->resize(dialog->sizeHint());
        save(dialog, "optionchains-settings-general.png");
        child<QAbstractButton>(&general, 211)->click();
        EXPECT_EQ(child<QLabel>(&general, 212)->text(), "DejaVu Sans,BOLD,Italic,Size: 10");
        QTest::mouseClick(general.Swatch(CGeneralPage::GridBack), Qt::LeftButton);
        // Colours are kept with blue in the high byte and red in the low one, so blue 128 (0x80)
        // gives 0x800000.
        EXPECT_EQ(general.Swatch(CGeneralPage::GridBack)->Color(), 0x800000u);
        child<QLineEdit>(&general, 247)->setText("two");
        child<QAbstractButton>(&general, 310)->click(); // sound off

        // The greeks page shows the window's own greeks settings.
        sheet->SetActivePage(1);
        auto* greeks = dialog->findChild<CGreeksPage*>();
        ASSERT_NE(greeks, nullptr);
        EXPECT_EQ(greeks->m_interestRate, QString::asprintf("%.4f", rate));
        save(dialog, "optionchains-settings-greeks.png");

        sheet->SetActivePage(2);
        CColumnsDlg& columns = sheet->m_columnsPage;
        save(dialog, "optionchains-settings-columns.png");
        columns.ShownList()->setCurrentRow(1); // "Exp Date" to the top
        columns.OnUp();
        // "Exp Date" is still selected after moving up. Without clearing it, OnRemove would be
        // given two rows instead of one.
        columns.ShownList()->clearSelection();
        columns.ShownList()->item(30)->setSelected(true); // "Multiple Deliverable" hidden
        columns.OnRemove();
        sheet->PressButton(PSBTN_OK);
    });
    commands().OnSettings();
    ASSERT_TRUE(watcher->fired());
    EXPECT_DOUBLE_EQ(window->Settings().greeksInterestRate, rate);
    const COptionChainsSettings& s = window->Settings();
    EXPECT_EQ(s.fontFace, "DejaVu Sans");
    EXPECT_TRUE(s.fontBold && s.fontItalic);
    EXPECT_EQ(s.fontSize, 10);
    EXPECT_EQ(s.numberOfFrozenCols, 0); // not a number
    EXPECT_FALSE(s.playAlertSound);
    EXPECT_EQ(chaintest::text(kPlayAlertSound), "0");
    EXPECT_EQ(s.gridBackColor, 0x800000u);
    // The list runs up to index 30, which makes 31 columns, and hiding one leaves 30.
    EXPECT_EQ(s.numVisibleColumns, 30);
    EXPECT_EQ(s.columnList.mid(0, 3), (QStringList{"Exp Date", "Symbol", "Strike"}));
    // A hidden column keeps its place in the list after the visible ones, and its grid column gets
    // width 0.
    EXPECT_EQ(s.columnList.last(), "Multiple Deliverable");
    // From here column 0 holds expiry dates, so shownSymbols would no longer return symbols.
    EXPECT_EQ(window->CallsGrid()->GetItemText(0, 0), "Exp Date");
    EXPECT_EQ(window->CallsGrid()->GetColumnWidth(30), 0);
    CCallsGrid& calls = *window->CallsGrid();
    // Read from a data cell, to show that the new font and colour reached the grid and not just
    // the settings.
    const QFont font = calls.GetItemFont(1, 1);
    EXPECT_EQ(font.family(), "DejaVu Sans");
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(calls.CellBackColour(*calls.GetDefaultCell(false, false), 1, 1, false), QColor(0, 0, 128));
}

TEST_F(ChainCommands, CancelledSheetChangesNothing)
{
    ModalWatcher::onNextModal([](QWidget* dialog) {
        auto* sheet = static_cast<CSettingsPropSheet*>(dialog);
        EXPECT_EQ(sheet->GetPageCount(), 3);
        child<QLineEdit>(&sheet->m_generalPage, 247)->setText("3");
        sheet->PressButton(PSBTN_CANCEL);
    });
    commands().OnSettings();
    // The edit held "3" when the sheet was cancelled, so 0 shows that the text was not taken over.
    EXPECT_EQ(window->Settings().numberOfFrozenCols, 0);
}

// Each toggle is checked in the registry right after its command, without closing the window or
// opening the settings sheet.
TEST_F(ChainCommands, TogglesWriteAtOnceAndTheCycleComesBack)
{
    commands().OnCommand(ID_TOGGLE_ZERO_CALLS);
    EXPECT_EQ(chaintest::text(kDisplayZeroVolCalls), "0");
    // IBM AB is the one call with zero volume. The second toggle brings it back.
    EXPECT_EQ(shownSymbols(*window->CallsGrid()), (QStringList{"IBM AA", "IBM AC", "IBM AD"}));
    EXPECT_FALSE(window->Command(ID_TOGGLE_ZERO_CALLS)->isChecked());
    commands().OnCommand(ID_TOGGLE_ZERO_CALLS);
    EXPECT_EQ(shownSymbols(*window->CallsGrid()).size(), 4);
    commands().OnCommand(ID_TOGGLE_HEADER);
    EXPECT_EQ(chaintest::text(kDisplayCallsPutsHeader), "0");
    EXPECT_FALSE(window->findChild<QLabel*>(QString::number(IDC_CALLS_LABEL))->isVisible());

    auto& s = window->Settings();
    std::vector<std::pair<bool, bool>> seen;
    for (int i = 0; i < 3; ++i) {
        commands().OnCommand(ID_CYCLE_CALLS_PUTS);
        seen.emplace_back(s.displayCallsGrid, s.displayPutsGrid);
    }
    // Starting from both grids shown, the cycle goes to calls only, then puts only, and the third
    // step is both again.
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, true}}));
}

TEST_F(ChainCommands, ASecondSnapQuoteRetargetsAndAClosedOneOpensAnew)
{
    registerStandIn("Brisko.SnapQuote.1");
    // Reads the list of texts kept by the test control inside the popup. The last entry is the
    // latest one sent.
    auto received = [](CPopupDialog* p) { return p->control()->property("received").toStringList(); };

    CCallsGrid& calls = *window->CallsGrid();
    calls.SetSelectedRange(1, 0, 1, calls.GetColumnCount() - 1);
    // The notification is delivered by hand after the range is set, so that the command finds the
    // symbol of the newly selected row.
    commands().OnGridNotify(calls, selectionChanged());
    commands().OnCommand(ID_SNAPQUOTE);
    QPointer<CPopupDialog> snap = commands().Popup(kSnapQuotePopup);
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->windowTitle(), "SnapQuote (Option Chains)");
    EXPECT_EQ(snap->m_nCommandId, 20081u);
    EXPECT_EQ(snap->m_strHelpTopic, "snapquot");
    EXPECT_EQ(received(snap).last(), "put 1 IBM AA");

    // Another row: the same popup, retargeted.
    calls.SetSelectedRange(3, 0, 3, calls.GetColumnCount() - 1);
    commands().OnGridNotify(calls, selectionChanged());
    commands().OnCommand(ID_SNAPQUOTE);
    // The pointer must be the same as before: the open popup receives the new symbol and no second
    // one is created.
    EXPECT_EQ(commands().Popup(kSnapQuotePopup), snap.data());
    EXPECT_EQ(received(snap).last(), "put 1 IBM AC");

    snap->DestroyWindow();
    // The QPointer turns null when the popup object is deleted, which may come after DestroyWindow
    // has returned, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(snap.isNull(), halvtest::kWaitLimitMs);
    // No new row is selected here, so the command works from the selection made before the popup
    // was closed.
    commands().OnCommand(ID_SNAPQUOTE);
    snap = commands().Popup(kSnapQuotePopup);
    ASSERT_TRUE(snap);
    // The chart and snap quote close with the chain.
    window.reset();
    QTRY_VERIFY_WITH_TIMEOUT(snap.isNull(), halvtest::kWaitLimitMs);
}

TEST_F(ChainCommands, ChartAndTimeAndSalesPopupsTakeTheControlTableIds)
{
    // Lists, for each command, the popup kind, the ProgID to register, and the command id and help
    // topic the popup must carry. The empty topic in the second case is an expected value.
    struct Case {
        int command;
        const ChainPopup& kind;
        const char* progId;
        unsigned commandId;
        const char* helpTopic;
    };
    const Case cases[] = {{ID_CHART, kChartPopup, "Brisko.Chart.1", 20083, "chart"},
                          {ID_TIME_AND_SALES, kTimeSalesPopup, "Brisko.BrxTimeAndSales.1", 20003, ""}};
    CCallsGrid& calls = *window->CallsGrid();
    calls.SetSelectedRange(2, 0, 2, calls.GetColumnCount() - 1);
    // One selection serves both commands, so it is made before the loop.
    commands().OnGridNotify(calls, selectionChanged());
    for (const Case& c : cases) {
        registerStandIn(c.progId);
        commands().OnCommand(c.command);
        QPointer<CPopupDialog> popup = commands().Popup(c.kind);
        ASSERT_TRUE(popup) << c.progId;
        EXPECT_EQ(popup->windowTitle(), QLatin1String(c.kind.caption));
        EXPECT_EQ(popup->m_nCommandId, c.commandId);
        EXPECT_EQ(popup->m_strHelpTopic, QLatin1String(c.helpTopic));
        popup->DestroyWindow();
        QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), halvtest::kWaitLimitMs);
    }
}

TEST_F(ChainCommands, NewsStartsForTheChainAndClosesWithIt)
{
    // The news window is found through the bus, so without a connection the checks below could not
    // succeed.
    ASSERT_TRUE(WindowBus::instance().isConnected());
    const halvtest::NewsTrace trace;
    auto lines = [&trace] { return trace.lines(); };
    // A name of this process's own: test programs share the session bus.
    const QString name = QStringLiteral("OptionChain %1").arg(QCoreApplication::applicationPid());
    commands().SetNewsName(name);
    QString symbol = "IBM";
    window->SetSymbol(symbol);
    commands().OnCommand(ID_NEWS);
    EXPECT_TRUE(commands().NewsLaunched());
    // Kept for the end of the test, where the process is killed.
    const qint64 pid = CNewsLauncher::LastStartedProcess();
    ASSERT_NE(pid, 0);
    // The trace line carries the symbol and the name, which shows that the started program
    // received both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines().contains(QStringLiteral("start IBM|") + name); }, 30000))
        << lines().join('\n').toStdString();
    const QString caption = CNewsLauncher::NewsCaption(name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return WindowBus::instance().findWindow(caption) != kNoWindow; }, 30000));

    // A second chain that opened the news too keeps it open when the first closes.
    auto second = std::make_unique<COptChainsMainDlg>();
    second->Commands().SetNewsName(name);
    // The second chain uses the other news command id but the same name, so both chains refer to
    // one news window.
    second->Commands().OnCommand(ID_MENU_NEWS);
    window.reset();
    // Checked right after the first chain is gone, while the second still holds the news open.
    // Closing the second is what lets the window go, and that is waited for.
    EXPECT_NE(WindowBus::instance().findWindow(caption), kNoWindow);
    second.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return WindowBus::instance().findWindow(caption) == kNoWindow; }, halvtest::kWaitLimitMs));
    ::kill(pid_t(pid), SIGKILL);
}

} // namespace
