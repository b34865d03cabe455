/*
 * Parses, checks and evaluates the formulas of a watch list's cells, held in a map by packed row
 * and column position. Store turns the text into operands, operator codes and an item list; a
 * failure leaves the text and a status but no operands. RecheckFormulas then compares the
 * references with the document's current symbols and columns, and RebuildDependencies lists the
 * formulas under the symbols they touch. Evaluate walks the item list with live values on each
 * call and keeps no result. When rows or columns move, Remap carries the formulas along and
 * renumbers their references.
 */
#include "quoteboard/core/formulamap.h"

#include "quoteboard/core/columncatalog.h"
#include "quoteboard/core/columnmap.h"
#include "quoteboard/core/formuladocument.h"
#include "quoteboard/core/numericcell.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/symbolmap.h"
#include "quoteboard/core/textcell.h"
#include "quoteboard/core/valuetext.h"

#include <algorithm>

namespace halv {

using namespace qb;

namespace {

constexpr int kMaxDecimals = 20;

bool IsOperatorChar(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/');
}

// A blank does not end a name, so "Cal High" stays one token. An operator does, so a column such
// as "P/E" cannot be written by name in a formula; its position number can stand in the brackets
// instead.
bool EndsName(QChar c)
{
    return IsOperatorChar(c) || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('[')
        || c == QLatin1Char(']');
}

bool StartsWithDigit(QStringView text)
{
    return !text.isEmpty() && text[0].isDigit();
}

// "X[Y]": X before the first "[", Y up to the final "]".
std::pair<QString, QString> SplitReference(const QString& reference)
{
    // Without a "[" the whole text is X and Y is empty. Operators in Y do no harm here, so a
    // stored reference can hold a column name that Tokenize would split.
    const qsizetype open = reference.indexOf(QLatin1Char('['));
    if (open < 0)
        return {reference, QString()};
    QString y = reference.mid(open + 1);
    if (y.endsWith(QLatin1Char(']')))
        y.chop(1);
    return {reference.left(open), y};
}

} // namespace

FormulaKey MakeFormulaKey(int row, int column)
{
    // The column is in the high 16 bits and the row in the low 16: row 3, column 2 gives
    // 0x00020003. The map therefore sorts by column first and then by row, which
    // GetLastFormulaColumn relies on.
    return (FormulaKey(uint16_t(column)) << 16) | FormulaKey(uint16_t(row));
}

int FormulaKeyRow(FormulaKey key)
{
    return int(key & 0xFFFF);
}

int FormulaKeyColumn(FormulaKey key)
{
    return int(key >> 16);
}

namespace {

struct Scan {
    int status = CFormulaMap::kValid;
    std::vector<std::pair<int, QString>> tokens; // kind, text
    std::vector<std::pair<qsizetype, qsizetype>> spans;
};

enum TokenKind { kOp, kNum, kName, kParen, kBracket, kRef };

// Steps 1 and 2 of the grammar: the tokens, the scan's failures and the
// balance of parentheses and brackets.
Scan Tokenize(const QString& text)
{
    // Each entry of spans gives the start and end in the text of the token with the same index, so
    // that RenumberText can replace a number in place.
    Scan scan;
    int parens = 0, brackets = 0, deepest = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (n > 0 && text[0] == QLatin1Char('='))
        i = 1;
    auto add = [&](int kind, qsizetype from, qsizetype to) {
        scan.tokens.emplace_back(kind, text.mid(from, to - from));
        scan.spans.emplace_back(from, to);
    };
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char(' ')) {
            ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            parens += c == QLatin1Char('(') ? 1 : -1;
            deepest = std::max(deepest, parens);
            add(kParen, i, i + 1);
            ++i;
        } else if (c == QLatin1Char('[') || c == QLatin1Char(']')) {
            brackets += c == QLatin1Char('[') ? 1 : -1;
            add(kBracket, i, i + 1);
            ++i;
        } else if (IsOperatorChar(c)) {
            add(kOp, i, i + 1);
            ++i;
        } else if (c.isDigit() || c == QLatin1Char('.')) {
            // ".5" is a number, but a dot without a digit after it is not, and a number that
            // begins with a dot may hold no second one.
            const bool leadingDot = c == QLatin1Char('.');
            if (leadingDot && (i + 1 >= n || !text[i + 1].isDigit())) {
                scan.status = CFormulaMap::kBadFormat;
                return scan;
            }
            qsizetype j = i + 1;
            int dots = leadingDot ? 1 : 0;
            while (j < n && (text[j].isDigit() || text[j] == QLatin1Char('.'))) {
                dots += text[j] == QLatin1Char('.');
                ++j;
            }
            if (leadingDot && dots > 1) {
                scan.status = CFormulaMap::kBadFormat;
                return scan;
            }
            // A closing dot is left out of the token: "5." gives "5". The scan still goes on after
            // the dot, or the dot would be read again as the start of a number.
            add(kNum, i, text[j - 1] == QLatin1Char('.') && j - 1 > i ? j - 1 : j);
            i = j;
        } else {
            qsizetype j = i;
            while (j < n && !EndsName(text[j]))
                ++j;
            // A name only has meaning before a "[" or before its "]", so one that runs to the end
            // of the text means that a bracket is missing.
            if (j >= n) {
                scan.status = CFormulaMap::kMismatched;
                return scan;
            }
            add(kName, i, j);
            i = j;
        }
    }
    // Only the totals are compared here, not the order of the signs. The depth limit matters to
    // Evaluate, which calls itself once for each open parenthesis.
    if (parens != 0 || brackets != 0)
        scan.status = CFormulaMap::kMismatched;
    else if (deepest > CFormulaMap::kMaxDepth)
        scan.status = CFormulaMap::kBadFormat;
    return scan;
}

