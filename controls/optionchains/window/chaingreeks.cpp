/*
 * Works out the greeks cells of the calls and puts grids from a row's texts and the window's
 * settings. Whether a changed Last or the whole recalculation starts it, the work ends in
 * CalculateRowGreeks, which reads the row, has CRowGreeks make the texts and writes those that
 * changed. Columns are found through the positions record, so their order in the grid does not
 * matter. The settings belong to the window, and OnRecalculateGreeks alters them for a while and
 * puts them back.
 */
#include "controls/optionchains/window/chaingreeks.h"

#include "controls/optionchains/engine/greeksconstants.h"
#include "controls/optionchains/engine/greeksstatus.h"
#include "controls/optionchains/engine/optionchainslog.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/greekscalcdlg.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "controls/optionchains/window/putsgrid.h"
#include "controls/pricetext/pricetext.h"

#include "outside/grid/gridctrl.h"
#include "platform/leadingnumber.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace halv::optionchains {

namespace {

// Fields of the column positions record.
enum Field { kSymbolField = 0, kStrikeField = 3, kLastField = 4, kAskField = 9, kBidField = 10, kDaysField = 23 };

// A field is an index into positions, and the entry there is the grid column: with positions[3]
// equal to 7, the strike is read from column 7.
QString Cell(CGridCtrl& grid, const CChainGreeks::Positions& positions, int field, int row)
{
    return grid.GetItemText(row, positions[size_t(field)]);
}

const CChainGreeks::RowMap& NoRows(int)
{
    // The hook returns a reference, so the empty map has to outlive the call; a local one would
    // leave the caller with a dangling reference.
    static const CChainGreeks::RowMap empty;
    return empty;
}

} // namespace

// Three hooks get a default here because they are called without a test, and an empty
// std::function throws when called. daysToExpiration stays empty, and Days tests it before use.
CChainGreeks::CChainGreeks(COptChainsMainDlg& window)
    : underlyingPrice([] { return CPriceText::kNoValue; })
    , rowMap(NoRows)
    , enabledAlerts([] { return 0; })
    , m_window(window)
{
}

int CChainGreeks::Days(CGridCtrl& grid, const Positions& positions, int row)
{
    if (daysToExpiration)
        return daysToExpiration(grid, positions, row);
    const QString days = Cell(grid, positions, kDaysField, row);
    // An empty cell gives -1, which keeps unknown days apart from a cell that says 0.
    return days.isEmpty() ? -1 : Atoi(QStringView(days));
}

OptionRowInputs CChainGreeks::ReadRow(CGridCtrl& grid, const Positions& positions, int row, const RowMap& rows,
                                      int optionType)
{
    OptionRowInputs in;
    in.strike = Cell(grid, positions, kStrikeField, row);
    in.last = Cell(grid, positions, kLastField, row);
    in.bid = Cell(grid, positions, kBidField, row);
    in.ask = Cell(grid, positions, kAskField, row);
    in.days = Days(grid, positions, row);
    in.inRowMap = rows.contains(Cell(grid, positions, kSymbolField, row));
    in.underlying = underlyingPrice();
    in.optionType = optionType;
    return in;
}

void CChainGreeks::CalculateRowGreeks(CGridCtrl& grid, Positions positions, int row, const RowMap& rows,
                                      int optionType, int columnCount)
{
    // Without a result the row's cells stay as they are, old greeks included.
    const auto texts = CRowGreeks::Calculate(ReadRow(grid, positions, row, rows, optionType), m_window.Settings());
    if (!texts)
        return;
    for (int c = 0; c < CRowGreeks::ColumnCount; ++c) {
        // The greeks lie next to each other in the positions record, but not necessarily in the
        // grid. One placed at column 22 is skipped when 20 columns are shown, as those are 0 to
        // 19.
        const int column = positions[size_t(kFirstGreeksColumn + c)];
        if (column >= columnCount)
            continue;
        QString text = (*texts)[size_t(c)];
        if (!m_window.CellTextChanged(grid, column, row, text))
            continue;
        if (c == CRowGreeks::Diff && text != QLatin1String(kNotAvailable))
            m_window.ColorCellBySign(grid, column, row, text);
        grid.SetItemText(row, column, text);
    }
}

void CChainGreeks::RecalculateGridGreeks(CGridCtrl& grid, const Positions& positions, const RowMap& rows,
                                         int gridKind)
{
    UpdateStatusText(QString::fromLatin1(kCalculatingGreeks));
    const int type = gridKind == kCallsGridKind ? 0 : kPutType;
    const int shown = ShownColumns(grid);
    // Row 0 is passed over: data rows start at 1, the same bound ShowGreeksCalculator tests.
    for (int row = 1; row < grid.GetRowCount(); ++row)
        CalculateRowGreeks(grid, positions, row, rows, type, shown);
    UpdateStatusText(QString());
}

