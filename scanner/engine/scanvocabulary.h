#pragma once

// The scanner's four constant tables: the 84 columns of a result row, the
// exchanges, the fields a scan orders or filters by (with the scan server's
// field codes) and the conditions of a custom criterion.

#include <QString>
#include <array>

namespace halv::scan {

struct ScanFieldInfo {
    const char* name;  // column heading and export header
    int column;        // its position in the table
    int width;         // pixels
    int format;        // 0 left-aligned text, 2 right-aligned text
    bool number;       // read as a number, shown with "%13.4lf"
    bool scaled;       // multiplied by 100 first
    bool percent;      // shown as "%13.2lf%s" with "%"
};

struct ExchangeInfo {
    const char* name;
    int mask;
};

struct CriteriaFieldInfo {
    const char* label; // shown in the settings pages and stored in the registry
    int fieldCode;     // the scan server's code
    int column;        // the ScanFieldInfo column that shows it
};

struct ConditionInfo {
    const char* label;
    int valueCount;    // value boxes the condition needs
    int code;          // sent in criteria
};

class ScanVocabulary {
public:
    static const std::array<ScanFieldInfo, 84>& Fields();
    static const std::array<ExchangeInfo, 4>& Exchanges();
    static const std::array<CriteriaFieldInfo, 33>& CriteriaFields();
    static const std::array<ConditionInfo, 9>& Conditions();

    // Entries by label, exact and case-sensitive, the first equal one; a
    // label in no entry gives entry 0, "none".
    static int FindCriteriaField(const QString& label);
    static int FindCondition(const QString& label);
    // The criteria field entry of a field code; 0 ("none") when no entry has it.
    static int FindCriteriaFieldCode(int fieldCode);
};

} // namespace halv::scan
