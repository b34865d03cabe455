#pragma once

// The evaluation of an underlying's alert list against the option whose
// update line was just applied. The grids are reached through one lookup,
// so the rules run without a window.

#include "controls/optionchains/engine/alertfieldpositions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace halv::optionchains {

class CAlertCheck {
public:
    // The cell of an option in its grid ('C' calls, 'P' puts) under the
    // column so headed: nothing when the option has no row, an empty text
    // when no column has that header.
    using CellLookup = std::function<std::optional<QString>(QChar grid, const QString& option, const QString& column)>;

    struct Result {
        std::vector<int> fired; // indexes into the list, in list order
        QString status;         // the last status text set; empty: untouched
    };

    static Result Check(const QStringList& records, const QString& symbol, const AlertFieldPositions& at,
                        const CellLookup& cell);

    // Whether a cell can satisfy a comparison: not empty, and a price when
    // its column holds numbers.
    static bool HasValue(const QString& cell, const QString& column);

    // Type 2: the other cell moved by the percent of the watched cell,
    // toward the operator ("%f"); the other cell unchanged for another
    // operator; nothing when either cell holds no price.
    static std::optional<QString> Threshold(const QString& percent, const QString& op, const QString& watched,
                                            const QString& other);
};

} // namespace halv::optionchains