// The text with every row number X and column position Y of its references
// X[Y] replaced as the functions say.
QString RenumberText(const QString& text, const std::function<int(int)>& row, const std::function<int(int)>& column)
{
    // A text that does not scan has no dependable references, so it keeps its old numbers.
    const Scan scan = Tokenize(text);
    if (scan.status != CFormulaMap::kValid)
        return text;
    QString out = text;
    // Finds "X", "[", "Y", "]" by the closing bracket, from the last token back, since a change
    // from 9 to 10 moves all that follows. Names and numbers outside references stay: with a row
    // inserted at 3, "=3*4[Last]" becomes "=3*5[Last]".
    for (size_t i = scan.tokens.size(); i-- > 3;) {
        if (scan.tokens[i].second != QLatin1String("]") || scan.tokens[i - 2].second != QLatin1String("["))
            continue;
        auto replace = [&](size_t t, const std::function<int(int)>& map) {
            if (scan.tokens[t].first != kNum)
                return;
            const int from = ItemInt(scan.tokens[t].second);
            const int to = map(from);
            if (to != from)
                out.replace(scan.spans[t].first, scan.spans[t].second - scan.spans[t].first, QString::number(to));
        };
        replace(i - 1, column); // later in the text first, so spans stay right
        replace(i - 3, row);
    }
    return out;
}

} // namespace

CFormulaMap::CFormulaMap(const CFormulaDocument* document) : m_document(document) {}

CFormulaMap::~CFormulaMap() = default;

QString CFormulaMap::ErrorText(int status)
{
    switch (status) {
    case kBadFormat: return QStringLiteral("FORMULA ERROR - Formula Format Is Not Valid");
    case kSelfReference:
        return QStringLiteral("FORMULA ERROR - Formula References One Or More Cells Dependent On The Current Cell's Outcome");
    case kBadReference: return QStringLiteral("FORMULA ERROR - Formula References An Invalid Symbol And/Or Column");
    case kMismatched: return QStringLiteral("FORMULA ERROR - Formula Contains Mismatched Parenthesis And/Or Brackets");
    case kNotWatched:
        return QStringLiteral("FORMULA ERROR - Formula Needs Information From A Symbol That Is Not Being Watched");
    default: return {};
    }
}

QString CFormulaMap::InvalidValueText()
{
    return QStringLiteral("Invalid Formula Value");
}

