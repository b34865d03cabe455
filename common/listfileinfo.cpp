/*
 * Gives a watch list its starting state: font, colours, window place, standard columns, and no
 * symbols, annotations or alerts.
 */
#include "common/listfileinfo.h"

void ListFileInfo::SetDefaults()
{
    listName.clear();
    fontName = QStringLiteral("Arial");
    fontSize = 8;
    underline = false;
    strikeOut = false;
    bold = false;
    italic = false;
    // Red is the low byte, so this is a green and the next a red.
    upTickColor = 0x00C000;
    downTickColor = 0x0000C0;
    annoTextColor = 0;
    annoBackColor = 0xC0C0C0;
    backColor = 0;
    textColor = 0xFFFFFF;
    lockedColumns = 0;
    windowRect = QRect(0, 0, 500, 384);
    maximized = false;
    SetDefaultColumns();
    symbols.clear();
    annotations.clear();
    symbolNumbers.clear();
    annoNumbers.clear();
    showHighlight = false;
    showDecimal = true;
    alerts.clear();
    alertCount = 0;
}

void ListFileInfo::SetDefaultColumns()
{
    // Names and widths pair up by position, 14 of each; a column added or removed here must change
    // in both lists.
    columnNames = QStringList{"News", "Tick Trend", "Symbol", "Change", "Last", "Volume", "Bid",
                              "Ask", "High", "Low", "Bid Volume", "Ask Volume", "Trade Volume", "Time"};
    columnWidths = QStringList{"1.625", "5.875", "5.875", "7.5", "7.125", "7.125", "7.125",
                               "7.25", "7.25", "7.25", "7.625", "8.00", "6.00", "4.75"};
}
