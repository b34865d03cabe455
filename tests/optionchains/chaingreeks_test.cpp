// Greeks in the chain grids: both grids recalculated by the command, puts
// priced as puts, skipped rows kept, "NA", the Diff colour, the status
// texts, the timer mode, and the calculator opened on a row.
#include "controls/optionchains/engine/greeksconstants.h"
#include "controls/optionchains/pricing/optionpricing.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/chaingreeks.h"
#include "controls/optionchains/window/greekscalcdlg.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "controls/optionchains/window/putsgrid.h"

#include "common/colorswatch.h"
#include "controls/pricetext/pricetext.h"
#include "support/testenv.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::optionchains;

namespace {

// Runs the greeks of an option-chain window on rows filled by hand, with the underlying price, the
// row maps and the alert count supplied through callbacks. A calculation starts by command, for
// one row, after a changed Last or from the timer, and its results are read back as cell text and
// colours. The numbers here are logical fields, which the window's ColumnPositions turns into grid
// columns. A row is priced only when it stands in the grid and in the matching map, so the fill
// helper writes both.
enum Field { Symbol = 0, Strike = 3, Last = 4, Ask = 9, Bid = 10, Delta = 15, Theta = 17, FairValue = 20,
             Implied = 21, Diff = 22, Days = 23 };

// The cells are text, as a grid holds them: an empty last means no trade to price on, and a strike
// may be a fraction such as "100 1/2".
struct OptionRow {
    const char* symbol;
    const char* strike;
    const char* last;
    const char* days;
};

class ChainGreeks : public ::testing::Test {
protected:
    // Fixes the inputs that the expected numbers rest on: 5 % interest, 20 % volatility, European
    // style, 365 days and Last as the option price. A test that needs another mode changes the
    // settings after this.
    void SetUp() override
    {
        window = std::make_unique<COptChainsMainDlg>();
        COptionChainsSettings& s = window->Settings();
        s.greeksInterestRate = 5;
        s.greeksHistoricalVolatility = 20;
        s.greeksUseAmericanStyle = false;
        s.greeks365DaysInYear = true;
        s.useBidAskMeanPrice = QStringLiteral("Last");
        CChainGreeks& greeks = window->Greeks();
        // The callbacks read the fixture when they are called, not when they are set. A test can
        // therefore change the underlying price or remove a row from a map between two
        // calculations, and the next one sees it.
        greeks.underlyingPrice = [this] { return underlying; };
        // Kind 1 stands for the calls here, while the calculation for a single row takes 0 with
        // the calls and 1 with the puts. Mixing up the two codes would price calls as puts.
        greeks.rowMap = [this](int kind) -> const CChainGreeks::RowMap& { return kind == 1 ? calls : puts; };
        greeks.enabledAlerts = [] { return 3; };
        // The rows carry no expiry: days come from their "Days to Exp" cells.
        greeks.daysToExpiration = nullptr;
    }
    // Row 0 is the header, so the data starts at row 1 and the grid gets one row more than the
    // list. The map takes each symbol to its row number as text, for example "IBMAU" to "2" when
    // it is second in the list.
    void fill(CGridCtrl& grid, CChainGreeks::RowMap& map, std::initializer_list<OptionRow> rows)
    {
        grid.SetRowCount(int(rows.size()) + 1);
        int r = 1;
        for (const OptionRow& row : rows) {
            set(grid, r, Symbol, row.symbol);
            set(grid, r, Strike, row.strike);
            set(grid, r, Last, row.last);
            set(grid, r, Days, row.days);
            map.insert(QString::fromLatin1(row.symbol), QString::number(r));
            ++r;
        }
    }
    int column(int field) const { return window->ColumnPositions()[size_t(field)]; }
    void set(CGridCtrl& grid, int row, int field, const char* text)
    {
        grid.SetItemText(row, column(field), QString::fromLatin1(text));
    }
    QString cell(CGridCtrl& grid, int row, int field) { return grid.GetItemText(row, column(field)); }

