// The table a control library states, as its entry points read it.
#include "platform/controlplugin.h"
#include "platform/controlregistry.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace halv;

namespace {

// About the least a control can be: it knows no property, and its label is a child widget that Qt
// deletes with it.
class LabelControl : public HostedControl {
public:
    explicit LabelControl(QWidget* host) : HostedControl(host) { new QLabel(QStringLiteral("label"), this); }
    // Called here while the object is still a LabelControl; once the base destructor runs, virtual
    // calls no longer reach this class.
    ~LabelControl() override { destroyHandle(); }
    HResult putProperty(DispId, const QVariant&) override { return DISP_E_MEMBERNOTFOUND; }
};

// The id is no GUID, so making this category fails.
const ControlCategory kBadCategory[] = {{"not a guid", "never written"}};

// The first entry is complete. The second has a bad category and no create function, so it can be
// registered but never created.
const ControlEntry kTable[] = {
    {"Halv.PluginTable.1", "{0B8E3C10-1111-4E55-9A61-0D4C1B2E7F01}", "Made", kSafeCategories,
     &makeControl<LabelControl>},
    {"Halv.PluginTable.2", "{0B8E3C10-1111-4E55-9A61-0D4C1B2E7F02}", "Never made", kBadCategory, nullptr},
};

} // namespace

TEST(ControlPluginTable, RegistersEveryClassThenItsCategoriesAndCreatesByClsid)
{
    ASSERT_EQ(registerControls(kTable, QStringLiteral("/lib/table.so")), S_OK); // the bad category is not fatal
    for (const ControlEntry& e : kTable) {
        EXPECT_EQ(ControlRegistry::clsidOf(QString::fromLatin1(e.progId)), QString::fromLatin1(e.clsid));
        EXPECT_EQ(ControlRegistry::libraryOf(QString::fromLatin1(e.clsid)), QStringLiteral("/lib/table.so"));
    }
    EXPECT_EQ(ControlRegistry::implementedCategories(QString::fromLatin1(kTable[0].clsid)),
              (QStringList{kCatIdSafeForScripting, kCatIdSafeForInitializing}));
    // The failed category leaves the second class registered, as checked above, but marked in
    // none.
    EXPECT_TRUE(ControlRegistry::implementedCategories(QString::fromLatin1(kTable[1].clsid)).isEmpty());

    QWidget host;
    // Declared after the host, so the control is deleted first and the host never deletes it as a
    // child.
    const std::unique_ptr<HostedControl> made(
        createControl(kTable, "{0b8e3c10-1111-4e55-9a61-0d4c1b2e7f01}", &host)); // any case
    EXPECT_NE(dynamic_cast<LabelControl*>(made.get()), nullptr);
    // In turn: a listed class without a create function, a well-formed id that is not in the
    // table, an empty id, and a fragment without braces.
    for (const char* clsid : {kTable[1].clsid, "{0B8E3C10-1111-4E55-9A61-0D4C1B2E7F09}", "", "0B8E3C10"})
        EXPECT_EQ(createControl(kTable, clsid, &host), nullptr) << clsid;

    EXPECT_EQ(unregisterControls(kTable), S_OK);
    EXPECT_TRUE(ControlRegistry::clsidOf(QString::fromLatin1(kTable[0].progId)).isEmpty());
}

TEST(ControlPluginTable, EveryCategoryIsMadeBeforeTheClassIsMarkedInAny)
{
    // The second category fails: the first exists, but the class is marked in none.
    static const ControlCategory categories[] = {{"{0B8E3C10-2222-4E55-9A61-0D4C1B2E7F01}", "Made first"},
                                                 {"not a guid", "never written"}};
    const ControlEntry table[] = {
        {"Halv.PluginTable.5", "{0B8E3C10-1111-4E55-9A61-0D4C1B2E7F05}", "Ordered", categories, nullptr},
    };
    EXPECT_EQ(registerControls(table, QStringLiteral("/lib/table.so")), S_OK);
    EXPECT_EQ(ControlRegistry::categoryDescription(QString::fromLatin1(categories[0].catid)), QStringLiteral("Made first"));
    // Marking the class right after each category was made would have left it in the first one.
    // The empty list shows that marking waits until all of them exist.
    EXPECT_TRUE(ControlRegistry::implementedCategories(QString::fromLatin1(table[0].clsid)).isEmpty());
}

TEST(ControlPluginTable, AMalformedClassStopsRegistration)
{
    const ControlEntry table[] = {
        {"Halv.PluginTable.3", "{0B8E3C10-1111-4E55-9A61-0D4C1B2E7F03}", "First", {}, nullptr},
        {"Halv.PluginTable.4", "{broken}", "Second", kSafeCategories, nullptr},
    };
    // Unlike a bad category, a bad class id ends the registration with an error.
    EXPECT_EQ(registerControls(table, QStringLiteral("/lib/table.so")), E_INVALIDARG);
    // The entry ahead of the broken one stays registered; nothing is rolled back.
    EXPECT_FALSE(ControlRegistry::clsidOf(QStringLiteral("Halv.PluginTable.3")).isEmpty());
    EXPECT_TRUE(ControlRegistry::implementedCategories(QString::fromLatin1(table[0].clsid)).isEmpty());
}