QString CFormulaMap::FormatReference(int row, int position) const
{
    const CSymbolMap& symbols = m_document->FormulaSymbols();
    const CColumnMap& columns = m_document->FormulaColumns();
    const int id = columns.GetIdAt(position);
    const QString name = columns.GetNameAt(position);
    // A built-in column's value depends on the symbol, so the reference is stored by symbol and
    // survives a move of the row. A user's column belongs to the row, so there the row number is
    // kept and Remap must renumber it.
    if (symbols.IsSymbolRow(row) && id <= kLatestHeadlineId)
        return QStringLiteral("%1[%2]").arg(symbols.GetSymbolAt(row), name);
    return QStringLiteral("%1[%2]").arg(row).arg(name);
}

std::optional<QString> CFormulaMap::ResolveReference(const QString& reference, Cell* cell) const
{
    if (!m_document)
        return std::nullopt;
    const CSymbolMap& symbols = m_document->FormulaSymbols();
    const CColumnMap& columns = m_document->FormulaColumns();
    const auto [x, y] = SplitReference(reference);
    int row = 0;
    // Text that begins with a digit is taken as a row number, even if a symbol begins that way.
    // The row must hold a symbol. A symbol on several rows resolves to its first.
    if (StartsWithDigit(x)) {
        row = ItemInt(x);
        if (!symbols.IsSymbolRow(row))
            return std::nullopt;
    } else if (symbols.HasSymbol(x)) {
        row = symbols.GetFirstRow(x);
    } else {
        return std::nullopt;
    }
    int position = -1;
    // A number here is a grid position, not a column id. FormatReference turns it into the
    // column's name, so the parsed reference does not change when columns move.
    if (StartsWithDigit(y)) {
        position = ItemInt(y);
        if (columns.GetIdAt(position) == -1)
            return std::nullopt;
    } else if (columns.Contains(y)) {
        position = columns.GetPosition(columns.FindId(y));
    } else {
        return std::nullopt;
    }
    if (cell)
        *cell = {row, position};
    return FormatReference(row, position);
}

int CFormulaMap::ParseFormula(FORMULAINFO& info) const
{
    Scan scan = Tokenize(info.text);
    if (scan.status != kValid)
        return scan.status;
    auto& tokens = scan.tokens;
    // Step 3: neighbours of one kind, but for "((" and "))".
    for (size_t i = 1; i < tokens.size(); ++i) {
        // Refuses "1 2", "+-" and ")(" as bad format. As two operators may not meet, a sign can
        // stand only at the start or after a "(": "=-2*3" passes and "=2*-3" does not.
        if (tokens[i].first != tokens[i - 1].first)
            continue;
        const bool nested = tokens[i].first == kParen && tokens[i].second == tokens[i - 1].second;
        if (!nested)
            return kBadFormat;
    }
    // Step 4: "X", "[", "Y", "]" become one reference, from the last.
    for (size_t i = tokens.size(); i-- > 0;) {
        if (tokens[i].second != QLatin1String("]") || tokens[i].first != kBracket)
            continue;
        // A closing bracket needs three tokens before it, with the "[" two places back. "[Last]"
        // has no X, and "IBM[P/E]" has five tokens between name and bracket end, so both are
        // refused.
        if (i < 3 || tokens[i - 2].second != QLatin1String("["))
            return kBadFormat;
        const QString reference = tokens[i - 3].second + QLatin1Char('[') + tokens[i - 1].second + QLatin1Char(']');
        // Four tokens become one, and the index then stands on the new token, so the loop goes on
        // with the one before it. From here on the spans no longer match the tokens.
        tokens.erase(tokens.begin() + qsizetype(i - 3), tokens.begin() + qsizetype(i + 1));
        tokens.insert(tokens.begin() + qsizetype(i - 3), {kRef, reference});
        i -= 3;
    }
    // Step 5: names only inside references; every reference resolves.
    for (auto& [kind, text] : tokens) {
        // What is left here is a name without brackets, as in "=IBM+1", or an opening bracket that
        // joined no reference.
        if (kind == kName || kind == kBracket)
            return kBadReference;
        if (kind == kRef) {
            const auto resolved = ResolveReference(text, nullptr);
            if (!resolved)
                return kBadReference;
            // The resolved form replaces what was typed, so "3[5]" may be held as "IBM[Last]".
            // Only info.text keeps the user's own spelling.
            text = *resolved;
        }
    }
    // Step 6.
    for (const auto& [kind, text] : tokens) {
        switch (kind) {
        case kNum:
            // An operand item holds an index into operands, while an operator item holds the
            // operator's code itself. The index is taken before the push, when the size equals the
            // place of the new element.
            info.items.push_back({Item::kOperand, int(info.operands.size())});
            info.operands.push_back(std::make_unique<CNumericCell>(ItemDouble(text)));
            break;
        case kRef:
            info.items.push_back({Item::kOperand, int(info.operands.size())});
            info.operands.push_back(std::make_unique<CTextCell>(text));
            break;
        case kOp: {
            const QChar c = text[0];
            const int code = c == QLatin1Char('*') ? kTimes : c == QLatin1Char('/') ? kDivide
                             : c == QLatin1Char('+') ? kPlus : kMinus;
            info.items.push_back({Item::kOperator, code});
            info.operators.push_back(code);
            break;
        }
        case kParen:
            info.items.push_back({text == QLatin1String("(") ? Item::kOpen : Item::kClose, 0});
            break;
        default: break;
        }
    }
    return kValid;
}

