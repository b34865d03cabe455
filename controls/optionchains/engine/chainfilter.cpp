/*
 * Decides whether a grid row satisfies a set of conditions. RowPasses finds each condition's
 * column in the header, fetches the cell through a callback, asks CompareCell and joins the
 * answers. CompareCell turns the operator text into an Op and the column name into a data type,
 * and these choose how the two texts are compared. The methods are static and keep no state
 * between calls.
 */
#include "controls/optionchains/engine/chainfilter.h"

#include "controls/optionchains/engine/chaincommandconstants.h"
#include "controls/optionchains/engine/chainsortkey.h"

#include "controls/pricetext/pricetext.h"
#include "platform/leadingnumber.h"

#include <algorithm>
#include <array>

namespace halv::optionchains {

namespace {

// "Multiple Deliverable" holds "Yes" or "No": as a number both would be the
// no-value mark, so it is compared as text.
constexpr std::array<const char*, 1> kTexts{"Symbol"};
// Names must match the header text exactly, case included; a name missing from these tables is
// compared as text, where "10" comes before "9".
constexpr std::array<const char*, 26> kNumbers{
    "Strike", "Last", "Tick Vol", "Change", "Volume", "Open Int", "Ask", "Bid", "High", "Low", "Close", "Open",
    "Delta", "Gamma", "Theta", "Vega", "Rho", "FairValue", "ImpliedVolatility", "Diff (FairValue - Last)",
    "Days to Exp", "Settle", "Prev Vol", "A Size", "B Size", "Premium Multiplier"};
constexpr std::array<const char*, 2> kDates{"Exp Date", "Trade Date"};
constexpr std::array<const char*, 1> kTimes{"T Time"};
constexpr std::array<const char*, 1> kTextsAlso{"Multiple Deliverable"};

template <std::size_t N>
bool listed(const std::array<const char*, N>& names, QStringView name)
{
    return std::any_of(names.begin(), names.end(), [name](const char* n) { return name == QLatin1String(n); });
}

enum class Op { Eq, Ne, Gt, Lt, Ge, Le, Blank, NotBlank, None };

Op opOf(const QString& op)
{
    static const std::pair<const char*, Op> kOps[] = {{"=", Op::Eq},         {"!=", Op::Ne}, {">", Op::Gt},
                                                      {"<", Op::Lt},         {">=", Op::Ge}, {"<=", Op::Le},
                                                      {kBlankOperator, Op::Blank}, {kNotBlankOperator, Op::NotBlank}};
    for (const auto& [text, o] : kOps)
        if (op == QLatin1String(text))
            return o;
    return Op::None;
}

// The order operators on two keys.
template <typename T>
bool ordered(Op op, const T& a, const T& b)
{
    switch (op) {
    case Op::Eq: return a == b;
    case Op::Ne: return a != b;
    case Op::Gt: return a > b;
    case Op::Lt: return a < b;
    case Op::Ge: return a >= b;
    case Op::Le: return a <= b;
    default: return false;
    }
}

double priceOf(const QString& text)
{
    return CPriceText(text).Value(); // the no-value mark when no price
}

} // namespace

int CChainFilter::getDataType(QStringView columnName, bool* known)
{
    // Set first and cleared only at the end: text columns and unknown names both return Text, and
    // this flag alone tells them apart.
    if (known)
        *known = true;
    if (listed(kTexts, columnName) || listed(kTextsAlso, columnName))
        return Text;
    if (listed(kNumbers, columnName))
        return Number;
    if (listed(kDates, columnName))
        return Date;
    if (listed(kTimes, columnName))
        return Time;
    if (known)
        *known = false;
    return Text;
}

double CChainFilter::TimeKey(QStringView text)
{
    const qsizetype first = text.indexOf(u':');
    // Without a colon the text is taken as a plain number of seconds.
    if (first < 0)
        return Atof(text);
    const qsizetype second = text.indexOf(u':', first + 1);
    const double hours = Atoi(text.left(first));
    // Each part is read up to the next colon: "09:30:15.5" gives 9 * 3600 + 30 * 60 + 15.5 =
    // 34215.5.
    const double minutes = Atoi(text.mid(first + 1));
    const double seconds = second < 0 ? 0.0 : Atof(text.mid(second + 1));
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

bool CChainFilter::CompareCell(const QString& cellText, const QString& columnName, const QString& op,
                               const QString& value)
{
    const Op o = opOf(op);
    // The blank tests look at the cell text alone, before any typing, and ignore the condition's
    // value; a cell of spaces counts as not blank.
    if (o == Op::Blank)
        return cellText.isEmpty();
    if (o == Op::NotBlank)
        return !cellText.isEmpty();
    if (o == Op::None)
        return false;
    const int type = getDataType(columnName);
    if (type == Number)
        return ordered(o, priceOf(cellText), priceOf(value));
    // Equality of dates and times is equality of their texts.
    if (o == Op::Eq)
        return cellText == value;
    if (o == Op::Ne)
        return cellText != value;
    // Only the four order operators are left here. "01/05/24" and "01/05/2024" share the key
    // 20240105, so ">=" and "<=" both hold for them although "=" does not.
    switch (type) {
    case Date:
        return ordered(o, ChainDateKey(cellText), ChainDateKey(value));
    case Time:
        return ordered(o, TimeKey(cellText), TimeKey(value));
    default:
        // Byte-wise: lower case after every capital, a prefix first.
        return ordered(o, cellText.toUtf8(), value.toUtf8());
    }
}

int CChainFilter::FindColumn(const QStringList& header, const QString& name)
{
    return int(header.indexOf(name));
}

bool CChainFilter::IsZeroVolume(const QString& volumeText)
{
    // An empty text, or one that does not start with a number, reads as 0 and so counts as zero
    // volume.
    return Atoi(QStringView(volumeText)) == 0; // atol: a 32-bit long
}

bool CChainFilter::RowPasses(const QStringList& header, int row, const CellText& cell, const Conditions& conditions,
                             QStringList* unknown)
{
    // Lists of unequal length are used up to the shortest, so no index runs past an end.
    const qsizetype n = std::min({conditions.columns.size(), conditions.operators.size(), conditions.values.size()});
    // These starting values decide a set with no conditions: the row passes when all is set and
    // fails otherwise.
    bool any = false;
    bool every = true;
    for (qsizetype k = 0; k < n; ++k) {
        const QString& column = conditions.columns[k];
        if (unknown) {
            bool known = true;
            getDataType(column, &known);
            if (!known && !unknown->contains(column))
                unknown->append(column);
        }
        const int col = FindColumn(header, column);
        // A missing column never reaches the callback; its empty text satisfies the blank operator
        // and fails the not-blank one.
        const bool holds = CompareCell(col < 0 ? QString() : cell(row, col), column, conditions.operators[k],
                                       conditions.values[k]);
        // The loop does not stop once the answer is settled, so unknown also collects names from
        // later conditions.
        any = any || holds;
        every = every && holds;
    }
    return conditions.all ? every : any;
}

} // namespace halv::optionchains
