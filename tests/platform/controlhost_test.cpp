// Hosting of controls by ProgID: the test control library's registration
// keys, creation by ProgID, property puts and messages, and every way a
// creation can fail.
#include "platform/controlhost.h"
#include "platform/controlregistry.h"
#include "platform/registrystore.h"

#include <QFile>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include "support/testenv.h"

using namespace halv;

namespace {

// These strings must match, to the letter, what the test library writes when it registers itself;
// the tests compare registry text with them, braces and upper-case digits included.
const QString kProgId = QStringLiteral("Halv.TestControl.1");
const QString kClsid = QStringLiteral("{6A1C2F40-3B7D-4E55-9A61-0D4C1B2E7F11}");
// A second class of the same library. It registers like the first but gives no control when asked
// for one, which FailureRoads expects to see as CreateFailed.
const QString kRefusingProgId = QStringLiteral("Halv.TestControl.Refusing.1");

// The directory macro must expand to a string literal, because it is joined with the file name at
// compile time.
QString testControlLibrary()
{
    return QStringLiteral(HALV_TEST_CONTROLS_DIR "/halv_testcontrol.so");
}

// A failed ASSERT ends only this helper: the calling test is marked as failed but runs on.
void registerTestControl()
{
    QString error;
    const auto hr = ControlHost::registerServer(testControlLibrary(), &error);
    // An empty result means the library's registration entry could not be called; a value is what
    // that entry returned. This check therefore has to come before the dereference.
    ASSERT_TRUE(hr.has_value()) << error.toStdString();
    ASSERT_EQ(*hr, S_OK);
}

// Reads the control's log as a QObject property by name, so no type of the control library is
// needed here. An object without that property gives an empty list.
QStringList received(const HostedControl* control)
{
    return control->property("received").toStringList();
}

// With no name given this reads the key's default value, where ProgID, class and server keys keep
// their text.
QString classesRootText(const QString& key, const QString& name = {})
{
    return RegistryStore::readString(RegRoot::ClassesRoot, key, name);
}

} // namespace

// Checks the keys as raw text and again through ControlRegistry, so a change of key layout and a
// change of lookup each show up.
TEST(ControlRegistration, RegisterWritesClassKeysAndCategories)
{
    registerTestControl();
    const QString clsidKey = QStringLiteral("CLSID\\") + kClsid;
    EXPECT_EQ(classesRootText(kProgId + QStringLiteral("\\CLSID")), kClsid);
    EXPECT_EQ(classesRootText(kProgId), QStringLiteral("Halv Test Control"));
    EXPECT_EQ(classesRootText(clsidKey + QStringLiteral("\\InprocServer32")), testControlLibrary());
    EXPECT_EQ(classesRootText(clsidKey + QStringLiteral("\\ProgID")), kProgId);
    EXPECT_EQ(ControlRegistry::clsidOf(kProgId), kClsid);
    // The class id is looked up in lower case on purpose: the case of its digits must not matter.
    EXPECT_EQ(ControlRegistry::progIdOf(kClsid.toLower()), kProgId);

    // A category's description sits in a value named 409 under its key, not in the key's default
    // value.
    EXPECT_EQ(classesRootText(QStringLiteral("Component Categories\\") + kCatIdSafeForScripting,
                              QStringLiteral("409")),
              QStringLiteral("Controls that are safely scriptable"));
    EXPECT_EQ(ControlRegistry::categoryDescription(QString::fromLatin1(kCatIdSafeForInitializing)),
              QStringLiteral("Controls safely initializable from persistent data"));
    // QStringList compares in order, so the categories must also come back in this sequence.
    EXPECT_EQ(ControlRegistry::implementedCategories(kClsid),
              (QStringList{kCatIdSafeForScripting, kCatIdSafeForInitializing}));

    // Registering again changes nothing.
    registerTestControl();
    // The plain and the refusing class make two keys, and still two after the second registration.
    // The count needs a registry without other classes when the test starts.
    EXPECT_EQ(RegistryStore::subKeys(RegRoot::ClassesRoot, QStringLiteral("CLSID")).size(), 2);
}

// Category keys can be shared with classes of other libraries, so unregistering takes away the
// classes and leaves the categories standing.
TEST(ControlRegistration, UnregisterRemovesClassKeysButKeepsCategories)
{
    registerTestControl();
    const auto hr = ControlHost::unregisterServer(testControlLibrary());
    ASSERT_TRUE(hr.has_value());
    EXPECT_EQ(*hr, S_OK);
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::ClassesRoot, kProgId));
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::ClassesRoot, kRefusingProgId));
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::ClassesRoot, QStringLiteral("CLSID\\") + kClsid));
    EXPECT_TRUE(RegistryStore::keyExists(RegRoot::ClassesRoot,
                                         QStringLiteral("Component Categories\\") + kCatIdSafeForScripting));
    // Unregistering what is not there is no failure.
    EXPECT_EQ(ControlHost::unregisterServer(testControlLibrary()), std::optional<HResult>(S_OK));

    // With its key gone the ProgID no longer leads to a class id, so creation fails at that
    // lookup.
    QWidget host;
    EXPECT_EQ(ControlHost::createControl(kProgId, &host).error, ControlLoadError::UnknownProgId);
}