std::optional<CFormulaMap::Cell> CFormulaMap::ReferencedCell(const QString& reference) const
{
    // Gives a cell only for a row number with a user's column. References by symbol to built-in
    // columns read feed values and never a formula cell, so they cannot lead back to the formula.
    // An unknown column has id -1 and is refused by the same comparison.
    const auto [x, y] = SplitReference(reference);
    if (!m_document || !StartsWithDigit(x))
        return std::nullopt;
    const CColumnMap& columns = m_document->FormulaColumns();
    const int id = columns.FindId(y);
    if (id <= kLatestHeadlineId)
        return std::nullopt;
    return Cell{ItemInt(x), columns.GetPosition(id)};
}

void CFormulaMap::CheckSelfReference(FORMULAINFO& info, int row, int column) const
{
    auto isSelf = [&](const Cell& c) { return c.row == row && c.position == column; };
    // Checks two levels: whether the formula names its own cell, and whether a formula in a cell
    // it names refers back to it. The other formula must already be in the table to be seen.
    for (const auto& operand : info.operands) {
        const auto cell = operand->IsNumeric() ? std::nullopt : ReferencedCell(operand->GetText());
        if (!cell)
            continue;
        if (isSelf(*cell)) {
            info.status = kSelfReference;
            return;
        }
        const auto other = m_formulas.find(MakeFormulaKey(cell->row, cell->position));
        if (other == m_formulas.end())
            continue;
        for (const auto& theirs : other->second->operands) {
            const auto back = theirs->IsNumeric() ? std::nullopt : ReferencedCell(theirs->GetText());
            if (back && isSelf(*back)) {
                info.status = kSelfReference;
                return;
            }
        }
    }
}

void CFormulaMap::Store(int row, int column, const QString& text)
{
    // A cell outside the list, or in column 0 with the row numbers, is ignored without a message,
    // and an existing formula stays as it was.
    if (!IsListRow(row) || column < 1 || column > kMaxColumn)
        return;
    auto info = std::make_unique<FORMULAINFO>();
    info->text = text;
    info->status = ParseFormula(*info);
    if (info->status == kValid)
        CheckSelfReference(*info, row, column);
    // The text is kept so that it can be shown, edited and written out again. The empty operand
    // list tells RecheckFormulas to leave this status alone, so the error lasts until the formula
    // is set anew.
    if (info->status != kValid) {
        info->operands.clear();
        info->operators.clear();
        info->items.clear();
    }
    m_formulas[MakeFormulaKey(row, column)] = std::move(info);
}

void CFormulaMap::SetFormula(int row, int column, const QString& text)
{
    // The whole table is checked again, not just this cell, because a new formula can raise the
    // last used row and so make other formulas' row references valid.
    Store(row, column, text);
    RecheckFormulas();
    RebuildDependencies();
}

void CFormulaMap::RemoveFormula(int row, int column)
{
    m_formulas.erase(MakeFormulaKey(row, column));
    RecheckFormulas();
    RebuildDependencies();
}

void CFormulaMap::RemoveRowFormulas(int row)
{
    // Empties the row but moves nothing: formulas below keep their rows and references keep their
    // numbers. ShiftFormulaRows is the one for a deleted row.
    std::erase_if(m_formulas, [row](const auto& f) { return FormulaKeyRow(f.first) == row; });
    RecheckFormulas();
    RebuildDependencies();
}

