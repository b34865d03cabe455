/*
 * Moves the ticker's settings between the members and the current user's registry. LoadSettings
 * and SaveSettings walk the same two tables of value names and members, so both agree on what is
 * stored. ApplyAppState derives the layout members from appState; LoadSettings does not call it
 * and takes those members as they were stored. The static functions hold no state and work on a
 * key built by ListKey or on the ticker's own key.
 */
#include "controls/ticker/engine/tickersettings.h"

#include "common/hostplacement.h"
#include "controls/ticker/engine/tickerconstants.h"
#include "controls/ticker/engine/tickerlayout.h"
#include "controls/ticker/engine/tickerlog.h"
#include "platform/leadingnumber.h"
#include "platform/registrystore.h"

namespace halv::ticker {

namespace {

struct IntValue {
    const char* name;
    int CTickerSettings::*member;
};

struct ColorValue {
    const char* name;
    quint32 CTickerSettings::*member;
};

// One row ties a stored name to its member for both loading and saving. Renaming a value here
// leaves what is stored under the old name unread.
const IntValue kIntValues[] = {
    {"NumberLinesDisplayed", &CTickerSettings::numberLines},
    {"AppState", &CTickerSettings::appState},
    {"DirectionState", &CTickerSettings::direction},
    {"TickerColWidth", &CTickerSettings::colWidth},
    {"TickerRowOffset", &CTickerSettings::rowOffset},
    {"FractionOffset", &CTickerSettings::fractionOffset},
    {"LargeFontsInUse", &CTickerSettings::largeFonts},
    {"DisplayDecimal", &CTickerSettings::displayDecimal},
    {"TickerShift", &CTickerSettings::tickerShift},
    {"TimerInterval", &CTickerSettings::timerInterval},
};

const ColorValue kColorValues[] = {
    {"BackColor", &CTickerSettings::backColor},
    {"SymbolColor", &CTickerSettings::symbolColor},
    {"VolumeColor", &CTickerSettings::volumeColor},
    {"UpTickColor", &CTickerSettings::upColor},
    {"DownTickColor", &CTickerSettings::downColor},
};

// A step of 0 pixels or 0 ms would divide by zero or spin the timer.
void clampAtLeastOne(int& value, const char* name)
{
    if (value >= 1)
        return;
    qCInfo(lcTicker) << "the stored" << name << value << "is below 1; 1 is used";
    value = 1;
}

} // namespace

void CTickerSettings::LoadSettings()
{
    QString text;
    for (const IntValue& v : kIntValues)
        if (ReadTickerSetting(ticker::kTickerKey, QString::fromLatin1(v.name), text))
            this->*v.member = Atoi(QStringView(text));
    for (const ColorValue& v : kColorValues)
        if (ReadTickerSetting(ticker::kTickerKey, QString::fromLatin1(v.name), text))
            this->*v.member = quint32(Atoi(QStringView(text)));
    // Checked after both tables are read, so a stored 0 or negative number is caught before
    // LoadSettings returns.
    clampAtLeastOne(tickerShift, "TickerShift");
    clampAtLeastOne(timerInterval, "TimerInterval");
}

void CTickerSettings::SaveSettings() const
{
    for (const IntValue& v : kIntValues)
        WriteTickerSetting(ticker::kTickerKey, QString::fromLatin1(v.name), QString::number(this->*v.member));
    for (const ColorValue& v : kColorValues)
        WriteTickerSetting(ticker::kTickerKey, QString::fromLatin1(v.name), QString::number(this->*v.member));
}

// Overwrites the five derived members and brings appState itself into range. With appState 6 it
// sets 3 lines, large fonts, 14 characters, a gap of 1 and a fraction offset of 5; with 9 it sets
// appState to 1 and takes that layout.
void CTickerSettings::ApplyAppState()
{
    const TickerLayout layout = TickerLayout::ForAppState(appState);
    appState = layout.appState;
    numberLines = layout.lines;
    largeFonts = layout.largeFonts ? 1 : 0;
    colWidth = layout.cellChars;
    rowOffset = layout.lineGap;
    fractionOffset = layout.fractionOffset;
}

QString CTickerSettings::ListKey(const QString& listName)
{
    return ticker::kTickerKey + QLatin1Char('\\') + listName + ticker::kListKeySuffix;
}

bool CTickerSettings::ReadTickerSetting(const QString& key, const QString& name, QString& text)
{
    // Cleared first because callers pass the same text for one value after another; a failed read
    // must not leave the previous value in it. A stored empty text counts as missing.
    text.clear();
    if (const auto read = RegistryStore::readText(RegRoot::CurrentUser, key, name, {ticker::kSettingBytes}))
        text = *read;
    return !text.isEmpty();
}

void CTickerSettings::WriteTickerSetting(const QString& key, const QString& name, const QString& text)
{
    // A refused write is logged by the registry store; the value stays as it was.
    RegistryStore::writeString(RegRoot::CurrentUser, key, name, text);
}

// Goes through the key's values instead of reading one by name, so that a key that cannot be read
// (nullopt) stays distinct from a flag that is absent (0). lastError has to be asked right after
// the call it belongs to.
std::optional<int> CTickerSettings::ReadResynchWarning()
{
    const QList<RegValue> values = RegistryStore::values(RegRoot::CurrentUser, ticker::kTickerKey);
    if (!RegistryStore::lastError().isEmpty())
        return std::nullopt; // the settings cannot be read: the store has logged why
    for (const RegValue& value : values) {
        if (value.name != ticker::kResynchWarning)
            continue; // the name exactly, case and all
        // The flag is accepted as text, the form WriteResynchWarning stores, or as a DWORD. With
        // another type the loop goes on and the result is 0.
        if (value.type == REG_SZ_T)
            return Atoi(QStringView(value.text()));
        if (const auto number = value.dword(); value.type == REG_DWORD_T && number)
            return int(*number);
    }
    return 0;
}

void CTickerSettings::WriteResynchWarning(bool dontShowAgain)
{
    // The writer makes the key when it is missing.
    WriteTickerSetting(ticker::kTickerKey, ticker::kResynchWarning, QString::number(dontShowAgain ? 1 : 0));
}

std::optional<QRect> CTickerSettings::ReadPosition(const QString& listName)
{
    const auto rect = HostPlacement::ReadStoredRect(ListKey(listName), ticker::kTickerRectPosition);
    // A stored rectangle less than one pixel wide or high is not valid and counts as no position.
    if (!rect || !rect->isValid())
        return std::nullopt;
    return rect;
}

bool CTickerSettings::ReadOnTop(const QString& listName)
{
    return RegistryStore::readDword(RegRoot::CurrentUser, ListKey(listName), ticker::kOnTop, 0) != 0;
}

void CTickerSettings::WritePosition(const QString& listName, const QRect& rect, bool onTop)
{
    // The result is kept instead of returning early, so the on-top state is still written when the
    // rectangle fails. Either failure gives the one warning.
    const bool placed = HostPlacement::WriteRect(ListKey(listName), ticker::kTickerRectPosition, rect);
    if (RegistryStore::writeDword(RegRoot::CurrentUser, ListKey(listName), ticker::kOnTop, onTop ? 1 : 0) !=
            kRegSuccess ||
        !placed)
        qCWarning(lcTicker) << "window place not saved for" << listName;
}

} // namespace halv::ticker
