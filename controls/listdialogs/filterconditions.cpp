/*
 * Holds the filter rows as they are edited and reduces them to parallel lists. Init loads the
 * rows, the Clear methods blank one field in all of them, and Accept copies the used rows out. The
 * lists are valid as a whole only after Accept returns -1.
 */
#include "controls/listdialogs/filterconditions.h"

namespace halv {

namespace {

// Indexed by the Operator enum, so both must keep the same order and length.
const char* const kOperators[] = {"=", ">", "<", ">=", "<=", "!=", "BLANK", "NOT BLANK"};

} // namespace

const char* CFilterConditions::OperatorText(int op)
{
    return op >= 0 && op < OperatorCount ? kOperators[op] : "";
}

// Texts match exactly, and an unknown one still adds an entry, so positions stay aligned with the
// other lists: ">=" and "foo" give 3 and 0.
std::vector<int> CFilterConditions::OperatorIndexes(const QStringList& texts)
{
    std::vector<int> operators;
    for (const QString& text : texts) {
        int op = Equal;
        for (int i = 0; i < OperatorCount; ++i)
            if (text == QLatin1String(kOperators[i]))
                op = i;
        operators.push_back(op);
    }
    return operators;
}

QStringList CFilterConditions::OperatorTexts(const std::vector<int>& operators)
{
    QStringList texts;
    for (const int op : operators)
        texts << QString::fromLatin1(OperatorText(op));
    return texts;
}

// Columns beyond the fifth are ignored, and missing or invalid operators become "=". Any logic
// other than 1 means ANY.
void CFilterConditions::Init(const QStringList& columns, const std::vector<int>& operators, const QStringList& values,
                             int logic)
{
    rows = {};
    all = logic == 1;
    for (int k = 0; k < kRows && k < columns.size(); ++k) {
        rows[size_t(k)].column = columns[k];
        const int op = size_t(k) < operators.size() ? operators[size_t(k)] : Equal;
        rows[size_t(k)].op = op >= 0 && op < OperatorCount ? op : Equal;
        rows[size_t(k)].value = k < values.size() ? values[k] : QString();
    }
}

void CFilterConditions::ClearColumns()
{
    for (Row& r : rows)
        r.column.clear();
}

void CFilterConditions::ClearOperators()
{
    // Not set to Equal: Accept then skips the row until an operator is chosen.
    for (Row& r : rows)
        r.op = kNoSelection;
}

void CFilterConditions::ClearValues()
{
    for (Row& r : rows)
        r.value.clear();
}

// With "Price > 10" in row 0, row 1 unused and "Volume <" without a value in row 2, this returns
// 2, and the lists hold Price alone. m_logic is then left as it was.
int CFilterConditions::Accept()
{
    m_columns.clear();
    m_operators.clear();
    m_values.clear();
    for (int k = 0; k < kRows; ++k) {
        const Row& r = rows[size_t(k)];
        if (r.column.isEmpty() || r.op < 0 || r.op >= OperatorCount)
            continue;
        const bool blank = r.op == Blank || r.op == NotBlank;
        if (!blank && r.value.isEmpty())
            return k;
        m_columns << r.column;
        m_operators.push_back(r.op);
        // The blank tests need no value, so their operator text fills the slot and keeps the three
        // lists equal in length.
        m_values << (blank ? QString::fromLatin1(OperatorText(r.op)) : r.value);
    }
    m_logic = all ? 1 : 0;
    return -1;
}

// Reads the rows being edited, not the accepted lists, so it does not depend on Accept having run.
int CFilterConditions::RowWithComma() const
{
    for (int k = 0; k < kRows; ++k) {
        const Row& r = rows[size_t(k)];
        if (!r.column.isEmpty() && r.op >= 0 && r.op < OperatorCount && r.value.contains(QLatin1Char(',')))
            return k;
    }
    return -1;
}

} // namespace halv
