#include "controls/optionchains/engine/criteriavalues.h"

#include "controls/optionchains/engine/optionchainsconstants.h"

#include "common/appsetting.h"
#include "platform/leadingnumber.h"

#include <algorithm>

namespace halv::optionchains {

namespace {

bool read(const char* name, QString& text)
{
    return ReadAppSetting(kSettingsKey, QString::fromLatin1(name), text, {.nonEmpty = true});
}

void write(const char* name, const QString& text)
{
    WriteAppSetting(kSettingsKey, QString::fromLatin1(name), text);
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

bool CCriteriaValues::Load(int currentYear)
{
    QString t;
    const auto number = [&](const char* name, int& into) {
        if (!read(name, t))
            return false;
        into = Atoi(t);
        return true;
    };
    const auto check = [&](const char* name, bool& into) {
        if (!read(name, t))
            return false;
        into = Atoi(t) != 0;
        return true;
    };
    const auto real = [&](const char* name, double& into) {
        if (!read(name, t))
            return false;
        into = Atof(t);
        return true;
    };
    if (!check(kCallsGridChecked, calls) || !check(kPutsGridChecked, puts) || !check(kNearMonths, nearMonths)
        || !number(kNumNearMonths, nearMonthCount) || !check(kBinaryOptions, binaryOptions)
        || !check(kAllMonths, allMonths))
        return false;
    if (!number(kStartExpirationYear, startYear))
        return false;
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
    if (useMonthString) {
        if (!read(kMonthString, t))
            return false;
        monthCodes = t;
    }
    return true;
}

void CCriteriaValues::Save() const
{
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
    write(kStartRange, QString::asprintf("%f", strikeFrom));
    write(kEndRange, QString::asprintf("%f", strikeTo));
    write(kInTheMoney, QString::number(inTheMoney));
    write(kOutOfTheMoney, QString::number(outOfTheMoney));
}

} // namespace halv::optionchains