void CFormulaMap::ClearFormulas()
{
    m_formulas.clear();
    m_dependencies.clear();
}

void CFormulaMap::RecheckFormulas()
{
    if (!m_document)
        return;
    const CSymbolMap& symbols = m_document->FormulaSymbols();
    const CColumnMap& columns = m_document->FormulaColumns();
    const int lastRow = m_document->LastUsedRow() + m_document->TrailingRows();
    for (auto& [key, info] : m_formulas) {
        // No operands means that parsing failed or that the formula has nothing to look up.
        if (info->operands.empty())
            continue;
        // Clears only the two states this loop can set itself, so a formula recovers once its
        // symbol is watched again. Parse errors do not get this far.
        if (info->status == kBadReference || info->status == kNotWatched)
            info->status = kValid;
        for (const auto& operand : info->operands) {
            if (operand->IsNumeric())
                continue;
            const auto [x, y] = SplitReference(operand->GetText());
            // If several operands fail, the last one decides the status. For a single operand the
            // column test below comes later and so wins over kNotWatched.
            if (StartsWithDigit(x) && ItemInt(x) > lastRow)
                info->status = kBadReference;
            else if (!symbols.HasSymbol(x))
                info->status = kNotWatched;
            // Only the catalogue's kinds 4, 5, 6 and 8 have a value.
            const int id = columns.FindId(y);
            const int kind = ColumnKindOf(id);
            if (kind != kKindPrice && kind != kKindInt && kind != kKindCount && kind != kKindUnsignedZero)
                info->status = kBadReference;
        }
    }
}

double CFormulaMap::OperandValue(const CBaseCell& operand) const
{
    if (operand.IsNumeric())
        return operand.GetValue();
    if (!m_document)
        return 0.0;
    const auto [x, y] = SplitReference(operand.GetText());
    const int id = m_document->FormulaColumns().FindId(y);
    // Catalogue rows count from 0 within their own catalogue: id 1 is quote row 0, and id 91 is
    // fundamental row 0. Any other column gives 0.0, and no other formula is evaluated here.
    if (id >= kFirstQuoteId && id < kFirstQuoteId + kQuoteCatalogRows)
        return m_document->GetQuoteValue(x, id - kFirstQuoteId);
    if (id >= kFirstFundamentalId && id < kFirstFundamentalId + kFundamentalCatalogRows)
        return m_document->GetFundamentalValue(x, id - kFirstFundamentalId);
    return 0.0;
}

