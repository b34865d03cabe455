#pragma once

// The filter of the chain grids without a window: the data type of a column
// by its name, the comparison of a cell with one condition, and which rows a
// set of conditions keeps. The option alerts compare through CompareCell too.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace halv::optionchains {

class CChainFilter {
public:
    enum DataType : int { Text = 0, Number = 1, Date = 2, Time = 3 };

    // known is cleared for a name outside the type table (compared as text).
    static int getDataType(QStringView columnName, bool* known = nullptr);

    // Cell (left) against value (right) by the column's type and the
    // operator; an unknown operator gives false.
    static bool CompareCell(const QString& cellText, const QString& columnName, const QString& op,
                            const QString& value);

    // Seconds of the day of "HH:MM" or "HH:MM:SS[.ffffff]".
    static double TimeKey(QStringView text);

    // The first header text equal to the name, else -1.
    static int FindColumn(const QStringList& header, const QString& name);

    // Whether a "Volume" text reads as zero (the zero-volume toggles).
    static bool IsZeroVolume(const QString& volumeText);

    // Cell text of a grid row (1 the first data row) and column.
    using CellText = std::function<QString(int row, int col)>;

    struct Conditions {
        QStringList columns;
        QStringList operators;
        QStringList values;
        bool all = false;
        bool Empty() const { return columns.isEmpty(); }
    };

    // Whether the row passes: every condition (all) or one of them. A
    // condition on a column the header lacks compares an empty text.
    // unknown gets the condition columns outside the type table.
    static bool RowPasses(const QStringList& header, int row, const CellText& cell, const Conditions& conditions,
                          QStringList* unknown = nullptr);
};

} // namespace halv::optionchains
