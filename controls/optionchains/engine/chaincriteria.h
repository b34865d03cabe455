#pragma once

// The criteria a chain request asks with (security type, calls and puts,
// months, years, filters), as the window holds them: loaded from the stored
// values, set to defaults, or taken from a confirmed criteria dialog.

#include <QString>

namespace halv::optionchains {

class CCriteriaValues;

class CChainCriteria {
public:
    QString securityType;
    bool showCalls = true;
    bool showPuts = true;
    QString callsPutsCode;
    QString yearDigits;
    int startYear = 0;
    int endYear = 0;
    bool allMonths = false;
    bool nearMonths = false;
    int nearMonthCount = 0;
    bool binaryOptions = false;
    QString monthCodes;
    int filterType = 0;
    double filterValue1 = 0.0;
    double filterValue2 = 0.0;

    // True when every value it needs was stored (not empty); the first
    // missing one ends the load, keeping what was read before it.
    bool Load();
    // The criteria when none are stored.
    void SetDefaults(int currentYear);
    // Takes a confirmed dialog's values.
    void Apply(const CCriteriaValues& dialog);
    // With all months set, the month letters of every month for the type.
    void ApplyAllMonths();
    bool IsOptionList() const;

    // The last digit of each year from start to end (start alone when end
    // is not later), at most ten years.
    static QString BuildYearDigits(int startYear, int endYear);
    // "p" for puts, then "c" for calls.
    static QString BuildCallsPutsCode(bool calls, bool puts);
    // The letters of every month: puts then calls for options, else the
    // futures letters.
    static QString AllMonthCodes(const QString& securityType, bool calls, bool puts);
};

} // namespace halv::optionchains