std::optional<double> CFormulaMap::Evaluate(int row, int column) const
{
    // Gives no value for a missing formula, an error status or a failed calculation;
    // GetFormulaCellText shows different text for each.
    const auto it = m_formulas.find(MakeFormulaKey(row, column));
    if (it == m_formulas.end() || it->second->status != kValid)
        return std::nullopt;
    const FORMULAINFO& f = *it->second;
    // A formula without any token, such as "=", is valid and counts as 0.
    if (f.items.empty())
        return 0.0;
    // The three functions below share this cursor and flag. Each leaves the cursor after what it
    // has read, and a failure sets ok to false, which ends the loops and voids the result at the
    // end. For "=2+3*4", sum reads 2, sees the plus and asks product for the rest, which gives 12,
    // so the value is 14.
    size_t at = 0;
    bool ok = true;
    // Precedence by descent: sums of products of factors; the parser bounds
    // the nesting, and an operator never follows an operator.
    std::function<double()> sum;
    auto factor = [&]() -> double {
        if (at >= f.items.size()) {
            ok = false;
            return 0.0;
        }
        const Item item = f.items[at++];
        switch (item.kind) {
        case Item::kOperand: return OperandValue(*f.operands[size_t(item.index)]);
        case Item::kOpen: {
            const double inner = sum();
            // The inner sum stops at the first item it cannot use, which has to be the closing
            // parenthesis. The cursor steps over it, so that product goes on with the operator
            // behind it.
            if (at >= f.items.size() || f.items[at].kind != Item::kClose)
                ok = false;
            ++at;
            return inner;
        }
        case Item::kOperator:
            // A sign before an operand.
            if (item.index == kMinus || item.index == kPlus) {
                if (at >= f.items.size() || f.items[at].kind == Item::kOperator) {
                    ok = false;
                    return 0.0;
                }
                // The sign applies to the next operand or parenthesis only, before any product:
                // "-2*3" is (-2)*3, and "-(1+2)*3" gives -9.
                const bool negate = item.index == kMinus;
                const Item next = f.items[at];
                double v = 0.0;
                if (next.kind == Item::kOperand) {
                    ++at;
                    v = OperandValue(*f.operands[size_t(next.index)]);
                } else if (next.kind == Item::kOpen) {
                    ++at;
                    v = sum();
                    if (at >= f.items.size() || f.items[at].kind != Item::kClose)
                        ok = false;
                    ++at;
                } else {
                    ok = false;
                }
                return negate ? -v : v;
            }
            ok = false;
            return 0.0;
        default:
            ok = false;
            return 0.0;
        }
    };
    auto product = [&]() -> double {
        double v = factor();
        // Works from left to right, so 8/4/2 is 2/2 = 1 and not 8/2 = 4.
        while (ok && at < f.items.size() && f.items[at].kind == Item::kOperator
               && (f.items[at].index == kTimes || f.items[at].index == kDivide)) {
            const bool divide = f.items[at++].index == kDivide;
            const double rhs = factor();
            // A zero divisor fails the whole formula, so the cell shows the invalid value text and
            // not an infinity.
            if (divide && rhs == 0.0)
                ok = false;
            else
                v = divide ? v / rhs : v * rhs;
        }
        return v;
    };
    sum = [&]() -> double {
        double v = product();
        // Also from left to right: 10-4-3 gives 3. Each right side is a full product, which is
        // what binds * and / more tightly.
        while (ok && at < f.items.size() && f.items[at].kind == Item::kOperator
               && (f.items[at].index == kPlus || f.items[at].index == kMinus)) {
            const bool minus = f.items[at++].index == kMinus;
            const double rhs = product();
            v = minus ? v - rhs : v + rhs;
        }
        return v;
    };
    const double value = sum();
    // Items left over make the formula invalid. "=2(3)" passes the parser, but the sum ends after
    // the 2 with three items unread.
    if (!ok || at != f.items.size())
        return std::nullopt;
    return value;
}

QString CFormulaMap::GetFormulaCellText(int row, int column, int decimals) const
{
    const auto it = m_formulas.find(MakeFormulaKey(row, column));
    if (it == m_formulas.end())
        return {};
    if (it->second->status != kValid)
        return ErrorText(it->second->status);
    const auto value = Evaluate(row, column);
    if (!value)
        return InvalidValueText();
    // The decimals are limited to 0 to 20 first, as they set the length of the text. A very large
    // value can still be too long, and then %g shows up to six significant digits, with an
    // exponent if needed.
    const QString text = QString::asprintf("%0.*lf", std::clamp(decimals, 0, kMaxDecimals), *value);
    // A value too long for a cell shows in its short form.
    return text.size() > kMaxCellText ? QString::asprintf("%g", *value) : text;
}

QString CFormulaMap::GetFormulaText(int row, int column) const
{
    const auto it = m_formulas.find(MakeFormulaKey(row, column));
    return it == m_formulas.end() ? QString() : it->second->text;
}

bool CFormulaMap::HasFormulaAt(int row, int column) const
{
    return m_formulas.count(MakeFormulaKey(row, column)) != 0;
}

bool CFormulaMap::HasFormulaInRow(int row) const
{
    return std::any_of(m_formulas.begin(), m_formulas.end(),
                       [row](const auto& f) { return FormulaKeyRow(f.first) == row; });
}

int CFormulaMap::GetLastFormulaRow() const
{
    // All keys must be visited, since they sort by column and the last one need not have the
    // highest row.
    int last = -1;
    for (const auto& [key, info] : m_formulas)
        last = std::max(last, FormulaKeyRow(key));
    return last;
}

int CFormulaMap::GetLastFormulaColumn() const
{
    // The last key has the highest column because the column fills the key's high bits.
    return m_formulas.empty() ? -1 : FormulaKeyColumn(m_formulas.rbegin()->first);
}

