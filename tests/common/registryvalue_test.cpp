/*
 * Checks text and number values, folder settings and registry keys by writing with one interface
 * and reading back with another. The wrapper classes do the work under test, while RegistryStore
 * shows what really reached the store, and setRaw plants data that the wrappers are then asked to
 * read. The tests share that store and the documents folder, so they use separate value paths or
 * write the value they need first. The parameterized tests take their inputs and expected results
 * from small tables of cases. The last test moves the store to a path that cannot be created and
 * checks that reads, writes and key creation fail without a message box.
 */
#include "platform/dialogscript.h"
#include "common/createappregistrykey.h"
#include "common/halvregbase.h"
#include "common/quoteboardreg.h"
#include "common/registrykey.h"
#include "common/registryvalue.h"
#include "support/casename.h"
#include "support/testenv.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace halv;

namespace {

// The key that CQuoteboardReg uses for its "My Watch Lists" and "Watch List Backups" values. It
// ends in Quoteboard, whereas the default key of CreateAppRegistryKey ends in Quoteboards.
const QString kListsKey = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Quoteboard");

// Stores the bytes with exactly the given type and length, adding no ending zero. This is how the
// tests get texts without an end and numbers of the wrong size. Callers assert the returned
// status, so a failed setup is not mistaken for a failed read.
RegStatus setRaw(const QString& keyPath, const QString& name, uint32_t type, const QByteArray& data)
{
    return RegistryStore::writeValue(RegRoot::CurrentUser, keyPath, RegValue{name, type, data});
}

} // namespace

namespace {

// One path to split: full is the input, key and valueName are the two expected parts.
struct PathCase {
    const char* name;
    const char* full;
    const char* key;
    const char* valueName;
};

struct CRegistryValuePaths : ::testing::TestWithParam<PathCase> {};

} // namespace

// SetPath only splits and remembers the path; m_bLoaded staying false shows that it has not
// counted a value as read.
TEST_P(CRegistryValuePaths, SetPathSplitsAtLastBackslash)
{
    const PathCase& c = GetParam();
    CRegistryValue v;
    v.SetPath(c.full, "d", false);
    EXPECT_EQ(v.m_strKeyPath, c.key);
    EXPECT_EQ(v.m_strValueName, c.valueName);
    EXPECT_EQ(v.m_hRootKey, HKEY_CURRENT_USER);
    EXPECT_FALSE(v.m_bLoaded);
}

// The text after the last backslash names the value, and extra backslashes at either end of the
// key part are dropped. For "Software\Halv\\Value" that gives "Value" and "Software\Halv". A path
// ending in a backslash leaves an empty name, which addresses the unnamed value of the key, and a
// path without a backslash leaves an empty key.
INSTANTIATE_TEST_SUITE_P(
    CRegistryValue, CRegistryValuePaths,
    ::testing::Values(PathCase{"KeyAndValue", "Software\\Halv\\Value", "Software\\Halv", "Value"},
                      PathCase{"LeadingBackslashes", "\\\\Software\\Halv\\Value", "Software\\Halv", "Value"},
                      PathCase{"DoubledLastBackslash", "Software\\Halv\\\\Value", "Software\\Halv", "Value"},
                      PathCase{"TheKeysUnnamedValue", "Software\\Halv\\", "Software\\Halv", ""},
                      PathCase{"ValueAlone", "Value", "", "Value"},
                      PathCase{"SlashesAreNoSeparators", "Name/With/Slashes", "", "Name/With/Slashes"},
                      PathCase{"Empty", "", "", ""}),
    halvtest::CaseName());

TEST(CRegistryValue, WriteThenReadText)
{
    CRegistryValue w;
    w.SetPath("Software\\Halv\\Test\\Greeting", "", true);
    w.m_strValue = "Grüße";
    w.Write();
    EXPECT_TRUE(w.m_bLoaded);

    const auto stored = RegistryStore::value(RegRoot::CurrentUser, "Software\\Halv\\Test", "Greeting");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, uint32_t(REG_SZ_T));
    // Text is stored as UTF-8 with its ending zero: the five characters take 7 bytes, since ü and
    // ß need two each, so 8 bytes are expected.
    EXPECT_EQ(stored->data, QStringLiteral("Grüße").toUtf8() + '\0');

    // A second object has to fetch the text from the store, and the changed spelling of the path
    // shows that key and value names are found regardless of case.
    CRegistryValue r;
    r.SetPath("software\\HALV\\test\\GREETING", "default", true);
    EXPECT_EQ(r.Read(), "Grüße");
    EXPECT_TRUE(r.m_bLoaded);

    // A missing value in an existing key and a value in a missing key both give the default. Only
    // m_bLoaded tells a default from a stored text that happens to be equal.
    CRegistryValue missing;
    missing.SetPath("Software\\Halv\\Test\\Nothing", "default", true);
    EXPECT_EQ(missing.Read(), "default");
    EXPECT_FALSE(missing.m_bLoaded);
    missing.SetPath("Software\\NoKey\\Nothing", "default", true);
    EXPECT_EQ(missing.Read(), "default");
}

