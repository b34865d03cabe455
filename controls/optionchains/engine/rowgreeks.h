#pragma once

// One option row's eight computed columns, from the row's cells, the
// underlying price and the greeks settings, without a grid: the window
// reads the cells into OptionRowInputs and writes the texts back.

#include "controls/optionchains/engine/optionchainssettings.h"

#include <QString>

#include <array>
#include <optional>

namespace halv::optionchains {

// What the row offers: its cell texts as shown, the days to expiration
// (negative when expired or unknown), whether its symbol is in the grid's
// row map, the underlying price (CPriceText's no-value when it has none)
// and the option type of the grid (0 calls, else puts).
struct OptionRowInputs {
    QString strike;
    QString last;
    QString bid;
    QString ask;
    int days = -1;
    bool inRowMap = false;
    double underlying;
    int optionType = 0;

    OptionRowInputs();
};

class CRowGreeks {
public:
    // The columns, in catalogue order.
    enum Column { Delta, Gamma, Theta, Vega, Rho, FairValue, ImpliedVolatility, Diff, ColumnCount };
    using Texts = std::array<QString, ColumnCount>;

    // The texts, or nothing when a test fails and the row keeps its values.
    static std::optional<Texts> Calculate(const OptionRowInputs& row, const COptionChainsSettings& settings);
    // The option price the setting chooses, CPriceText's no-value when the
    // chosen cells have none.
    static double MarketPrice(const OptionRowInputs& row, const QString& choice);
    // "%.4f", or "NA" for a result that is not a number.
    static QString Format(double value, const char* format = "%.4f");
    // The catalogue name of a column.
    static const char* ColumnName(Column column);
};

} // namespace halv::optionchains
