/*
 * Loads and saves the window settings under one registry key of the current user. The constructor
 * sets the defaults, Load replaces those the registry can supply, and Save writes the members
 * back. The files to reopen are a count plus values numbered from 1; Load drops the ones whose
 * file is gone and clears leftovers past the count. Save leaves such leftovers in place when it
 * deletes the count, so the next Load is what removes them.
 */
#include "controls/portfolio/engine/ledgerasettings.h"

#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/portfoliolog.h"
#include "platform/registrystore.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdint>

namespace halv::portfolio {

namespace {

constexpr RegRoot kRoot = RegRoot::CurrentUser;

QString FileValueName(int n)
{
    return kValueFileFormat.arg(n);
}

int ReadSize(const QString& name, int fallback)
{
    // The registry holds an unsigned number. One above INT32_MAX, such as 4294967295 from a stored
    // -1, would turn negative as an int, so the fallback is returned instead; 0 passes as 0.
    const uint32_t v = RegistryStore::readDword(kRoot, kSettingsKey, name, uint32_t(fallback));
    return v > uint32_t(INT32_MAX) ? fallback : int(v);
}

} // namespace

CLedgeraSettings::CLedgeraSettings()
    : m_useWizard(kDefaultUseWizard != 0),
      m_treeWidth(kDefaultTreeWidth),
      m_topHeight(kDefaultTopHeight),
      m_topColumns(kDefaultSummaryColumns),
      m_btmColumns(kDefaultDetailColumns)
{
}

void CLedgeraSettings::Load(CFileAccess& files)
{
    // Without the key there is nothing to read, and the defaults from the constructor stand.
    if (!RegistryStore::keyExists(kRoot, kSettingsKey))
        return;
    m_useWizard = RegistryStore::readDword(kRoot, kSettingsKey, kValueUseWizard, kDefaultUseWizard) != 0;
    m_treeWidth = ReadSize(kValueTreeWidth, kDefaultTreeWidth);
    m_topHeight = ReadSize(kValueTopHeight, kDefaultTopHeight);
    if (const auto v = RegistryStore::value(kRoot, kSettingsKey, kValueWindowRect))
        if (const auto rect = v->rect())
            m_windowRect = *rect;
    if (const auto text = RegistryStore::readText(kRoot, kSettingsKey, kValueTopColumns, {kColumnsBuffer}))
        m_topColumns = *text;
    if (const auto text = RegistryStore::readText(kRoot, kSettingsKey, kValueBtmColumns, {kColumnsBuffer}))
        m_btmColumns = *text;

    // A count beyond the values the key holds names nothing more: it is
    // read no further, so a damaged count cannot keep the window from opening.
    const auto values = RegistryStore::values(kRoot, kSettingsKey);
    // With 12 values under the key, a stored count of 4000000000 becomes 12. Taking the smaller
    // number while both are unsigned also keeps the result within int.
    const int count = int(std::min<uint32_t>(RegistryStore::readDword(kRoot, kSettingsKey, kValueFileCount, 0),
                                             uint32_t(values.size())));
    for (int n = 1; n <= count; ++n) {
        const auto path = RegistryStore::readText(kRoot, kSettingsKey, FileValueName(n), {kFilePathBuffer});
        if (path && !path->isEmpty() && QFileInfo::exists(*path)) {
            files.AddFile(*path);
        } else {
            // The number of a dropped file is not filled by a later one. The gap stays in the
            // registry until a Save writes the list anew from 1.
            qCInfo(lcPortfolio) << "dropped from the files to reopen:" << FileValueName(n);
            RegistryStore::deleteValue(kRoot, kSettingsKey, FileValueName(n));
        }
    }
    // Runs until the first number that has no value. With a count of 2 and values 1 to 4, it
    // deletes 3 and 4 and stops at 5. With no count stored, it starts at 1 and so clears a list
    // that Save disowned.
    for (int n = count + 1; RegistryStore::value(kRoot, kSettingsKey, FileValueName(n)); ++n)
        RegistryStore::deleteValue(kRoot, kSettingsKey, FileValueName(n));
}

void CLedgeraSettings::Save(const CFileAccess& files, bool allClosed) const
{
    // Deleting the count is enough to forget the list, because Load reads a missing count as 0 and
    // then deletes the numbered values.
    if (allClosed && RegistryStore::keyExists(kRoot, kSettingsKey))
        RegistryStore::deleteValue(kRoot, kSettingsKey, kValueFileCount);
    RegistryStore::writeDword(kRoot, kSettingsKey, kValueUseWizard, m_useWizard ? 1 : 0);
    // A negative size is stored as 0. Cast directly, it would become a huge unsigned number that
    // ReadSize turns down.
    RegistryStore::writeDword(kRoot, kSettingsKey, kValueTreeWidth, uint32_t(std::max(0, m_treeWidth)));
    RegistryStore::writeDword(kRoot, kSettingsKey, kValueTopHeight, uint32_t(std::max(0, m_topHeight)));
    RegistryStore::writeValue(kRoot, kSettingsKey, RegValue::fromRect(kValueWindowRect, m_windowRect));
    RegistryStore::writeString(kRoot, kSettingsKey, kValueTopColumns, m_topColumns);
    RegistryStore::writeString(kRoot, kSettingsKey, kValueBtmColumns, m_btmColumns);
    if (allClosed || files.IsEmpty())
        return;
    RegistryStore::writeDword(kRoot, kSettingsKey, kValueFileCount, uint32_t(files.Count()));
    // Value names count from 1 and the list from 0, hence n - 1. Load builds the names with the
    // same FileValueName, so both must keep this numbering.
    for (int n = 1; n <= files.Count(); ++n)
        RegistryStore::writeString(kRoot, kSettingsKey, FileValueName(n), files.Files()[n - 1]);
}

} // namespace halv::portfolio
