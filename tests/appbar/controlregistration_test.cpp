// Registration of the control libraries of a folder, with the "Register" flag.
#include "appbar/controlregistration.h"
#include "platform/controlregistry.h"
#include "platform/registrystore.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace halv;

namespace {

// Looking this ID up tells whether the test library was registered: an empty class ID means it was
// not.
const QString kTestProgId = QStringLiteral("Halv.TestControl.1");

// Builds a folder with one library that registers, one that does not, a .so file that is no
// library, and a file of another type. The two written files are closed by their destructors on
// return, before the folder is scanned.
QString controlsCopy()
{
    const QString dir = halvtest::tempRoot() + QStringLiteral("/controls");
    QDir().mkpath(dir);
    QFile::copy(QStringLiteral(HALV_TEST_CONTROLS_DIR "/halv_testcontrol.so"), dir + QStringLiteral("/halv_testcontrol.so"));
    QFile::copy(QStringLiteral(HALV_TEST_CONTROLS_DIR "/halv_noregister.so"), dir + QStringLiteral("/halv_noregister.so"));
    QFile broken(dir + QStringLiteral("/broken.so"));
    broken.open(QIODevice::WriteOnly);
    broken.write("not a library");
    QFile other(dir + QStringLiteral("/readme.txt"));
    other.open(QIODevice::WriteOnly);
    return dir;
}

} // namespace

TEST(ControlRegistration, RegistersEveryLibraryOfTheFolderAndPassesOverTheOthers)
{
    const QString dir = controlsCopy();
    CControlRegistration registration;
    registration.RegisterControls(nullptr, dir);
    // The whole list is compared, so order counts: files come by name, each with its own result
    // line, and a failure does not stop the ones after it. The text file gets no line at all.
    EXPECT_EQ(registration.progressLines(),
              (QStringList{"Registering broken.so...", "Registration failed: broken.so",
                           "Registering halv_noregister.so...", "Registration failed: halv_noregister.so",
                           "Registering halv_testcontrol.so...", "Registration complete: halv_testcontrol.so"}));
    const QString clsid = ControlRegistry::clsidOf(kTestProgId);
    ASSERT_FALSE(clsid.isEmpty());
    // Canonical paths are compared because the same file can be reached through links or a
    // differently written path.
    EXPECT_EQ(QFileInfo(ControlRegistry::libraryOf(clsid)).canonicalFilePath(),
              QFileInfo(dir + QStringLiteral("/halv_testcontrol.so")).canonicalFilePath());
}

TEST(ControlRegistration, AnEmptyFolderRegistersNothing)
{
    const QString dir = halvtest::tempRoot() + QStringLiteral("/empty");
    QDir().mkpath(dir);
    CControlRegistration registration;
    registration.RegisterControls(nullptr, dir);
    EXPECT_TRUE(registration.progressLines().isEmpty());
}

TEST(ControlRegistration, TheProgramsControlFolder)
{
    EXPECT_EQ(QFileInfo(CControlRegistration::ControlsFolder()).canonicalFilePath(),
              QFileInfo(QStringLiteral(HALV_CONTROLS_DIR)).canonicalFilePath());
    // The product's controls only: test controls live apart, so a suite run
    // from the build tree never registers them.
    const QStringList files = CControlRegistration::ControlFiles(CControlRegistration::ControlsFolder());
    EXPECT_TRUE(files.contains(QStringLiteral("halv_newscontrols.so"))) << files.join(' ').toStdString();
    EXPECT_FALSE(files.contains(QStringLiteral("halv_testcontrol.so")));
    EXPECT_EQ(CControlRegistration::WaitText(),
              QStringLiteral("Please wait while we configure Halv.Nyro for optimal performance..."));
}

TEST(ControlRegistration, FirstStartRegistersAndClearsTheFlag)
{
    // No "Register" value: the first start.
    CControlRegistration registration;
    // A missing flag counts as a request to register. The call returns true after working through
    // the program's own control folder, as the lines checked below show.
    EXPECT_TRUE(registration.ReadStartupValues(nullptr));
    EXPECT_EQ(registration.sponsor(), CControlRegistration::kDefaultSponsor);
    EXPECT_TRUE(registration.progressLines().contains(QStringLiteral("Registration complete: halv_newscontrols.so")));
    EXPECT_FALSE(ControlRegistry::clsidOf(QStringLiteral("NyroFeed.NewsTicker.1")).isEmpty());
    EXPECT_TRUE(ControlRegistry::clsidOf(kTestProgId).isEmpty());
    // The fallback 7 tells a stored 0 from a missing value: had the flag been deleted instead of
    // cleared, this would read 7.
    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser, CControlRegistration::LoginKey(),
                                       QStringLiteral("Register"), 7),
              0u);

    // The next start: nothing.
    CControlRegistration next;
    // A new object, so the 0 it obeys can only come from the registry, not from a member left over
    // from the first run.
    EXPECT_FALSE(next.ReadStartupValues(nullptr));
    EXPECT_TRUE(next.progressLines().isEmpty());
}

TEST(ControlRegistration, TheFlagAsTheAdvancedPageSetsIt)
{
    // Both values are written before the object reads them, since one call to ReadStartupValues()
    // takes in the flag and the sponsor together.
    RegistryStore::writeDword(RegRoot::CurrentUser, CControlRegistration::LoginKey(), QStringLiteral("Register"), 1);
    RegistryStore::writeDword(RegRoot::CurrentUser, CControlRegistration::LoginKey(), QStringLiteral("DefaultSponsor"), 3);
    CControlRegistration registration;
    EXPECT_TRUE(registration.ReadStartupValues(nullptr));
    // Differs from the first-start test, where no sponsor was stored and the default applied.
    EXPECT_EQ(registration.sponsor(), 3u);
    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser, CControlRegistration::LoginKey(),
                                       QStringLiteral("Register"), 7),
              0u);

    // Only 1 asks for it.
    RegistryStore::writeDword(RegRoot::CurrentUser, CControlRegistration::LoginKey(), QStringLiteral("Register"), 2);
    // Taken with the first-start test: a missing flag or 1 registers, while 0 and 2 do not.
    CControlRegistration other;
    EXPECT_FALSE(other.ReadStartupValues(nullptr));
}