int CFormulaMap::GetStatus(int row, int column) const
{
    const auto it = m_formulas.find(MakeFormulaKey(row, column));
    return it == m_formulas.end() ? -1 : it->second->status;
}

void CFormulaMap::RebuildDependencies()
{
    m_dependencies.clear();
    if (!m_document)
        return;
    const CSymbolMap& symbols = m_document->FormulaSymbols();
    for (const auto& [key, info] : m_formulas) {
        // Each formula is listed under the symbol of its own row and then once for each reference,
        // so a key can stand twice under one symbol. Users of the lists must allow for that.
        m_dependencies[symbols.GetSymbolAt(FormulaKeyRow(key))].push_back(key);
        for (const auto& operand : info->operands) {
            if (operand->IsNumeric())
                continue;
            const QString x = SplitReference(operand->GetText()).first;
            const bool rowNumber = StartsWithDigit(x) && symbols.IsSymbolRow(ItemInt(x));
            // A row number is replaced by the symbol now on that row. The lists therefore go out
            // of date when symbols move and must be rebuilt.
            m_dependencies[rowNumber ? symbols.GetSymbolAt(ItemInt(x)) : x].push_back(key);
        }
    }
}

void CFormulaMap::Remap(const std::function<std::optional<FormulaKey>(FormulaKey)>& moveCell,
                        const std::function<int(int)>& row, const std::function<int(int)>& column)
{
    if (m_formulas.empty())
        return;
    // Filled apart from m_formulas, as moving within one map could overwrite a formula not yet
    // handled: with a row inserted at 3, row 3's formula goes to 4 while row 4's is still there.
    std::map<FormulaKey, std::unique_ptr<FORMULAINFO>> moved;
    for (auto& [key, info] : m_formulas) {
        // No target means that the cell was deleted or pushed out of the list, and its formula is
        // dropped with the old map.
        const auto to = moveCell(key);
        if (!to)
            continue;
        // Row numbers follow their rows, in the parsed form and in the text.
        for (auto& operand : info->operands) {
            if (operand->IsNumeric())
                continue;
            auto [x, y] = SplitReference(operand->GetText());
            if (StartsWithDigit(x))
                static_cast<CTextCell&>(*operand).SetText(QStringLiteral("%1[%2]").arg(row(ItemInt(x))).arg(y));
        }
        // The text needs both maps because it may hold column positions. The operands above need
        // only the row map, since they hold column names.
        info->text = RenumberText(info->text, row, column);
        moved[*to] = std::move(info);
    }
    m_formulas = std::move(moved);
    // This looks up symbols by the new row numbers, so the document's symbol rows must already be
    // in their new order when a formula is moved.
    RebuildDependencies();
}

namespace {

// Numbers after an insert or delete at `at`: deleted ones keep their number.
int Shifted(int n, int at, bool insert, int count)
{
    // An insert of 2 at 5 turns 5 into 7 and leaves 4. A delete of 2 at 5 turns 7 into 5, while 5
    // and 6, the deleted ones, stay as they are.
    if (insert)
        return n >= at ? n + count : n;
    return n >= at + count ? n - count : n;
}

int Moved(int n, int from, int to)
{
    // Follows the same rule as CColumnMap::Move, so that formula cells stay with their columns:
    // from 2 to 5, number 2 becomes 5, 3 to 5 become 2 to 4, and 6 stays.
    if (n == from)
        return to;
    if (from < to && n > from && n <= to)
        return n - 1;
    if (from > to && n >= to && n < from)
        return n + 1;
    return n;
}

std::optional<FormulaKey> Key(int row, int column)
{
    // A formula that an insert pushes past the last row or column gets no key, and so Remap drops
    // it.
    if (!IsListRow(row) || column < 1 || column > kMaxColumn)
        return std::nullopt;
    return MakeFormulaKey(row, column);
}

} // namespace