    std::unique_ptr<COptChainsMainDlg> window;
    // Equal to the usual strike of 100, which puts most rows at the money. Setting it to kNoValue
    // stands for an underlying without a price.
    double underlying = 100;
    CChainGreeks::RowMap calls, puts;
};

// With price and strike 100, one year, 5 % and 20 %, the call is worth 10.4506 and the put 5.5735.
// They differ by 4.8771, which is 100 less the strike discounted for a year, and their deltas by
// 1. A put priced with the call formula would fail both checks.
TEST_F(ChainGreeks, RecalculateFillsBothGridsPutsAsPuts)
{
    fill(*window->CallsGrid(), calls, {{"IBMAT", "100", "11", "365"}, {"IBMAU", "105", "", "365"}});
    fill(*window->PutsGrid(), puts, {{"IBMMT", "100", "5.5", "365"}});
    // A disabled QAction ignores trigger(), so the command is enabled first.
    window->Command(ID_RECALCULATE_GREEKS)->setEnabled(true);
    window->Command(ID_RECALCULATE_GREEKS)->trigger();

    CGridCtrl& c = *window->CallsGrid();
    EXPECT_EQ(cell(c, 1, FairValue), "10.4506");
    EXPECT_EQ(cell(c, 1, Delta), "0.6368");
    // Theta is shown per week: the yearly -6.414028 divided by 52 gives -0.1233.
    EXPECT_EQ(cell(c, 1, Theta), QString::asprintf("%.4f", -6.414028 / 52));
    EXPECT_FALSE(cell(c, 1, Implied).isEmpty());
    // Diff is fair value less Last: 10.4506 - 11 = -0.5494 for the call, hence the down colour.
    // The put gives 5.5735 - 5.5 = 0.0735, hence the up colour.
    EXPECT_EQ(cell(c, 1, Diff), QString::asprintf("%.6f", EuropeanPrice(0, 100, 100, 0.05, 0.2, 1) - 11));
    EXPECT_EQ(c.GetItemFgColour(1, column(Diff)), CColorSwatch::ToQColor(window->Settings().downTickColor));
    // No Last: nothing to price on, the row keeps its empty cells.
    EXPECT_EQ(cell(c, 2, FairValue), "");

    CGridCtrl& p = *window->PutsGrid();
    EXPECT_EQ(cell(p, 1, FairValue), "5.5735");
    EXPECT_EQ(cell(p, 1, Delta), "-0.3632");
    EXPECT_EQ(p.GetItemFgColour(1, column(Diff)), CColorSwatch::ToQColor(window->Settings().upTickColor));

    // The count is of rows, not of priced rows: the call without a Last is one of the 2. The 3
    // comes from the enabledAlerts callback.
    EXPECT_EQ(window->StatusPart(0)->text(), "2 Calls 1 Puts  3 Enabled Alerts");
    EXPECT_EQ(window->StatusPart(1)->text(),
              "Greeks on request Volatility: 20.0000 Interest Rate: 5.0000 Euro. Style");
    // The command leaves the window's state as it found it.
    EXPECT_FALSE(window->Settings().greeksCalcAlways);
}

TEST_F(ChainGreeks, SkippedRowsKeepTheirValuesAndBadResultsShowNA)
{
    fill(*window->CallsGrid(), calls,
         {{"IBMAT", "100", "11", "365"}, {"IBMAX", "100", "11", "0"}, {"GONE", "100", "11", "365"}});
    // The row stays in the grid but no longer in the map, so the calculation passes over it and
    // its fair value stays empty.
    calls.remove(QStringLiteral("GONE"));
    window->OnRecalculateGreeks();
    CGridCtrl& c = *window->CallsGrid();
    // Expires today: T = 0.
    EXPECT_EQ(cell(c, 2, Delta), "NA");
    EXPECT_EQ(cell(c, 3, FairValue), "");

    const QString before = cell(c, 1, FairValue);
    // Without an underlying price the whole pass leaves the rows alone. Last is now 12, yet Diff
    // must still show the difference to 11, about -0.5494 and not -1.5494.
    underlying = CPriceText::kNoValue;
    set(c, 1, Last, "12");
    window->OnRecalculateGreeks();
    EXPECT_EQ(cell(c, 1, FairValue), before);
    EXPECT_EQ(cell(c, 1, Diff), QString::asprintf("%.6f", EuropeanPrice(0, 100, 100, 0.05, 0.2, 1) - 11));
}

TEST_F(ChainGreeks, OneRowAfterItsLastChanged)
{
    fill(*window->PutsGrid(), puts, {{"IBMMT", "100", "5.5", "365"}});
    window->Settings().greeksUseAmericanStyle = true;
    // The last argument is the number of columns that may be written; the full column count lets
    // every result through. The American put comes to 6.1462 against 5.5735 for the European one
    // on the same inputs, so the style setting is seen to reach the row calculation.
    window->CalculateRowGreeks(*window->PutsGrid(), window->ColumnPositions(), 1, puts, 1,
                               window->PutsGrid()->GetColumnCount());
    EXPECT_EQ(cell(*window->PutsGrid(), 1, FairValue), "6.1462");
    EXPECT_EQ(cell(*window->PutsGrid(), 1, Diff), QString::asprintf("%.6f", AmericanPrice(1, 100, 100, 0.05, 0.2, 1) - 5.5));
}

// LastChanged does not write Last; the new value must already be in the cell when it is called. In
// the on-request mode it prices nothing, and in the always mode it reprices the row, taking Diff
// from about -0.5494 at 11 to -1.5494 at 12.
TEST_F(ChainGreeks, AlwaysModeFollowsLastChanges)
{
    fill(*window->CallsGrid(), calls, {{"IBMAT", "100", "11", "365"}});
    CGridCtrl& c = *window->CallsGrid();
    window->Greeks().LastChanged(c, window->ColumnPositions(), 1, calls, 0);
    EXPECT_EQ(cell(c, 1, FairValue), ""); // on request: nothing yet
    // The mode is held in separate flags, so one is cleared as the other is set.
    window->Settings().greeksCalcOnRequest = false;
    window->Settings().greeksCalcAlways = true;
    window->Greeks().LastChanged(c, window->ColumnPositions(), 1, calls, 0);
    EXPECT_EQ(cell(c, 1, FairValue), "10.4506");
    set(c, 1, Last, "12");
    window->Greeks().LastChanged(c, window->ColumnPositions(), 1, calls, 0);
    EXPECT_EQ(cell(c, 1, Diff), QString::asprintf("%.6f", EuropeanPrice(0, 100, 100, 0.05, 0.2, 1) - 12));
}

TEST_F(ChainGreeks, HiddenColumnsAreNotWritten)
{
    fill(*window->CallsGrid(), calls, {{"IBMAT", "100", "11", "365"}});
    // Used as the column limit, which is exclusive: the fair value's own column is the first one
    // not written, while Delta lies before it and is filled.
    const int shown = column(FairValue);
    window->CalculateRowGreeks(*window->CallsGrid(), window->ColumnPositions(), 1, calls, 0, shown);
    EXPECT_EQ(cell(*window->CallsGrid(), 1, FairValue), "");
    EXPECT_FALSE(cell(*window->CallsGrid(), 1, Delta).isEmpty());
}

TEST_F(ChainGreeks, TimerModeRestartsWithEachRequest)
{
    COptionChainsSettings& s = window->Settings();
    s.greeksCalcOnRequest = false;
    s.greeksCalcTimer = true;
    s.greeksTimerMinutes = QStringLiteral("5");
    // A request for a symbol, on ports where no feed listens.
    halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
    window->SymbolBox()->setEditText(QStringLiteral("IBM"));
    // GetData takes the symbol from the box and sets up the greeks timer from the current
    // settings, so each change of the settings below is followed by another call.
    window->GetData();
    EXPECT_TRUE(window->GreeksTimer()->isActive());
    EXPECT_EQ(window->GreeksTimer()->interval(), 5 * 60000);
    window->UpdateStatusText(QString());
    EXPECT_EQ(window->StatusPart(1)->text(),
              "Greeks every 5 minute(s) Volatility: 20.0000 Interest Rate: 5.0000 Euro. Style");
    // A stored minutes text of 0 would fire without pause: no timer.
    s.greeksTimerMinutes = QStringLiteral("0");
    window->GetData();
    EXPECT_FALSE(window->GreeksTimer()->isActive());
    // The minutes are valid again but the mode is off: a usable interval alone must not start the
    // timer.
    s.greeksCalcTimer = false;
    s.greeksTimerMinutes = QStringLiteral("5");
    window->GetData();
    EXPECT_FALSE(window->GreeksTimer()->isActive());
}

TEST_F(ChainGreeks, TimerFiringRecalculatesWhileInTimerMode)
{
    fill(*window->CallsGrid(), calls, {{"IBMAT", "100", "11", "365"}});
    COptionChainsSettings& s = window->Settings();
    s.greeksCalcOnRequest = false;
    s.greeksCalcTimer = true;
    window->SetBusy(false);
    // The handler is called directly, so the test need not wait for minutes to pass.
    window->OnTimer(kGreeksTimer);
    EXPECT_EQ(cell(*window->CallsGrid(), 1, FairValue), "10.4506");
    s.greeksCalcTimer = false;
    // Started by hand after the mode was switched off, with a minute's interval so that it cannot
    // fire by itself here. The handler has to notice the mode and stop the timer.
    window->GreeksTimer()->start(60000);
    window->OnTimer(kGreeksTimer);
    EXPECT_FALSE(window->GreeksTimer()->isActive());
}

TEST_F(ChainGreeks, CalculatorOpensOnARow)
{
    fill(*window->PutsGrid(), puts, {{"IBMMT", "100 1/2", "5.25", "30"}});
    window->Settings().greeks365DaysInYear = false;
    // QPointer turns null when the dialog is destroyed, which lets the end of the test tell
    // whether closing the chain took the calculator with it.
    QPointer<CGreeksCalcDlg> dialog =
        window->ShowGreeksCalculator(*window->PutsGrid(), window->ColumnPositions(), 1, 1);
    ASSERT_TRUE(dialog);
    // The dialog's controls carry their numeric ids as object names, so they are looked up by the
    // id as text.
    const auto text = [&](int id) { return dialog->findChild<QLineEdit*>(QString::number(id))->text(); };
    const auto choice = [&](int id) { return dialog->findChild<QComboBox*>(QString::number(id))->currentText(); };
    EXPECT_EQ(choice(IDC_CALC_CALL_PUT), "Put");
    EXPECT_EQ(choice(IDC_CALC_STYLE), "European");
    // With the 365-day setting off, the year has 253 days.
    EXPECT_EQ(choice(IDC_CALC_DAYS_IN_YEAR), "253");
    EXPECT_EQ(text(IDC_CALC_STOCK_PRICE), "100.00");
    // The strike cell "100 1/2" is read as a fraction and shown as a decimal.
    EXPECT_EQ(text(IDC_CALC_STRIKE), "100.50");
    EXPECT_EQ(text(IDC_CALC_OPTION_PRICE), "5.25");
    EXPECT_EQ(text(IDC_CALC_RATE), "5.0000");
    EXPECT_EQ(text(IDC_CALC_VOLATILITY), "20.0000");
    EXPECT_EQ(text(IDC_CALC_DAYS), "30");
    // Nothing is calculated until asked.
    EXPECT_EQ(dialog->findChild<QLabel*>(QString::number(IDC_CALC_FAIR_VALUE))->text(), "");
    EXPECT_TRUE(dialog->isVisible());
    // The header row and rows past the end open nothing.
    EXPECT_EQ(window->ShowGreeksCalculator(*window->PutsGrid(), window->ColumnPositions(), 0, 1), nullptr);
    EXPECT_EQ(window->ShowGreeksCalculator(*window->PutsGrid(), window->ColumnPositions(), 2, 1), nullptr);
    // The calculator outlives the chain.
    window.reset();
    EXPECT_FALSE(dialog.isNull());
    // The dialog has outlived the window that opened it, so the test deletes it.
    delete dialog.data();
}

} // namespace
