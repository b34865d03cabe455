/*
 * Gives a new list its 14 default columns and leaves the other members at their in-class defaults.
 */
#include "appbar/oldlistinfo.h"

// Names and widths pair up by position, "News" with "1.625" and "Time" with "4.75", so a column
// added to one list needs its entry at the same place in the other.
OldListInfo::OldListInfo()
    : columnNames{QStringLiteral("News"),       QStringLiteral("Tick Trend"), QStringLiteral("Symbol"),
                  QStringLiteral("Change"),     QStringLiteral("Last"),       QStringLiteral("Volume"),
                  QStringLiteral("Bid"),        QStringLiteral("Ask"),        QStringLiteral("High"),
                  QStringLiteral("Low"),        QStringLiteral("Bid Volume"), QStringLiteral("Ask Volume"),
                  QStringLiteral("Trade Volume"), QStringLiteral("Time")},
      columnWidths{QStringLiteral("1.625"), QStringLiteral("5.875"), QStringLiteral("5.875"),
                   QStringLiteral("7.5"),   QStringLiteral("7.125"), QStringLiteral("7.125"),
                   QStringLiteral("7.125"), QStringLiteral("7.25"),  QStringLiteral("7.25"),
                   QStringLiteral("7.25"),  QStringLiteral("7.625"), QStringLiteral("8.00"),
                   QStringLiteral("6.00"),  QStringLiteral("4.75")}
{
}
