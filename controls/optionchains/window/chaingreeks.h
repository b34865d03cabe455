#pragma once

// The chain window's greeks: one row's eight cells from the row and the
// settings, whole grids, both together as the "Recalculate Greeks" command
// does, the timer mode, the status texts, and the greeks calculator opened
// on a row. What only the window knows (the underlying price, a row's days
// to expiration, the row maps, the enabled alerts) comes through the hooks.

#include "controls/optionchains/engine/optionchainsconstants.h"
#include "controls/optionchains/engine/rowgreeks.h"

#include <QHash>
#include <QString>

#include <array>
#include <functional>

class QTimer;

namespace halv {
class CGridCtrl;
}

namespace halv::optionchains {

class CGreeksCalcDlg;
class COptChainsMainDlg;

class CChainGreeks {
public:
    using Positions = std::array<int, kCatalogueCount>;
    using RowMap = QHash<QString, QString>;
    static constexpr int kCallsGridKind = 1;
    static constexpr int kPutsGridKind = 2;
    static constexpr int kPutType = 1;

    explicit CChainGreeks(COptChainsMainDlg& window);

    // Hooks; until set: no underlying price, days from the "Days to Exp"
    // cell (-1 when empty), empty row maps, no enabled alerts.
    std::function<double()> underlyingPrice;
    std::function<int(CGridCtrl& grid, const Positions& positions, int row)> daysToExpiration;
    std::function<const RowMap&(int gridKind)> rowMap;
    std::function<int()> enabledAlerts;

    // The row's inputs as its cells show them.
    OptionRowInputs ReadRow(CGridCtrl& grid, const Positions& positions, int row, const RowMap& rows,
                            int optionType);
    void CalculateRowGreeks(CGridCtrl& grid, Positions positions, int row, const RowMap& rows, int optionType,
                            int columnCount);
    void RecalculateGridGreeks(CGridCtrl& grid, const Positions& positions, const RowMap& rows, int gridKind);
    // A row's Last changed: in the "always" mode its greeks follow.
    void LastChanged(CGridCtrl& grid, const Positions& positions, int row, const RowMap& rows, int optionType);
    // Both grids, each redrawn, with "always" off meanwhile and the window
    // busy, so neither the timers nor a Last change run into it.
    void OnRecalculateGreeks();
    void UpdateStatusText(const QString& text);
    // Pane 1 alone: the greeks settings, unless the lost link holds it.
    void UpdateGreeksPane();

    // A chain request: the previous greeks timer stops; in the timer mode
    // it starts again with its minutes.
    void RestartTimer(QTimer& timer) const;

    // A calculator filled from the row; null when the row is not a data row.
    CGreeksCalcDlg* ShowGreeksCalculator(CGridCtrl& grid, const Positions& positions, int row, int put);

private:
    int ShownColumns(CGridCtrl& grid) const;
    int Days(CGridCtrl& grid, const Positions& positions, int row);

    COptChainsMainDlg& m_window;
};

} // namespace halv::optionchains