void CChainGreeks::LastChanged(CGridCtrl& grid, const Positions& positions, int row, const RowMap& rows,
                               int optionType)
{
    if (m_window.Settings().greeksCalcAlways)
        CalculateRowGreeks(grid, positions, row, rows, optionType, ShownColumns(grid));
}

int CChainGreeks::ShownColumns(CGridCtrl& grid) const
{
    // The setting may exceed the grid or be negative: 40 with 30 columns gives 30, and -1 gives 0,
    // which leaves no column to write.
    return std::clamp(m_window.Settings().numVisibleColumns, 0, grid.GetColumnCount());
}

void CChainGreeks::OnRecalculateGreeks()
{
    COptionChainsSettings& settings = m_window.Settings();
    const bool busy = m_window.IsBusy();
    const bool always = settings.greeksCalcAlways;
    // Both old values are put back at the end, so a window that was busy before the command stays
    // busy after it. An early return added in between would leave the window busy and the always
    // mode off.
    m_window.SetBusy(true);
    settings.greeksCalcAlways = false;
    const Positions& positions = m_window.ColumnPositions();
    RecalculateGridGreeks(*m_window.CallsGrid(), positions, rowMap(kCallsGridKind), kCallsGridKind);
    m_window.CallsGrid()->Invalidate();
    RecalculateGridGreeks(*m_window.PutsGrid(), positions, rowMap(kPutsGridKind), kPutsGridKind);
    m_window.PutsGrid()->Invalidate();
    settings.greeksCalcAlways = always;
    m_window.SetBusy(busy);
}

void CChainGreeks::UpdateStatusText(const QString& text)
{
    const int calls = COptChainsMainDlg::ShownRowCount(*m_window.CallsGrid());
    const int puts = COptChainsMainDlg::ShownRowCount(*m_window.PutsGrid());
    m_window.StatusPart(0)->setText(CGreeksStatus::CountsText(calls, puts, text, enabledAlerts()));
    UpdateGreeksPane();
}

void CChainGreeks::UpdateGreeksPane()
{
    // A stale link keeps saying so in its pane.
    if (!m_window.Level1Link().IsStale())
        m_window.StatusPart(1)->setText(CGreeksStatus::GreeksText(m_window.Settings()));
}

void CChainGreeks::RestartTimer(QTimer& timer) const
{
    // Stopped before the tests, so a mode switched off or unusable minutes leave no old timer
    // running.
    timer.stop();
    const COptionChainsSettings& settings = m_window.Settings();
    if (!settings.greeksCalcTimer)
        return;
    const int minutes = Atoi(QStringView(settings.greeksTimerMinutes));
    if (minutes <= 0) {
        // A zero interval would recalculate without pause.
        qCWarning(lcOptionChains) << "greeks timer not started: minutes" << settings.greeksTimerMinutes;
        return;
    }
    // A timer counts in int milliseconds: more minutes would overflow.
    if (minutes > kMaxGreeksTimerMinutes)
        qCWarning(lcOptionChains) << "greeks timer minutes cut to" << kMaxGreeksTimerMinutes << "from"
                                  << settings.greeksTimerMinutes;
    // The cut comes before the multiplication, which is done in int: 2147483647 milliseconds are
    // about 35791 minutes.
    timer.start(std::min(minutes, kMaxGreeksTimerMinutes) * kMillisecondsPerMinute);
}

CGreeksCalcDlg* CChainGreeks::ShowGreeksCalculator(CGridCtrl& grid, const Positions& positions, int row, int put)
{
    if (row < 1 || row >= grid.GetRowCount())
        return nullptr;
    const COptionChainsSettings& settings = m_window.Settings();
    auto* dialog = new CGreeksCalcDlg;
    CPriceText underlying;
    underlying.SetValue(underlyingPrice());
    // The three prices go through CPriceText to get one decimal form, while the two rates are
    // printed with four decimals, 0.05 as 0.0500.
    dialog->m_stockPrice = underlying.FormatDecimal();
    dialog->m_strike = CPriceText(Cell(grid, positions, kStrikeField, row)).FormatDecimal();
    dialog->m_optionPrice = CPriceText(Cell(grid, positions, kLastField, row)).FormatDecimal();
    dialog->m_interestRate = QString::asprintf("%.4f", settings.greeksInterestRate);
    dialog->m_volatility = QString::asprintf("%.4f", settings.greeksHistoricalVolatility);
    dialog->m_days = Cell(grid, positions, kDaysField, row);
    dialog->m_put = put;
    dialog->m_days365 = settings.greeks365DaysInYear ? 1 : 0;
    dialog->m_american = settings.greeksUseAmericanStyle ? 1 : 0;
    dialog->OnInitDialog();
    // Active and on top, above the chain even when the chain's popup stays
    // on top: a calculator that opens under the chain looks as if the
    // command did nothing.
    m_window.KeepAbove(*dialog);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

} // namespace halv::optionchains
