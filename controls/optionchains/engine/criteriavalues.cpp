/*
 * Moves the request criteria between the members and named values in CChainStore. Load and Save
 * meet by name, so a value must be written and read under the same constant. They go through the
 * names in different orders, and Load's order decides which members are already new when it gives
 * up.
 */
#include "controls/optionchains/engine/criteriavalues.h"

#include "controls/optionchains/engine/chainstore.h"
#include "controls/optionchains/engine/optionchainsconstants.h"

#include <algorithm>

namespace halv::optionchains {

bool CCriteriaValues::Load(int currentYear)
{
    QString t;
    // The store's functions must stay static and without overloads, since auto takes their
    // addresses here.
    const auto number = &CChainStore::ReadNumber;
    const auto check = &CChainStore::ReadFlag;
    const auto real = &CChainStore::ReadReal;
    const auto read = &CChainStore::Read;
    // The chain ends at the first refusal, so members further on keep what they held before the
    // call.
    if (!check(kCallsGridChecked, calls) || !check(kPutsGridChecked, puts) || !check(kNearMonths, nearMonths)
        || !number(kNumNearMonths, nearMonthCount) || !check(kBinaryOptions, binaryOptions)
        || !check(kAllMonths, allMonths))
        return false;
    if (!number(kStartExpirationYear, startYear))
        return false;
    // A stored 2019 with a currentYear of 2024 becomes 2024, while 2026 stays.
    startYear = std::max(startYear, currentYear);
    if (!number(kEndExpirationYear, endYear))
        return false;
    endYear = std::max(endYear, currentYear);
    if (!real(kStartRange, strikeFrom) || !real(kEndRange, strikeTo) || !number(kInTheMoney, inTheMoney)
        || !number(kOutOfTheMoney, outOfTheMoney))
        return false;
    if (!read(kSecurityType, t))
        return false;
    securityType = t;
    if (!number(kFilter, filterType) || !check(kUseMonthString, useMonthString))
        return false;
    // Without the flag a missing month text does not fail the load, and monthCodes keeps its
    // former content.
    if (useMonthString) {
        if (!read(kMonthString, t))
            return false;
        monthCodes = t;
    }
    return true;
}

void CCriteriaValues::Save() const
{
    const auto write = &CChainStore::Write;
    const auto flag = &CChainStore::Flag;
    write(kSecurityType, securityType);
    write(kCallsGridChecked, flag(calls));
    write(kPutsGridChecked, flag(puts));
    write(kNearMonths, flag(nearMonths));
    write(kNumNearMonths, QString::number(nearMonthCount));
    write(kBinaryOptions, flag(binaryOptions));
    write(kAllMonths, flag(allMonths));
    write(kUseMonthString, flag(useMonthString));
    write(kMonthString, monthCodes);
    write(kStartExpirationYear, QString::number(startYear));
    write(kEndExpirationYear, QString::number(endYear));
    write(kFilter, QString::number(filterType));
    // Six decimals with a point whatever the locale: 12.5 is stored as 12.500000.
    write(kStartRange, QString::asprintf("%f", strikeFrom));
    write(kEndRange, QString::asprintf("%f", strikeTo));
    write(kInTheMoney, QString::number(inTheMoney));
    write(kOutOfTheMoney, QString::number(outOfTheMoney));
}

} // namespace halv::optionchains