TEST(ControlRegistration, ServerEntriesOfFilesThatAreNoControls)
{
    QString error;
    EXPECT_FALSE(ControlHost::registerServer(halvtest::tempRoot() + "/missing.so", &error));
    EXPECT_FALSE(error.isEmpty());
    // A real shared library that lacks the registration entry, so the failure differs from that of
    // the missing file above.
    const QString platformLibrary = QStringLiteral(HALV_BIN_DIR "/../lib/libhalvplatform.so");
    ASSERT_TRUE(QFile::exists(platformLibrary));
    // Cleared so that the text checked below can only come from the second call.
    error.clear();
    EXPECT_FALSE(ControlHost::registerServer(platformLibrary, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("DllRegisterServer"))) << error.toStdString();
}

TEST(ControlRegistration, RegisterClassRefusesBadInput)
{
    const QString lib = testControlLibrary();
    // Each call spoils one argument and keeps the others well formed: the class id, an empty
    // ProgID, a ProgID with a backslash, and an empty library path.
    EXPECT_EQ(ControlRegistry::registerClass({QStringLiteral("A.B.1"), QStringLiteral("not a guid"), {}}, lib),
              E_INVALIDARG);
    EXPECT_EQ(ControlRegistry::registerClass({QString(), kClsid, {}}, lib), E_INVALIDARG);
    // A ProgID is used as a key name, and a backslash would turn it into a path; this one would
    // land among the class ids.
    EXPECT_EQ(ControlRegistry::registerClass({QStringLiteral("CLSID\\x"), kClsid, {}}, lib), E_INVALIDARG);
    EXPECT_EQ(ControlRegistry::registerClass({QStringLiteral("A.B.1"), kClsid, {}}, QString()), E_INVALIDARG);
    // Not even the parent key exists, so the refused calls wrote nothing there.
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::ClassesRoot, QStringLiteral("CLSID")));
}

// An overlong description is shortened, not refused: 200 characters go in with S_OK and 127 come
// back.
TEST(ControlRegistration, CategoryDescriptionIsCutAt127Characters)
{
    const QString catid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    ASSERT_EQ(ControlRegistry::registerCategory(catid, QString(200, QLatin1Char('d'))), S_OK);
    EXPECT_EQ(ControlRegistry::categoryDescription(catid), QString(127, QLatin1Char('d')));
    EXPECT_EQ(ControlRegistry::registerCategory(QStringLiteral("{bad}"), QStringLiteral("x")), E_INVALIDARG);
    EXPECT_EQ(ControlRegistry::registerClassInCategory(kClsid, QStringLiteral("nope")), E_INVALIDARG);
}

// A well-formed id comes back trimmed and in upper case, anything else as an empty string. Ids
// become parts of key paths, so text such as the one with dots and backslashes must not get
// through.
TEST(ControlRegistration, NormalizeGuid)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"{6a1c2f40-3b7d-4e55-9a61-0d4c1b2e7f11}", "{6A1C2F40-3B7D-4E55-9A61-0D4C1B2E7F11}"},
        {" {6A1C2F40-3B7D-4E55-9A61-0D4C1B2E7F11} ", "{6A1C2F40-3B7D-4E55-9A61-0D4C1B2E7F11}"},
        {"6A1C2F40-3B7D-4E55-9A61-0D4C1B2E7F11", ""}, // braces are part of the form
        {"{6A1C2F40-3B7D-4E55-9A61}", ""},
        {"{..\\..\\x}", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ControlRegistry::normalizeGuid(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
    }
}

