#pragma once

// A watch list's formula cells: arithmetic over numbers and the live values
// of the list's symbols, written with references such as IBM[Last]. Parses and
// checks each formula when it is set, evaluates it, follows the rows and
// columns of the grid and reads and writes the "Formulas=" value.

#include "quoteboard/core/basecell.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace halv {

class CFormulaDocument;

// Column position in the high 16 bits, row in the low 16 bits.
using FormulaKey = uint32_t;
FormulaKey MakeFormulaKey(int row, int column);
int FormulaKeyRow(FormulaKey key);
int FormulaKeyColumn(FormulaKey key);

class CFormulaMap {
public:
    enum Status : int {
        kValid = 0,
        kBadFormat = 1,
        kSelfReference = 2,
        kBadReference = 3,
        kMismatched = 4,
        kNotWatched = 5,
    };
    enum Operator : int { kTimes = 0, kDivide = 1, kPlus = 2, kMinus = 3 };

    // The parsed formula in its written order: operands, operators and
    // parentheses.
    struct Item {
        enum Kind { kOperand, kOperator, kOpen, kClose } kind;
        int index; // operand index or operator code
    };

    struct FORMULAINFO {
        int status = kValid;
        QString text; // as entered
        std::vector<std::unique_ptr<CBaseCell>> operands;
        std::vector<int> operators;
        std::vector<Item> items;
    };

    explicit CFormulaMap(const CFormulaDocument* document = nullptr);
    virtual ~CFormulaMap();
    void SetDocument(const CFormulaDocument* document) { m_document = document; }

    static QString ErrorText(int status);
    static QString InvalidValueText();

    void SetFormula(int row, int column, const QString& text);
    void RemoveFormula(int row, int column);
    void RemoveRowFormulas(int row);
    void ClearFormulas();

    QString GetFormulaCellText(int row, int column, int decimals) const;
    QString GetFormulaText(int row, int column) const;
    bool HasFormulaAt(int row, int column) const;
    bool HasFormulaInRow(int row) const;
    int GetLastFormulaRow() const;
    int GetLastFormulaColumn() const;
    // The status of a cell's formula; -1 without one.
    int GetStatus(int row, int column) const;
    // The value, or nothing when the evaluation fails.
    std::optional<double> Evaluate(int row, int column) const;

    void ShiftFormulaRows(int row, bool insert, int count);
    void ShiftFormulaColumns(int column, bool insert);
    void MoveFormulaRow(int from, int to);
    void MoveFormulaColumn(int from, int to);
    // order[k] is the old row that becomes row k + 1.
    void ReorderFormulaRows(const std::vector<int>& order);

    void ReadFormulas(QStringView text);
    QString WriteFormulas() const;

    void RecheckFormulas();
    void RebuildDependencies();
    // The formula cells that depend on each symbol.
    const std::map<QString, std::vector<FormulaKey>>& Dependencies() const { return m_dependencies; }
    const std::map<FormulaKey, std::unique_ptr<FORMULAINFO>>& Formulas() const { return m_formulas; }

    // Nesting of parentheses a formula may use.
    static constexpr int kMaxDepth = 64;

private:
    struct Cell {
        int row;
        int position;
    };

    void Store(int row, int column, const QString& text);
    int ParseFormula(FORMULAINFO& info) const;
    std::optional<QString> ResolveReference(const QString& reference, Cell* cell) const;
    QString FormatReference(int row, int position) const;
    std::optional<Cell> ReferencedCell(const QString& reference) const;
    void CheckSelfReference(FORMULAINFO& info, int row, int column) const;
    double OperandValue(const CBaseCell& operand) const;
    // Moves every formula to the key the function gives (none: removed), and
    // renumbers row and column numbers in references and texts.
    void Remap(const std::function<std::optional<FormulaKey>(FormulaKey)>& moveCell,
               const std::function<int(int)>& row, const std::function<int(int)>& column);

    const CFormulaDocument* m_document;
    std::map<FormulaKey, std::unique_ptr<FORMULAINFO>> m_formulas;
    std::map<QString, std::vector<FormulaKey>> m_dependencies;
};

} // namespace halv
