/*
 * Turns the three rows of the custom scan page into one request text plus the field, direction and
 * grid columns that go with it. Build and FirstMissingValue walk the rows the same way: they stop
 * at the first row whose field label resolves to index 0, the unset entry. FirstMissingValue only
 * reports a row and changes nothing, so the check and the build are separate calls on the same
 * input.
 */
#include "scanner/engine/customcriteria.h"

#include "scanner/engine/scanconstants.h"
#include "scanner/engine/scanvocabulary.h"

#include "platform/leadingnumber.h"

#include <QStringList>

namespace halv::scan {

namespace {

constexpr char kLargest[] = "largest";
constexpr char kSmallest[] = "smallest";

} // namespace

bool CustomCriteria::IsRanking(const QString& condition)
{
    return condition == QLatin1String(kLargest) || condition == QLatin1String(kSmallest);
}

void CustomCriteria::OrderValues(QString& value1, QString& value2)
{
    // Compared as numbers, since as text "5" would sort after "20": the pair "20", "5" becomes
    // "5", "20". A single value stays in the box it was typed in.
    if (!value1.isEmpty() && !value2.isEmpty() && Atof(QStringView(value1)) > Atof(QStringView(value2)))
        std::swap(value1, value2);
}

int CustomCriteria::FirstMissingValue(const std::array<CriterionInput, 3>& rows)
{
    const auto isNumber = [](const QString& text) {
        // Read as the query reads it: a leading number, the rest ignored.
        const std::string latin = text.toStdString();
        // Stays 0 when no number could be read, so "12abc" passes and "abc" or an empty box does
        // not.
        size_t used = 0;
        Strtod(latin, &used);
        return used > 0;
    };
    const auto& conditions = ScanVocabulary::Conditions();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (ScanVocabulary::FindCriteriaField(rows[i].field) == 0)
            break;
        // The condition's own table entry says how many boxes count; a value missing from a box
        // the condition does not use is no error.
        const int needed = conditions[size_t(ScanVocabulary::FindCondition(rows[i].condition))].valueCount;
        if ((needed >= 1 && !isNumber(rows[i].value1)) || (needed >= 2 && !isNumber(rows[i].value2)))
            return int(i);
    }
    return -1;
}

CustomQuery CustomCriteria::Build(const std::array<CriterionInput, 3>& rows)
{
    CustomQuery query;
    query.text = QString::fromLatin1(kNoCriteria);
    const auto& fields = ScanVocabulary::CriteriaFields();
    const auto& conditions = ScanVocabulary::Conditions();
    QStringList texts;
    // Index of the first ranking row, -1 while there is none.
    int ranking = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int fieldIndex = ScanVocabulary::FindCriteriaField(rows[i].field);
        if (fieldIndex == 0)
            break;
        const CriteriaFieldInfo& field = fields[size_t(fieldIndex)];
        const int conditionCode = conditions[size_t(ScanVocabulary::FindCondition(rows[i].condition))].code;
        const bool ranks = IsRanking(rows[i].condition);
        query.columns.push_back(field.column);
        if (rows[i].condition == QLatin1String(kSmallest))
            query.direction = 1;
        // The first row supplies the field until a ranking row replaces it.
        if (i == 0 || ranks)
            query.fieldCode = field.fieldCode;
        if (ranks && ranking < 0)
            ranking = int(i);
        // Ordered on copies, so the caller's rows keep the order the user typed.
        QString v1 = rows[i].value1, v2 = rows[i].value2;
        OrderValues(v1, v2);
        query.value1[i] = v1;
        query.value2[i] = v2;
        // Each criterion becomes four comma-separated parts: field code 7, condition code 2 and
        // the values 5 and 20 give "7,2,5.000000,20.000000".
        texts << QString::asprintf("%d,%d,%lf,%lf", field.fieldCode, conditionCode, Atof(QStringView(v1)),
                                   Atof(QStringView(v2)));
        ++query.taken;
    }
    // Counts the set rows without stopping at a gap. With rows set, unset, set, this gives 2 while
    // only 1 was taken, so the text stays at kNoCriteria.
    int set = 0;
    for (const CriterionInput& row : rows)
        set += ScanVocabulary::FindCriteriaField(row.field) != 0;
    if (query.taken == 0 || set > query.taken)
        return query;
    // Row 0 is already in front and -1 means no ranking, so only 1 or 2 needs a move. With ranking
    // 2 the order 0, 1, 2 becomes 2, 0, 1; columns and values keep the page order.
    if (ranking > 0)
        texts.move(ranking, 0);
    query.text = texts.join(QLatin1Char(','));
    return query;
}

} // namespace halv::scan