namespace {

// One stored value and what reading it should give. name is also the name of the value in the
// store, so it must match one written in SetUp.
struct OddValueCase {
    const char* name;
    const char* expected;
    bool loaded;
};

// Values of every odd kind under one key; each row reads one of them.
struct CRegistryValueOddValues : ::testing::TestWithParam<OddValueCase> {
    // Runs before each row, so every case finds the full set of values. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override
    {
        ASSERT_EQ(RegistryStore::writeDword(RegRoot::CurrentUser, kKey, "Number", 0x31323334), kRegSuccess);
        ASSERT_EQ(setRaw(kKey, "Binary", REG_BINARY_T, QByteArray("abc", 3)), kRegSuccess);
        // Four bytes and no ending zero: the read has to stop at the stored size.
        ASSERT_EQ(setRaw(kKey, "Unterminated", REG_SZ_T, QByteArray("5009", 4)), kRegSuccess);
        // The text ends at the first zero, so of these six bytes only "ab" is returned.
        ASSERT_EQ(setRaw(kKey, "Inner", REG_SZ_T, QByteArray("ab\0cd\0", 6)), kRegSuccess);
        // A text of no bytes is still a stored text: it reads as empty with m_bLoaded set, not as
        // the default.
        ASSERT_EQ(setRaw(kKey, "Empty", REG_SZ_T, QByteArray()), kRegSuccess);
        ASSERT_EQ(setRaw(kKey, "Expand", REG_EXPAND_SZ_T, QByteArray("x\0", 2)), kRegSuccess);
    }
    const QString kKey = "Software\\Halv\\Odd";
};

} // namespace

// The stored type decides: REG_SZ and REG_EXPAND_SZ are read as text, while a number or binary
// value leaves the default and m_bLoaded false, even if its bytes could pass for characters.
TEST_P(CRegistryValueOddValues, ReadTakesOnlyStringsAndNeverPassesTheirEnd)
{
    const OddValueCase& c = GetParam();
    CRegistryValue v;
    v.SetPath(kKey + "\\" + c.name, "default", true);
    EXPECT_EQ(v.Read(), c.expected);
    EXPECT_EQ(v.m_bLoaded, c.loaded);
}

INSTANTIATE_TEST_SUITE_P(CRegistryValue, CRegistryValueOddValues,
                         ::testing::Values(OddValueCase{"Number", "default", false},
                                           OddValueCase{"Binary", "default", false},
                                           OddValueCase{"Unterminated", "5009", true},
                                           OddValueCase{"Inner", "ab", true},
                                           OddValueCase{"Empty", "", true},
                                           OddValueCase{"Expand", "x", true}),
                         halvtest::CaseName());

// A default given as an unsigned number goes with ReadNumber and WriteNumber, which work on a
// REG_DWORD of exactly four bytes.
TEST(CRegistryValue, NumberForm)
{
    CRegistryValue v;
    v.SetPath("Software\\Halv\\MarketScan\\RowCount", 10u, true);
    EXPECT_EQ(v.ReadNumber(), 10u);
    EXPECT_FALSE(v.m_bLoaded);

    v.WriteNumber(25);
    EXPECT_TRUE(v.m_bLoaded);
    const auto stored = RegistryStore::value(RegRoot::CurrentUser, "Software\\Halv\\MarketScan", "RowCount");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, uint32_t(REG_DWORD_T));
    EXPECT_EQ(stored->data.size(), 4);

    // Read through a fresh object, so 25 can only come from the store and not from what v
    // remembers.
    CRegistryValue r;
    r.SetPath("Software\\Halv\\MarketScan\\RowCount", 10u, true);
    EXPECT_EQ(r.ReadNumber(), 25u);

    // A text or a value of the wrong size is not a number.
    ASSERT_EQ(setRaw("Software\\Halv\\MarketScan", "Text", REG_SZ_T, QByteArray("7\0", 2)), kRegSuccess);
    // The right type but eight bytes instead of four; the size is checked as well as the type.
    ASSERT_EQ(setRaw("Software\\Halv\\MarketScan", "Wide", REG_DWORD_T, QByteArray(8, '\1')), kRegSuccess);
    for (const char* name : {"Text", "Wide"}) {
        CRegistryValue bad;
        bad.SetPath(QStringLiteral("Software\\Halv\\MarketScan\\") + name, 3u, true);
        EXPECT_EQ(bad.ReadNumber(), 3u) << name;
    }
}

