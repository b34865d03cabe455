/*
 * Reads and writes the scanner's settings one value at a time through the registry base class.
 * Every access builds its full path with PathOf, and each load names the default to use beside the
 * value it reads. A load and its matching save have to use the same key and value name, or a
 * setting would be stored where it is never read again.
 */
#include "scanner/engine/marketscanreg.h"

#include "scanner/engine/scanconstants.h"
#include "scanner/engine/scanregistry.h"

namespace halv::scan {

// Plain joining: no separator is put in, so the key parts have to bring their own. An empty subKey
// puts the value directly below the scanner's key.
QString CMarketScanReg::PathOf(const QString& subKey, const QString& valueName)
{
    return kMarketScanKey + subKey + valueName;
}

// Field and direction have defaults of their own, while exchange and row count share theirs with
// the custom page: changing a kDefaultPage constant changes both pages.
void CMarketScanReg::LoadScoutboardSettings(QString& fieldLabel, int& direction, int& exchange, int& rowCount) const
{
    fieldLabel = ReadRegString(PathOf(kScoutboardKey, kFieldNameValue), kDefaultScoutboardField);
    direction = GetRegInt(PathOf(kScoutboardKey, kDirectionValue), kDefaultScoutboardDirection);
    exchange = GetRegInt(PathOf(kScoutboardKey, kExchangeCodeValue), kDefaultPageExchange);
    rowCount = GetRegInt(PathOf(kScoutboardKey, kRowCountValue), kDefaultPageRowCount);
}

// Stores the field by its label, not its code, so renaming a label in the vocabulary would orphan
// settings already saved.
void CMarketScanReg::SaveScoutboardSettings(const QString& fieldLabel, int direction, int exchange, int rowCount) const
{
    SetRegString(PathOf(kScoutboardKey, kFieldNameValue), fieldLabel);
    SetRegInt(PathOf(kScoutboardKey, kDirectionValue), direction);
    SetRegInt(PathOf(kScoutboardKey, kExchangeCodeValue), exchange);
    SetRegInt(PathOf(kScoutboardKey, kRowCountValue), rowCount);
}

// Covers only what applies to the custom scan as a whole; its three criteria are loaded one by one
// with LoadCriteria.
void CMarketScanReg::LoadCustomSettings(int& exchange, int& rowCount, int& filterPreferreds) const
{
    exchange = GetRegInt(PathOf(kCustomKey, kExchangeCodeValue), kDefaultPageExchange);
    rowCount = GetRegInt(PathOf(kCustomKey, kRowCountValue), kDefaultPageRowCount);
    filterPreferreds = GetRegInt(PathOf(kCustomKey, kFilterPreferredsValue), kDefaultFilterPreferreds);
}

void CMarketScanReg::SaveCustomSettings(int exchange, int rowCount, int filterPreferreds) const
{
    SetRegInt(PathOf(kCustomKey, kExchangeCodeValue), exchange);
    SetRegInt(PathOf(kCustomKey, kRowCountValue), rowCount);
    SetRegInt(PathOf(kCustomKey, kFilterPreferredsValue), filterPreferreds);
}

// A value of the scanner itself rather than of one page, hence the empty subKey.
int CMarketScanReg::GetSettingsTabSelected() const
{
    return GetRegInt(PathOf(QString(), kSettingsTabSelectedValue), kDefaultSettingsTab);
}

void CMarketScanReg::SetSettingsTabSelected(int tab) const
{
    SetRegInt(PathOf(QString(), kSettingsTabSelectedValue), tab);
}

void CMarketScanReg::LoadCriteria(int criterion, QString& fieldLabel, QString& conditionLabel, QString& value1,
                                  QString& value2) const
{
    // The criterion's key sits below the custom page's key, which keeps the equal value names of
    // the three criteria apart. The number indexes the table directly, so it has to be 0, 1 or 2.
    const QString key = kCustomKey + kCriteriaKeys[criterion];
    fieldLabel = ReadRegString(PathOf(key, kFieldNameValue), kNoneLabel);
    conditionLabel = ReadRegString(PathOf(key, kConditionValue), kNoneLabel);
    // The values stay text, so an empty box comes back empty instead of as 0.
    value1 = ReadRegString(PathOf(key, kValue1Value), QString());
    value2 = ReadRegString(PathOf(key, kValue2Value), QString());
}

void CMarketScanReg::SaveCriteria(int criterion, const QString& fieldLabel, const QString& conditionLabel,
                                  const QString& value1, const QString& value2) const
{
    // Has to build the same key as LoadCriteria.
    const QString key = kCustomKey + kCriteriaKeys[criterion];
    SetRegString(PathOf(key, kFieldNameValue), fieldLabel);
    SetRegString(PathOf(key, kConditionValue), conditionLabel);
    SetRegString(PathOf(key, kValue1Value), value1);
    SetRegString(PathOf(key, kValue2Value), value2);
}

// Each bar falls back to shown on its own, so a first start shows all three.
void CMarketScanReg::LoadBars(int& toolBar, int& statusBar, int& settings) const
{
    toolBar = GetRegInt(PathOf(QString(), kToolBarValue), kBarShown);
    statusBar = GetRegInt(PathOf(QString(), kStatusBarValue), kBarShown);
    settings = GetRegInt(PathOf(QString(), kSettingsValue), kBarShown);
}

void CMarketScanReg::SaveBars(int toolBar, int statusBar, int settings) const
{
    SetRegInt(PathOf(QString(), kToolBarValue), toolBar);
    SetRegInt(PathOf(QString(), kStatusBarValue), statusBar);
    SetRegInt(PathOf(QString(), kSettingsValue), settings);
}

void CMarketScanReg::LoadWindowRect(int& left, int& top, int& right, int& bottom) const
{
    // The 0 defaults produce the all-zero rectangle that stands for no saved position.
    left = GetRegInt(PathOf(kWindowPositionRectKey, kLeftValue), 0);
    top = GetRegInt(PathOf(kWindowPositionRectKey, kTopValue), 0);
    right = GetRegInt(PathOf(kWindowPositionRectKey, kRightValue), 0);
    bottom = GetRegInt(PathOf(kWindowPositionRectKey, kBottomValue), 0);
}

// Stores edges, not a width and height. A rectangle of four zeros would read back as no position
// saved.
void CMarketScanReg::SaveWindowRect(int left, int top, int right, int bottom) const
{
    SetRegInt(PathOf(kWindowPositionRectKey, kLeftValue), left);
    SetRegInt(PathOf(kWindowPositionRectKey, kTopValue), top);
    SetRegInt(PathOf(kWindowPositionRectKey, kRightValue), right);
    SetRegInt(PathOf(kWindowPositionRectKey, kBottomValue), bottom);
}

} // namespace halv::scan
