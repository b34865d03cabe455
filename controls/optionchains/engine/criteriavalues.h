#pragma once

// The request criteria as the criteria dialog edits and stores them: the
// sixteen values under the option chains key, read back in the dialog's
// order and written in the store's order.

#include <QString>

namespace halv::optionchains {

class CCriteriaValues {
public:
    int startYear = 0;
    int endYear = 0;
    int nearMonthCount = 0;
    bool puts = false;
    bool calls = false;
    bool allMonths = false;
    bool binaryOptions = false;
    bool nearMonths = false;
    int inTheMoney = 0;
    int outOfTheMoney = 0;
    double strikeTo = 0.0;
    double strikeFrom = 0.0;
    QString securityType;
    bool useMonthString = false;
    QString monthCodes;
    int filterType = 0;
    QString yearDigits;

    // Reads the stored values, both years raised to currentYear when earlier.
    // Stops at the first missing or empty value (what was read stays) and
    // answers false then.
    bool Load(int currentYear);
    // Writes the sixteen values, in the store's order.
    void Save() const;
};

} // namespace halv::optionchains