// Write compares the new text with the one the object holds, not with the store. A value changed
// or removed by someone else is therefore not restored by writing the same text again, unless
// m_bForceWrite is set.
TEST(CRegistryValue, WriteSkipsAnUnchangedTextUnlessForced)
{
    const QString path = "Software\\Halv\\Skip\\V";
    CRegistryValue v;
    v.SetPath(path, "", false);
    v.Write(QStringLiteral("one"));
    ASSERT_TRUE(v.m_bLoaded);
    // Removed behind the object's back, so that a skipped write can be told from a repeated one.
    ASSERT_EQ(RegistryStore::deleteValue(RegRoot::CurrentUser, "Software\\Halv\\Skip", "V"), kRegSuccess);

    v.Write(QStringLiteral("one")); // same text, not forced: nothing written
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, "Software\\Halv\\Skip", "V"));

    v.m_bForceWrite = true;
    v.Write(QStringLiteral("one"));
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Halv\\Skip", "V"), "one");
}

// Without a backslash the whole path is the value name and the key is the root itself. The root is
// HKEY_CURRENT_USER unless another one is passed.
TEST(CHalvRegBase, ValuePathWithoutBackslashIsUnderTheRoot)
{
    CHalvRegBase::WriteRegString("TopLevel", "yes");
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "", "TopLevel"), "yes");
    EXPECT_EQ(CHalvRegBase::ReadRegString("toplevel", "no"), "yes");
    EXPECT_EQ(CHalvRegBase::ReadRegString("Other", "no"), "no");

    // The closing backslash selects the unnamed value of the CLSID key.
    CHalvRegBase::WriteRegString("Brisko.Chart.1\\CLSID\\", "{id}", HKEY_CLASSES_ROOT);
    EXPECT_EQ(RegistryStore::readString(RegRoot::ClassesRoot, "Brisko.Chart.1\\CLSID", ""), "{id}");
}

// The base folder is HALV_DOCUMENTS with "/Halv" added. The check that it does not exist yet needs
// a documents folder no other test has filled, because the folder getters tested below create it.
TEST(CHalvRegBase, BaseFolderAndFolderSetting)
{
    const QString documents = qEnvironmentVariable("HALV_DOCUMENTS");
    CHalvRegBase base;
    EXPECT_EQ(base.GetBaseFolder(), documents + "/Halv");
    EXPECT_FALSE(QFileInfo::exists(base.GetBaseFolder())); // nothing made by constructing

    const QString other = halvtest::tempRoot() + "/elsewhere";
    CHalvRegBase::WriteRegString(kListsKey + "\\Watch List Backups", other);
    // The second argument is added to the base folder to form the default, here documents +
    // "/Halv/Backups". The stored setting wins as the result.
    EXPECT_EQ(base.GetFolderSetting(kListsKey + "\\Watch List Backups", "/Backups"), other);
    EXPECT_TRUE(QFileInfo(documents + "/Halv/Backups").isDir()); // the default is always made
    EXPECT_FALSE(QFileInfo::exists(other));                      // the named one is not
}

// With nothing stored, the getter makes the base folder, returns it with a closing slash and
// writes that text back to the registry. It returns a reference to the caller's own string.
TEST(CQuoteboardReg, MyListsFolderDefaultsToBaseFolderAndIsStored)
{
    CQuoteboardReg reg;
    QString folder;
    EXPECT_EQ(&reg.GetMyListsFolder(folder), &folder);
    EXPECT_EQ(folder, reg.GetBaseFolder() + "/");
    EXPECT_TRUE(QFileInfo(reg.GetBaseFolder()).isDir());
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kListsKey, "My Watch Lists"), folder);
}

