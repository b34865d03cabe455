#pragma once

#include <QString>
#include <array>
#include <vector>

namespace halv::scan {

// One row of the custom scan page as the user left it.
struct CriterionInput {
    QString field;     // a criteria field label
    QString condition; // a condition label
    QString value1;
    QString value2;
};

// What a custom query of up to three criteria asks the scan server.
struct CustomQuery {
    QString text;               // "0,0,0,0" when nothing usable was set
    int taken = 0;              // criteria taken, in order from the first
    int fieldCode = -1;         // the ranking criterion's field, else the first's; -1 when none taken
    int direction = 0;          // 1 only for "smallest"
    std::vector<int> columns;   // grid columns of the taken criteria, in order
    // The values of each criterion in ascending order, as they were sent.
    std::array<QString, 3> value1;
    std::array<QString, 3> value2;
};

// The criteria text of a custom query. Criteria are taken in order while
// their field is set; a ranking criterion ("largest" or "smallest") goes
// first. A set criterion after an unset one (a gap) voids the whole query.
class CustomCriteria {
public:
    static CustomQuery Build(const std::array<CriterionInput, 3>& rows);
    static bool IsRanking(const QString& condition);
    // "between" values: swapped when both are set and the first is larger.
    static void OrderValues(QString& value1, QString& value2);
    // The first criterion taken (from 0) whose condition wants a value that
    // its box leaves empty or that starts with no number; -1 when none does. Such a
    // query would ask for 0 and find nothing, without a word.
    static int FirstMissingValue(const std::array<CriterionInput, 3>& rows);
};

} // namespace halv::scan