TEST(ControlHosting, CreatesTheControlByProgIdInsideItsHost)
{
    registerTestControl();
    QWidget host;
    host.setWindowTitle(QStringLiteral("Host"));
    const ControlCreation made = ControlHost::createControl(kProgId, &host);
    ASSERT_TRUE(made) << made.detail.toStdString();
    HostedControl* control = made.control;
    EXPECT_EQ(made.error, ControlLoadError::None);
    EXPECT_EQ(made.clsid, kClsid);
    EXPECT_EQ(control->parentWidget(), &host);
    EXPECT_EQ(control->hostWindow(), &host);
    EXPECT_TRUE(isWindow(control->hwnd()));

    // The symbol goes in as lower case and is logged below as MSFT: the control changes the case
    // itself.
    EXPECT_EQ(control->putProperty(kDispStockSymbol, QStringLiteral("msft")), S_OK);
    EXPECT_EQ(control->putProperty(kDispResizeParentWindow, true), S_OK);
    EXPECT_EQ(host.size(), QSize(420, 260)); // the control sized its host
    EXPECT_EQ(control->putProperty(3, QStringLiteral("Retitled")), S_OK);
    EXPECT_EQ(host.windowTitle(), QStringLiteral("Retitled"));
    // An id the control does not know is refused and leaves no line in the log compared below.
    EXPECT_EQ(control->putProperty(42, 1), DISP_E_MEMBERNOTFOUND);

    EXPECT_EQ(sendMessage(control->hwnd(), WM_POPUP_RETURN_KEY), 0);
    EXPECT_EQ(sendMessage(control->hwnd(), WM_POPUP_SETTINGCHANGE, 1, 2), 0);
    // The whole log is compared in order: three accepted puts, the return key with the current
    // symbol, then the other message in hex with its two parameters.
    EXPECT_EQ(received(control), (QStringList{"put 1 MSFT", "put 2 true", "put 3 Retitled",
                                              "return MSFT", "msg 0x80f9 1 2"}));

    // The host owns the control; its handle goes with it.
    const Hwnd handle = control->hwnd();
    QPointer<HostedControl> watch(control);
    // Deleting a child widget takes it off its parent's list, so the host does not delete it a
    // second time when the test ends.
    delete control;
    EXPECT_FALSE(isWindow(handle));
}

TEST(ControlHosting, FailureRoads)
{
    registerTestControl();
    // The inner block closes the file, which flushes the text to disk before anything tries to
    // load it.
    const QString notALibrary = halvtest::tempRoot() + QStringLiteral("/notalibrary.so");
    {
        QFile f(notALibrary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain text");
    }
    // Writes the keys directly, because registerClass would refuse some of these entries. A null
    // path leaves out the server key, so the ProgID points to a class that is not registered.
    auto registerPath = [](const QString& progId, const QString& clsid, const QString& path) {
        RegistryStore::writeString(RegRoot::ClassesRoot, progId + QStringLiteral("\\CLSID"), {}, clsid);
        if (!path.isNull())
            RegistryStore::writeString(RegRoot::ClassesRoot,
                                       QStringLiteral("CLSID\\") + clsid + QStringLiteral("\\InprocServer32"),
                                       {}, path);
    };
    registerPath("Fail.NoClass.1", "{00000000-0000-0000-0000-000000000001}", QString());
    registerPath("Fail.Missing.1", "{00000000-0000-0000-0000-000000000002}",
                 halvtest::tempRoot() + QStringLiteral("/gone.so"));
    registerPath("Fail.Text.1", "{00000000-0000-0000-0000-000000000003}", notALibrary);
    registerPath("Fail.NoEntry.1", "{00000000-0000-0000-0000-000000000004}",
                 QStringLiteral(HALV_BIN_DIR "/../lib/libhalvplatform.so"));
    // The library path is good here, so only the malformed class id can make the creation fail.
    registerPath("Fail.BadClsid.1", "CLSID\\..", QStringLiteral(HALV_TEST_CONTROLS_DIR "/halv_testcontrol.so"));

    // The cases follow creation step by step: finding the class id, finding the class, loading the
    // library, finding its create entry, and the entry's own refusal.
    const struct {
        const char* progId;
        ControlLoadError error;
    } cases[] = {
        {"No.Such.Control.1", ControlLoadError::UnknownProgId},
        {"", ControlLoadError::UnknownProgId},
        {"Fail.BadClsid.1", ControlLoadError::UnknownProgId},
        {"Fail.NoClass.1", ControlLoadError::ClassNotRegistered},
        {"Fail.Missing.1", ControlLoadError::LibraryNotLoaded},
        {"Fail.Text.1", ControlLoadError::LibraryNotLoaded},
        {"Fail.NoEntry.1", ControlLoadError::NoCreateEntry},
        {"Halv.TestControl.Refusing.1", ControlLoadError::CreateFailed},
    };
    QWidget host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progId);
        const ControlCreation made = ControlHost::createControl(QString::fromLatin1(c.progId), &host);
        EXPECT_FALSE(made);
        EXPECT_EQ(made.control, nullptr);
        // Names are compared instead of enum values so that a mismatch prints as readable text.
        EXPECT_EQ(ControlHost::errorName(made.error), ControlHost::errorName(c.error));
        EXPECT_FALSE(made.detail.isEmpty());
    }
    // No failed creation may leave a half-made control among the host's children.
    EXPECT_TRUE(host.findChildren<HostedControl*>().isEmpty());
}

TEST(ControlHosting, ModulePathOfAnAddress)
{
    // An address in the platform library names that library.
    const QString path = ControlRegistry::modulePathOf(reinterpret_cast<const void*>(&ControlRegistry::normalizeGuid));
    // Only the file name and the leading slash are checked, as the directory depends on the build.
    EXPECT_TRUE(path.endsWith(QStringLiteral("libhalvplatform.so"))) << path.toStdString();
    EXPECT_TRUE(path.startsWith(QLatin1Char('/')));
    EXPECT_TRUE(ControlRegistry::modulePathOf(nullptr).isEmpty());
}