namespace {

// stored is the text put in the registry, expected is both the returned folder and the text found
// in the registry afterwards.
struct FolderCase {
    const char* name;
    const char* stored;
    const char* expected;
};

struct CQuoteboardRegFolders : ::testing::TestWithParam<FolderCase> {};

} // namespace

// The cleaned folder is also written back: "  /data/lists  " is trimmed to "/data/lists", gets its
// slash, and replaces the stored text.
TEST_P(CQuoteboardRegFolders, StoredFolderIsTrimmedAndGetsOneSlash)
{
    const FolderCase& c = GetParam();
    CHalvRegBase::WriteRegString(kListsKey + "\\My Watch Lists", c.stored);
    QString folder;
    CQuoteboardReg().GetListsFolder(folder);
    EXPECT_EQ(folder, c.expected);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kListsKey, "My Watch Lists"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(CQuoteboardReg, CQuoteboardRegFolders,
                         ::testing::Values(FolderCase{"Blanks", "  /data/lists  ", "/data/lists/"},
                                           FolderCase{"EndingSlash", "/data/lists/", "/data/lists/"},
                                           FolderCase{"Tabs", "\t/x\t", "/x/"}),
                         halvtest::CaseName());

// Unlike the lists folder, the backups default has no closing slash, so callers must add one
// before appending a file name.
TEST(CQuoteboardReg, BackupsFolderDefaultIsMadeAndStored)
{
    CQuoteboardReg reg;
    QString folder;
    EXPECT_EQ(&reg.GetBackupsFolder(folder), &folder);
    EXPECT_EQ(folder, reg.GetBaseFolder() + "/Backups");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kListsKey, "Watch List Backups"), folder);
    // A stored folder is taken as it stands: not trimmed, no '/' added.
    CHalvRegBase::WriteRegString(kListsKey + "\\Watch List Backups", " /b ");
    EXPECT_EQ(reg.GetBackupsFolder(folder), " /b ");
}

TEST(CRegistryKey, ValueMembers)
{
    ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Halv\\Values", "S", "x"), kRegSuccess);
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, "Software\\Halv\\Values", KeyAllAccess));
    EXPECT_EQ(key.SetDword(42, "D"), kRegSuccess);
    EXPECT_EQ(key.SetString("text", "T"), kRegSuccess);
    // Five bytes for four characters: SetString stores the ending zero too.
    EXPECT_EQ(RegistryStore::value(RegRoot::CurrentUser, "Software\\Halv\\Values", "T")->data,
              QByteArray("text", 5));

    uint32_t number = 7;
    EXPECT_EQ(key.GetDword("D", number), kRegSuccess);
    EXPECT_EQ(number, 42u);
    // Whatever type is stored: the first bytes of a short text.
    ASSERT_EQ(setRaw("Software\\Halv\\Values", "AB", REG_SZ_T, QByteArray("AB\0", 3)), kRegSuccess);
    // Zeroed first because the stored text has only three bytes, while the comparison covers all
    // four bytes of number.
    number = 0;
    EXPECT_EQ(key.GetDword("AB", number), kRegSuccess);
    // The lowest byte comes first: 0x41 + 0x4200 = 0x4241.
    EXPECT_EQ(number, uint32_t('A') | uint32_t('B') << 8);
    number = 9;
    EXPECT_NE(key.GetDword("T", number), kRegSuccess); // 5 bytes do not fit
    // A failed GetDword leaves the caller's number as it was. GetString differs: the checks below
    // expect the text to be emptied on failure.
    EXPECT_EQ(number, 9u);
    EXPECT_NE(key.GetDword("Missing", number), kRegSuccess);
    EXPECT_EQ(number, 9u);

    QString text = "old";
    EXPECT_EQ(key.GetString("T", text), kRegSuccess);
    EXPECT_EQ(text, "text");
    // The longest text GetString can return: 255 characters and the ending zero make 256 bytes.
    // One more character makes 257 bytes and gives kRegMoreData, although SetString stores it
    // without complaint.
    const QString longest(255, QLatin1Char('a'));
    EXPECT_EQ(key.SetString(longest, "L"), kRegSuccess);
    EXPECT_EQ(key.GetString("L", text), kRegSuccess);
    EXPECT_EQ(text, longest);
    EXPECT_EQ(key.SetString(longest + "b", "L"), kRegSuccess);
    text = "old";
    EXPECT_EQ(key.GetString("L", text), kRegMoreData);
    EXPECT_TRUE(text.isEmpty());
    // Only texts, and only ones that end inside the buffer.
    text = "old";
    EXPECT_NE(key.GetString("D", text), kRegSuccess);
    EXPECT_TRUE(text.isEmpty());
    // Exactly 256 bytes with no zero among them: the size fits, but the text has no end, so the
    // read must fail.
    ASSERT_EQ(setRaw("Software\\Halv\\Values", "U", REG_SZ_T, QByteArray(256, 'u')), kRegSuccess);
    EXPECT_NE(key.GetString("U", text), kRegSuccess);
    EXPECT_TRUE(text.isEmpty());
    key.Close();
}

