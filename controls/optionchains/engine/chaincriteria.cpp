/*
 * Holds the rules that turn stored settings or dialog values into the criteria for a chain
 * request. Load and Apply fill the same members from the two sources, while SetDefaults supplies a
 * basic equity option selection. All three derive the calls/puts code and the year digits or take
 * them over ready-made. ApplyAllMonths must run after the security type, the calls and puts flags
 * and the month codes are set, since it reads the first three and replaces the last.
 */
#include "controls/optionchains/engine/chaincriteria.h"

#include "controls/optionchains/engine/chainstore.h"
#include "controls/optionchains/engine/criteriavalues.h"
#include "controls/optionchains/engine/optionchainsconstants.h"

#include <cstdlib>

namespace halv::optionchains {

// Gives the last digit of each year in the range: 2024 to 2026 yields "456". The start year's
// digit is added unconditionally, so an end year before the start still yields one digit.
QString CChainCriteria::BuildYearDigits(int startYear, int endYear)
{
    const auto digit = [](int year) { return QChar(u'0' + std::abs(year % 10)); };
    QString digits(digit(startYear));
    // Stored years are untrusted: past ten years the digits only repeat.
    for (int year = startYear + 1; year <= endYear && year - startYear <= kYearSpan; ++year)
        digits += digit(year);
    return digits;
}

// Puts come first: both flags give "pc", and neither gives an empty code.
QString CChainCriteria::BuildCallsPutsCode(bool calls, bool puts)
{
    QString code;
    if (puts)
        code += u'p';
    if (calls)
        code += u'c';
    return code;
}

// Only equity options have separate month letters for puts and calls. Other security types get the
// futures letters whatever the two flags say, whereas an equity request with both flags off gets
// no codes.
QString CChainCriteria::AllMonthCodes(const QString& securityType, bool calls, bool puts)
{
    if (securityType != QLatin1String(kEquityOptions))
        return QString::fromLatin1(kFutureMonthLetters);
    QString codes;
    if (puts)
        codes += QLatin1String(kPutMonthLetters);
    if (calls)
        codes += QLatin1String(kCallMonthLetters);
    return codes;
}

bool CChainCriteria::IsOptionList() const
{
    return securityType == QLatin1String(kEquityOptions) || securityType == QLatin1String(kFuturesOptions);
}

void CChainCriteria::ApplyAllMonths()
{
    if (allMonths)
        monthCodes = AllMonthCodes(securityType, showCalls, showPuts);
}

// Stops at the first setting that cannot be read and returns false. Members are filled along the
// way, so after a failure they can hold a mix of new and earlier values and should not be used as
// a complete set.
bool CChainCriteria::Load()
{
    QString t;
    const auto number = &CChainStore::ReadNumber;
    const auto check = &CChainStore::ReadFlag;
    const auto real = &CChainStore::ReadReal;
    const auto read = &CChainStore::Read;
    if (!check(kCallsGridChecked, showCalls) || !check(kPutsGridChecked, showPuts))
        return false;
    callsPutsCode = BuildCallsPutsCode(showCalls, showPuts);
    if (!check(kNearMonths, nearMonths) || !number(kNumNearMonths, nearMonthCount)
        || !check(kBinaryOptions, binaryOptions) || !check(kAllMonths, allMonths)
        || !number(kStartExpirationYear, startYear) || !number(kEndExpirationYear, endYear))
        return false;
    yearDigits = BuildYearDigits(startYear, endYear);
    if (!read(kSecurityType, t))
        return false;
    securityType = t;
    if (!number(kFilter, filterType))
        return false;
    // Only the pair of limits belonging to the chosen filter is read, so a missing strike range
    // does not fail a load that filters by money. With any other filter type both limits become
    // zero, so none remain from an earlier filter.
    if (filterType == 1) {
        if (!real(kStartRange, filterValue1) || !real(kEndRange, filterValue2))
            return false;
    } else if (filterType == 2) {
        if (!real(kInTheMoney, filterValue1) || !real(kOutOfTheMoney, filterValue2))
            return false;
    } else {
        filterValue1 = filterValue2 = 0.0;
    }
    if (!read(kUseMonthString, t))
        return false;
    if (t == QLatin1String("1")) {
        if (!read(kMonthString, t))
            return false;
        monthCodes = t;
    }
    // Runs last so that the all-months choice wins over a stored month string.
    ApplyAllMonths();
    return true;
}

void CChainCriteria::SetDefaults(int currentYear)
{
    securityType = QString::fromLatin1(kEquityOptions);
    showCalls = showPuts = true;
    callsPutsCode = BuildCallsPutsCode(true, true);
    // Passing the same year twice gives a single digit, for example "5" for 2025.
    yearDigits = BuildYearDigits(currentYear, currentYear);
    nearMonths = true;
    nearMonthCount = 1;
    monthCodes.clear();
}

void CChainCriteria::Apply(const CCriteriaValues& dialog)
{
    securityType = dialog.securityType;
    showCalls = dialog.calls;
    showPuts = dialog.puts;
    callsPutsCode = BuildCallsPutsCode(showCalls, showPuts);
    yearDigits = dialog.yearDigits;
    allMonths = dialog.allMonths;
    nearMonths = dialog.nearMonths;
    nearMonthCount = dialog.nearMonthCount;
    binaryOptions = dialog.binaryOptions;
    // Without a month string the codes are emptied, so the previous selection does not carry over;
    // the call below fills them again when all months are wanted.
    monthCodes = dialog.useMonthString ? dialog.monthCodes : QString();
    ApplyAllMonths();
    filterType = dialog.filterType;
    if (filterType == 1) {
        filterValue1 = dialog.strikeFrom;
        filterValue2 = dialog.strikeTo;
    } else if (filterType == 2) {
        filterValue1 = dialog.inTheMoney;
        filterValue2 = dialog.outOfTheMoney;
    } else {
        filterValue1 = filterValue2 = 0.0;
    }
}

} // namespace halv::optionchains
