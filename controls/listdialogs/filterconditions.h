#pragma once

// The filter dialog's five rows without a window, and what its Done reads
// from them: three lists of equal length (one entry per used row) and the
// ALL flag. The owner evaluates them.

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace halv {

class CFilterConditions {
public:
    static constexpr int kRows = 5;
    static constexpr int kNoSelection = -1;
    // Operator indexes as the dialog returns them.
    enum Operator : int { Equal, Greater, Less, GreaterEqual, LessEqual, NotEqual, Blank, NotBlank, OperatorCount };
    static const char* OperatorText(int op);
    // Stored operator texts as indexes ("=" for a text not offered), and back.
    static std::vector<int> OperatorIndexes(const QStringList& texts);
    static QStringList OperatorTexts(const std::vector<int>& operators);

    struct Row {
        QString column;  // empty: no selection
        int op = Equal;  // kNoSelection after Clear Operators
        QString value;
    };

    // The rows from the conditions in force; later rows keep "=" and no value.
    void Init(const QStringList& columns, const std::vector<int>& operators, const QStringList& values, int logic);

    std::array<Row, kRows> rows;
    bool all = false;

    void ClearColumns();
    void ClearOperators();
    void ClearValues();

    // Done: -1 when the lists were read, else the row whose value is required
    // (the lists then hold the rows before it). A row with a column but no
    // operator is left out, as a row without a column is.
    int Accept();
    // The first used row whose value holds a ",", or -1: the owners store
    // the values joined with ",", so such a value would split in two.
    int RowWithComma() const;
    QStringList m_columns;
    std::vector<int> m_operators;
    QStringList m_values;
    int m_logic = 0; // 1 ALL, 0 ANY
};

} // namespace halv