TEST(CRegistryKey, OpensExistingKeysWithAllAccess)
{
    CRegistryKey key;
    // Open does not create a missing key, and a failed call leaves the object closed.
    EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, "Software\\Halv\\Missing", KeyRead));
    EXPECT_FALSE(key.IsOpen());

    ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Halv\\Keyed", "V", "1"),
              kRegSuccess);
    // Root and access are not used: the key below HKEY_CURRENT_USER opens writable.
    ASSERT_TRUE(key.Open(HKEY_CLASSES_ROOT, "Software\\Halv\\Keyed", KeyRead));
    EXPECT_TRUE(key.IsOpen());
    const uint32_t n = 3;
    EXPECT_EQ(RegSetValueEx(key.GetKey(), "N", REG_DWORD_T, &n, sizeof n), kRegSuccess);
    key.Close();
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(key.GetKey(), nullptr);
    key.Close(); // closing again leaves it closed
    EXPECT_FALSE(key.IsOpen());
}

// The first call creates the key and the second opens it again. The "List" value written in
// between must survive, which shows that the existing key is not replaced.
TEST(CreateAppRegistryKey, CreatesOrOpensTheKey)
{
    // Constructed before the calls, so that it can count any message box they open.
    halv::DialogScript script;
    HKEY key = nullptr;
    ASSERT_TRUE(CreateAppRegistryKey(&key));
    EXPECT_TRUE(RegistryStore::keyExists(RegRoot::CurrentUser,
                                         "Software\\Halv\\HalvNyro\\Applications\\Quoteboards"));
    EXPECT_EQ(RegSetValueEx(key, "List", REG_SZ_T, "a", 2), kRegSuccess);
    RegCloseKey(key);

    ASSERT_TRUE(CreateAppRegistryKey(&key));
    EXPECT_EQ(RegQueryValueEx(key, "List", nullptr, nullptr, nullptr), kRegSuccess);
    RegCloseKey(key);

    ASSERT_TRUE(CreateAppRegistryKey(&key, "Software\\Halv\\HalvNyro\\Applications\\Ticker", "Brisko Ticker"));
    RegCloseKey(key);
    EXPECT_TRUE(RegistryStore::keyExists(RegRoot::CurrentUser,
                                         "Software\\Halv\\HalvNyro\\Applications\\Ticker"));
    EXPECT_EQ(script.count(halv::DialogKind::MessageBox), 0);
}

TEST(CreateAppRegistryKey, FailureIsQuiet)
{
    halv::DialogScript script;
    // A store file that cannot be made: below a plain file.
    const QString blocker = halvtest::tempRoot() + "/blocker";
    // A plain file where the path needs a directory, so no store file can be made below it.
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The variable has to be set before the store is closed, so that the next access opens the new
    // path rather than the store already in use.
    qputenv("HALV_REGISTRY", (blocker + "/registry.db").toLocal8Bit());
    RegistryStore::close();

    HKEY key = nullptr;
    EXPECT_FALSE(CreateAppRegistryKey(&key));
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(script.count(halv::DialogKind::MessageBox), 0);

    // Reads fall back to their defaults, writes fail silently.
    EXPECT_EQ(CHalvRegBase::ReadRegString("Software\\X\\V", "dflt"), "dflt");
    CRegistryValue v;
    v.SetPath("Software\\X\\V", "", true);
    v.Write(QStringLiteral("t"));
    // Write reports no error here; m_bLoaded staying false is how a caller can tell that the text
    // was not stored.
    EXPECT_FALSE(v.m_bLoaded);
}