void CFormulaMap::ShiftFormulaRows(int row, bool insert, int count)
{
    if (count <= 0)
        return;
    const auto rows = [=](int n) { return Shifted(n, row, insert, count); };
    Remap(
        [&](FormulaKey k) -> std::optional<FormulaKey> {
            const int r = FormulaKeyRow(k);
            // Deleted rows are dropped here because Shifted leaves their numbers unchanged; their
            // formulas would otherwise land on the rows that move up.
            if (!insert && r >= row && r < row + count)
                return std::nullopt;
            return Key(rows(r), FormulaKeyColumn(k));
        },
        rows, [](int n) { return n; });
}

void CFormulaMap::ShiftFormulaColumns(int column, bool insert)
{
    const auto columns = [=](int n) { return Shifted(n, column, insert, 1); };
    Remap(
        [&](FormulaKey k) -> std::optional<FormulaKey> {
            const int c = FormulaKeyColumn(k);
            // As with rows, the formulas of the deleted column must go before the columns to its
            // right take over its number.
            if (!insert && c == column)
                return std::nullopt;
            return Key(FormulaKeyRow(k), columns(c));
        },
        [](int n) { return n; }, columns);
}

void CFormulaMap::MoveFormulaRow(int from, int to)
{
    if (from == to)
        return;
    const auto rows = [=](int n) { return Moved(n, from, to); };
    Remap([&](FormulaKey k) { return Key(rows(FormulaKeyRow(k)), FormulaKeyColumn(k)); }, rows,
          [](int n) { return n; });
}

void CFormulaMap::MoveFormulaColumn(int from, int to)
{
    if (from == to)
        return;
    const auto columns = [=](int n) { return Moved(n, from, to); };
    Remap([&](FormulaKey k) { return Key(FormulaKeyRow(k), columns(FormulaKeyColumn(k))); },
          [](int n) { return n; }, columns);
}

void CFormulaMap::ReorderFormulaRows(const std::vector<int>& order)
{
    // order lists the old rows in their new sequence: {3, 1, 2} sends row 3 to 1, row 1 to 2 and
    // row 2 to 3. A row that is not listed keeps its number.
    std::map<int, int> newRow;
    for (size_t k = 0; k < order.size(); ++k)
        newRow.emplace(order[k], int(k) + 1); // the first entry that holds n
    const auto rows = [&](int n) {
        const auto it = newRow.find(n);
        return it == newRow.end() ? n : it->second;
    };
    Remap([&](FormulaKey k) { return Key(rows(FormulaKeyRow(k)), FormulaKeyColumn(k)); }, rows,
          [](int n) { return n; });
}

void CFormulaMap::ReadFormulas(QStringView text)
{
    int skipped = 0;
    while (!text.isEmpty()) {
        const QStringView entry = TakeItem(text, QLatin1Char(';'));
        // An entry reads "row,column:text". The colon is looked for only after the comma, and the
        // text runs to the end of the entry, so further commas and colons belong to the formula. A
        // missing separator gives row or column 0, which the range test refuses.
        const qsizetype comma = entry.indexOf(QLatin1Char(','));
        const qsizetype colon = comma < 0 ? -1 : entry.indexOf(QLatin1Char(':'), comma + 1);
        const int row = comma < 0 ? 0 : ItemInt(entry.left(comma));
        const int column = colon < 0 ? 0 : ItemInt(entry.mid(comma + 1, colon - comma - 1));
        const QString formula = colon < 0 ? QString() : entry.mid(colon + 1).toString();
        if (!IsListRow(row) || column < 1 || column > kMaxColumn || formula.isEmpty()) {
            // Empty entries, as between two semicolons, are passed over without being counted.
            skipped += !entry.isEmpty();
            continue;
        }
        // Store is used and not SetFormula, which would check the table and rebuild the lists for
        // every entry. A later entry for the same cell replaces the earlier one, and formulas
        // already in the table stay.
        Store(row, column, formula);
    }
    // One check of the whole table: the same as after each formula.
    RecheckFormulas();
    RebuildDependencies();
    LogSkippedItems("Formulas", skipped);
}

QString CFormulaMap::WriteFormulas() const
{
    QString text;
    // Writes formulas with an error too, since their text is kept. The order is that of the keys,
    // by column and then by row.
    for (const auto& [key, info] : m_formulas)
        text += QStringLiteral("%1,%2:%3;").arg(FormulaKeyRow(key)).arg(FormulaKeyColumn(key)).arg(info->text);
    return text;
}

} // namespace halv
