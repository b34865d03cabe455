#pragma once

// The chain window's stored settings: display switches, grid font and
// colours, greeks settings, sort and filter choices, recent symbols and the
// calls and puts column layout, one text value each under the option chains
// key, loaded and stored in one fixed order. Plus the column widths value.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace halv::optionchains {

class COptionChainsSettings {
public:
    COptionChainsSettings();

    QString fontFace;
    bool fontBold = false;
    bool fontItalic = false;
    bool fontUnderline = false;
    bool fontStrikeOut = false;
    int fontSize;
    bool playAlertSound = true;
    bool displayLevelOne = true;
    bool displayZeroVolCalls = true;
    bool displayZeroVolPuts = true;
    bool displayCallsPutsHeader = true;
    int numberOfFrozenCols = 0;
    int displayDecimal = 1;
    double greeksInterestRate;
    double greeksHistoricalVolatility = 0.0;
    bool greeksCalcOnRequest = true;
    bool greeksCalcAlways = false;
    bool greeksCalcTimer = false;
    QString greeksTimerMinutes;
    bool greeksUseAmericanStyle = true;
    bool greeks365DaysInYear = true;
    QString useBidAskMeanPrice;
    bool displayCallsGrid = true;
    bool displayPutsGrid = true;
    bool sortApplyToCalls = true;
    bool sortApplyToPuts = true;
    QStringList sortColumns;
    QStringList sortOrders;
    bool filterCalls = true;
    bool filterPuts = true;
    bool filterAnd = false;
    QStringList filterColumns;
    QStringList filterOperators;
    QStringList filterValues;
    std::uint32_t gridBackColor;
    std::uint32_t gridForeColor;
    std::uint32_t upTickColor;
    std::uint32_t downTickColor;
    QStringList symbols;
    QStringList columnList;
    int numVisibleColumns;

    // Derived at load: the colour of an unchanged price, and whether a
    // filter condition is stored.
    std::uint32_t unchangedColor;
    bool filterApplied = false;

    // Every stored value into its member; a value missing or empty keeps the
    // member. A column list of the wrong count is stored anew from the list
    // in force, with every column shown and the widths emptied.
    void Load();
    // Every value, in the same order; the recent symbols are the first ten
    // non-empty entries of the symbol box.
    void Save(const QStringList& symbolBox) const;

    // The stored widths, padded with the default width up to columnCount
    // entries.
    static QStringList LoadColumnWidths(int columnCount);
    static void SaveColumnWidths(const std::vector<int>& widths);

    // A real as the C runtime's _gcvt_s writes it with 7 significant digits:
    // 5.0 is "5.", 0.25 stays "0.25".
    static QString FormatReal(double value);
    static QStringList Catalogue();
};

} // namespace halv::optionchains
