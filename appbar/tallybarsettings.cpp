/*
 * Converts the bar's interface settings between the registry and a TallybarSettings value. Read
 * starts from the struct's defaults and replaces them value by value, while Values builds the list
 * for a caller to write and stores nothing itself. Colours and their indexes travel as text and
 * the other numbers as DWORDs, so a change of type on one side has to be made on the other.
 */
#include "appbar/tallybarsettings.h"

#include "feedwire/suiteconstants.h"
#include "platform/colortext.h"
#include "platform/registrystore.h"
#include "platform/leadingnumber.h"

#include <cstdlib>

using namespace halv;

namespace {

// Colours are stored as decimal text, read as atol reads it.
quint32 readNumberText(const QString& key, const QString& name, quint32 fallback)
{
    const auto value = RegistryStore::value(RegRoot::CurrentUser, key, name);
    // A value of another type, such as a DWORD, counts as missing.
    if (!value || (value->type != REG_SZ_T && value->type != REG_EXPAND_SZ_T))
        return fallback;
    // Unlike readColorText, there is no fallback for text that is not a number: whatever Atoul
    // makes of it is used.
    return quint32(Atoul(value->text()));
}

// A colour that does not read as one keeps the default.
quint32 readColorText(const QString& key, const QString& name, quint32 fallback)
{
    const auto value = RegistryStore::value(RegRoot::CurrentUser, key, name);
    if (!value || (value->type != REG_SZ_T && value->type != REG_EXPAND_SZ_T))
        return fallback;
    return ColorFromText(value->text()).value_or(fallback);
}

} // namespace

QString TallybarSettings::InterfaceKey()
{
    return halv::kSuiteInterfaceKey;
}

TallybarSettings TallybarSettings::Read()
{
    // The member initialisers supply the defaults, and each text read below passes the member's
    // current value as its own fallback.
    TallybarSettings s;
    const QString key = InterfaceKey();
    if (!RegistryStore::keyExists(RegRoot::CurrentUser, key))
        return s;
    // Any non-zero DWORD counts as true; Values writes back 1.
    s.showLogo = RegistryStore::readDword(RegRoot::CurrentUser, key, QStringLiteral("ShowLogo"), 1) != 0;
    s.showShading = RegistryStore::readDword(RegRoot::CurrentUser, key, QStringLiteral("ShowShading"), 1) != 0;
    s.bkColor = readColorText(key, QStringLiteral("BkColor"), s.bkColor);
    s.bkIndex = readNumberText(key, QStringLiteral("BkIndex"), s.bkIndex);
    s.capColor = readColorText(key, QStringLiteral("CapColor"), s.capColor);
    s.capIndex = readNumberText(key, QStringLiteral("CapIndex"), s.capIndex);
    s.workspace = RegistryStore::readString(RegRoot::CurrentUser, key, QStringLiteral("Workspace"));
    s.launchWorkspace = RegistryStore::readDword(RegRoot::CurrentUser, key, QStringLiteral("LaunchWorkspace"), 0) != 0;
    s.curPropPage = RegistryStore::readDword(RegRoot::CurrentUser, key, QStringLiteral("CurPropPage"), 0);
    return s;
}

// Colours are written in decimal, so the default capColor 0x800000 becomes "8388608". InstalledTo
// has no member here and is not read back by Read.
QList<RegValue> TallybarSettings::Values(const QString& installedTo) const
{
    return {
        RegValue::fromDword(QStringLiteral("ShowLogo"), showLogo ? 1 : 0),
        RegValue::fromDword(QStringLiteral("ShowShading"), showShading ? 1 : 0),
        RegValue::fromString(QStringLiteral("BkColor"), QString::number(bkColor)),
        RegValue::fromString(QStringLiteral("BkIndex"), QString::number(bkIndex)),
        RegValue::fromString(QStringLiteral("CapColor"), QString::number(capColor)),
        RegValue::fromString(QStringLiteral("CapIndex"), QString::number(capIndex)),
        RegValue::fromString(QStringLiteral("Workspace"), workspace),
        RegValue::fromDword(QStringLiteral("LaunchWorkspace"), launchWorkspace ? 1 : 0),
        RegValue::fromDword(QStringLiteral("CurPropPage"), curPropPage),
        RegValue::fromString(QStringLiteral("InstalledTo"), installedTo),
    };
}

// Red sits in the low byte: 0x800000 gives red 0, green 0, blue 128. The top eight bits are
// ignored.
QColor TallybarSettings::ToColor(quint32 colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}
