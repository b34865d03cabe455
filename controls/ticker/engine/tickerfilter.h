#pragma once

// The ticker's filter: conditions on a tick's symbol, size, price and change
// (three parallel lists: column, operator text, value), whether ALL or ANY
// must hold, and whether filtering is on. Kept per watch list.

#include <QString>
#include <QStringList>

namespace halv::ticker {

class CTickerFilter {
public:
    QStringList columns;
    QStringList operators; // "=", ">", "<", ">=", "<=", "!=", "BLANK", "NOT BLANK"
    QStringList values;
    int andFlag = 0;    // 1 all conditions, 0 any
    int mode = 0;       // 0 off; 1 on with the latest trade in the status bar; other non-zero: on
    bool IsOn() const { return mode != 0; }

    // Empties the conditions, the and-flag and the mode.
    void Clear();

    bool PassesFilter(const QString& symbol, const QString& price, const QString& size, const QString& change) const;
    static bool TestCondition(const QString& cell, const QString& column, const QString& op, const QString& value);
    // 0 text ("Symbol"), 1 number ("Price", "Size", "Change"); any other
    // column is said to the user and tested as text.
    static int getDataType(const QString& column);
    // A fraction text ("-121 7/8", "7/8") as a decimal text; others unchanged.
    static QString FractionAsDecimal(const QString& cell);

    // The list's stored conditions; nothing for an empty list name.
    void Load(const QString& listName);
    void Save(const QString& listName) const;
    // Drops the "Symbol" conditions whose value is none of symbols, turning
    // filtering off when no condition is left; true when one was dropped.
    bool PruneSymbolConditions(const QStringList& symbols);
};

} // namespace halv::ticker
