/*
 * Decides whether a tick passes a list's filter, and keeps that filter in the settings.
 * PassesFilter picks the tick's text for each condition's column, with fractions made decimal
 * first, has TestCondition judge it, and joins the verdicts by andFlag. The three lists belong
 * together by index, so whatever adds or removes a condition must do it in all three. Load
 * replaces what the object holds with what Save wrote under the same list key. PassesFilter does
 * not look at mode, so a caller has to ask IsOn itself.
 */
#include "controls/ticker/engine/tickerfilter.h"

#include "common/splitstring.h"
#include "controls/pricetext/pricetext.h"
#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/engine/tickerlog.h"
#include "controls/ticker/engine/tickersettings.h"
#include "platform/dialogs.h"
#include "platform/leadingnumber.h"

#include <algorithm>
#include <vector>

namespace halv::ticker {

void CTickerFilter::Clear()
{
    columns.clear();
    operators.clear();
    values.clear();
    andFlag = 0;
    mode = 0;
}

int CTickerFilter::getDataType(const QString& column)
{
    if (column == QLatin1String("Symbol"))
        return 0;
    if (column == QLatin1String("Price") || column == QLatin1String("Size") || column == QLatin1String("Change"))
        return 1;
    Dialogs::messageBox(nullptr, QStringLiteral("getDataType invalid col"), QString(), MB_OK);
    return 0;
}

// BLANK and NOT BLANK need only the cell, so they are settled before the column's type is asked
// for. Symbols then compare as text, by character code and with case; numeric columns compare by
// value, so 9 is less than 10 although the text "9" is greater.
bool CTickerFilter::TestCondition(const QString& cell, const QString& column, const QString& op,
                                  const QString& value)
{
    if (op == QLatin1String("BLANK"))
        return cell.isEmpty();
    if (op == QLatin1String("NOT BLANK"))
        return !cell.isEmpty();
    // Generic, so that one chain of operators serves both the texts and the price reader's values.
    // An operator text outside these six matches nothing.
    auto compare = [&op](const auto& a, const auto& b) {
        if (op == QLatin1String("="))
            return a == b;
        if (op == QLatin1String(">"))
            return a > b;
        if (op == QLatin1String("<"))
            return a < b;
        if (op == QLatin1String(">="))
            return a >= b;
        if (op == QLatin1String("<="))
            return a <= b;
        if (op == QLatin1String("!="))
            return a != b;
        return false;
    };
    if (getDataType(column) == 0)
        return compare(cell, value);
    QString number = cell;
    // A size grouped as "1,234" reaches the price reader as "1234".
    number.remove(QLatin1Char(','));
    return compare(CPriceText(number).Value(), CPriceText(value).Value());
}

QString CTickerFilter::FractionAsDecimal(const QString& text)
{
    if (!text.contains(QLatin1Char('/')))
        return text;
    QString cell = text;
    // The minus comes off first and goes back on at the end, so that it covers the fraction too:
    // "-121 7/8" becomes 121 + 0.875, then "-121.875". Adding the fraction to -121 would give
    // -120.125.
    const bool negative = cell.contains(QLatin1Char('-'));
    cell.remove(QLatin1Char('-'));
    const qsizetype blank = cell.indexOf(QLatin1Char(' '));
    // Without a blank there is no whole part: "7/8" is all fraction and gives "0.875".
    const double whole = blank >= 0 ? Atof(QStringView(cell).left(blank)) : 0;
    const QStringView fraction = blank >= 0 ? QStringView(cell).mid(blank + 1) : QStringView(cell);
    const qsizetype slash = fraction.indexOf(QLatin1Char('/'));
    const double numerator = Atof(fraction.left(slash));
    const double denominator = Atof(fraction.mid(slash + 1));
    if (denominator == 0)
        return text; // no number: the text compares as the price reader sees it
    return (negative ? QStringLiteral("-") : QString()) + QString::asprintf("%g", whole + numerator / denominator);
}

bool CTickerFilter::PassesFilter(const QString& symbol, const QString& price, const QString& size,
                                 const QString& change) const
{
    // The lists are public and can differ in length, so the shortest one bounds the index.
    const qsizetype n = std::min({columns.size(), operators.size(), values.size()});
    std::vector<bool> results;
    QString cell;
    for (qsizetype i = 0; i < n; ++i) {
        const QString& column = columns[i];
        if (column == QLatin1String("Symbol"))
            cell = symbol;
        else if (column == QLatin1String("Price"))
            cell = FractionAsDecimal(price);
        else if (column == QLatin1String("Size"))
            cell = size;
        else if (column == QLatin1String("Change"))
            cell = FractionAsDecimal(change);
        results.push_back(TestCondition(cell, column, operators[i], values[i]));
    }
    // With no conditions all_of is true and any_of is false: an empty filter passes every tick
    // under ALL and none under ANY.
    if (andFlag == 1)
        return std::all_of(results.begin(), results.end(), [](bool r) { return r; });
    return std::any_of(results.begin(), results.end(), [](bool r) { return r; });
}

void CTickerFilter::Load(const QString& listName)
{
    if (listName.isEmpty())
        return;
    // Cleared only after the name check, so an empty name leaves the filter as it was. Values that
    // are not stored then stand at ANY, off and no conditions.
    Clear();
    const QString key = CTickerSettings::ListKey(listName);
    QString text;
    if (CTickerSettings::ReadTickerSetting(key, ticker::kFilterAndVal, text))
        andFlag = Atoi(QStringView(text));
    if (CTickerSettings::ReadTickerSetting(key, ticker::kLocalFiltering, text))
        mode = Atoi(QStringView(text));
    QStringList pieces;
    const std::pair<const QString*, QStringList*> arrays[] = {
        {&ticker::kFilterColArray, &columns}, {&ticker::kFilterOpArray, &operators}, {&ticker::kFilterValueArray, &values}};
    for (const auto& [name, list] : arrays) {
        if (CTickerSettings::ReadTickerSetting(key, *name, text)) {
            SplitString(QLatin1Char(','), text, pieces);
            *list += pieces;
        }
    }
    // Lists of unequal length (edited by hand) keep only whole conditions.
    const qsizetype n = std::min({columns.size(), operators.size(), values.size()});
    // With 3 columns, 3 operators and 2 values, n is 2 and the third column and operator go.
    if (columns.size() != n || operators.size() != n || values.size() != n) {
        qCInfo(lcTicker) << "the stored filter of" << listName << "has lists of unequal length; kept" << n;
        columns = columns.mid(0, n);
        operators = operators.mid(0, n);
        values = values.mid(0, n);
    }
}

void CTickerFilter::Save(const QString& listName) const
{
    if (listName.isEmpty())
        return;
    const QString key = CTickerSettings::ListKey(listName);
    QString joined;
    CTickerSettings::WriteTickerSetting(key, ticker::kFilterAndVal, QString::number(andFlag));
    CTickerSettings::WriteTickerSetting(key, ticker::kLocalFiltering, QString::number(mode));
    JoinStrings(QLatin1Char(','), columns, joined, true);
    CTickerSettings::WriteTickerSetting(key, ticker::kFilterColArray, joined);
    JoinStrings(QLatin1Char(','), operators, joined, true);
    CTickerSettings::WriteTickerSetting(key, ticker::kFilterOpArray, joined);
    JoinStrings(QLatin1Char(','), values, joined, true);
    CTickerSettings::WriteTickerSetting(key, ticker::kFilterValueArray, joined);
}

bool CTickerFilter::PruneSymbolConditions(const QStringList& symbols)
{
    bool dropped = false;
    // Runs from the end because removeAt moves later entries down: dropping index 1 of 3 moves
    // entry 2 to index 1, and that entry has already been tested.
    for (qsizetype i = std::min({columns.size(), operators.size(), values.size()}) - 1; i >= 0; --i) {
        if (columns[i] == QLatin1String("Symbol") && !symbols.contains(values[i])) {
            columns.removeAt(i);
            operators.removeAt(i);
            values.removeAt(i);
            dropped = true;
        }
    }
    // An ANY filter without conditions would pass nothing, so filtering goes off with the last
    // one. A filter that was already empty keeps its mode, since nothing was dropped.
    if (dropped && columns.isEmpty())
        mode = 0;
    return dropped;
}

} // namespace halv::ticker
