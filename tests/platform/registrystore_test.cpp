#include "platform/registrystore.h"
#include "support/notregularfiles.h"
#include "support/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace halv;

namespace {

// Closes a handle when the test leaves its scope.
struct Key {
    HKEY h = nullptr;
    ~Key()
    {
        if (h)
            RegCloseKey(h);
    }
};

RegStatus setString(HKEY key, const QString& name, const QString& text)
{
    const RegValue v = RegValue::fromString(name, text);
    return RegSetValueEx(key, name, REG_SZ_T, v.data.constData(), uint32_t(v.data.size()));
}

} // namespace

TEST(RegistryStore, FileComesFromEnvironmentAndIsCreated)
{
    const QString path = halvtest::tempRoot() + QStringLiteral("/deep/er/reg.db");
    qputenv("HALV_REGISTRY", path.toLocal8Bit());
    RegistryStore::close();
    EXPECT_EQ(RegistryStore::filePath(), path);
    EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\A", "V", "x"), kRegSuccess);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(path + "-wal")); // readers never wait for writers

    qunsetenv("HALV_REGISTRY");
    qputenv("XDG_CONFIG_HOME", "/some/config");
    EXPECT_EQ(RegistryStore::filePath(), QStringLiteral("/some/config/halv/registry.db"));
    qputenv("HALV_REGISTRY", path.toLocal8Bit());
}

TEST(RegistryStore, CreateReportsDispositionAndMakesIntermediateKeys)
{
    Key k;
    RegDisposition d{};
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Halv\\NyroFeed\\Startup", KeyAllAccess,
                             &k.h, &d),
              kRegSuccess);
    EXPECT_EQ(d, RegDisposition::CreatedNew);

    Key again;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\halv\\nyrofeed\\startup", KeyAllAccess,
                             &again.h, &d),
              kRegSuccess);
    EXPECT_EQ(d, RegDisposition::OpenedExisting);

    Key mid;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Halv", KeyRead, &mid.h), kRegSuccess);
    EXPECT_EQ(RegistryStore::subKeys(RegRoot::CurrentUser, "Software\\Halv"),
              QStringList{"NyroFeed"});

    Key missing;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Nothing", KeyRead, &missing.h),
              kRegNotFound);
    EXPECT_EQ(missing.h, nullptr);
}

TEST(RegistryStore, SeparatorsAreForgiving)
{
    ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "\\Software\\\\Halv\\", "V", "1"),
              kRegSuccess);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Halv", "V"), "1");
    EXPECT_EQ(RegistryStore::subKeys(RegRoot::CurrentUser, ""), QStringList{"Software"});

    // An empty sub-key opens the key itself.
    Key k;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "", KeyRead, &k.h), kRegSuccess);
    EXPECT_EQ(RegEnumKeyEx(k.h, 0, nullptr), kRegSuccess);
}

TEST(RegistryStore, NamesAreCaseInsensitiveAndKeepFirstCase)
{
    Key k;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\MixedCase", KeyAllAccess, &k.h),
              kRegSuccess);
    ASSERT_EQ(setString(k.h, "Level1Port", "5009"), kRegSuccess);
    ASSERT_EQ(setString(k.h, "LEVEL1PORT", "6000"), kRegSuccess);

    const QList<RegValue> values = RegistryStore::values(RegRoot::CurrentUser, "software\\mixedcase");
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].name, "Level1Port");
    EXPECT_EQ(values[0].text(), "6000");

    Key sub;
    RegDisposition d{};
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\MIXEDCASE\\Child", KeyAllAccess, &sub.h, &d),
              kRegSuccess);
    EXPECT_EQ(RegistryStore::subKeys(RegRoot::CurrentUser, ""), QStringList{"Software"});
    EXPECT_EQ(RegistryStore::subKeys(RegRoot::CurrentUser, "Software"), QStringList{"MixedCase"});
}

TEST(RegistryStore, ValueNamesAreOpaque)
{
    ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\K", "a\\b/c", "x"),
              kRegSuccess);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\K", "A\\B/C"), "x");
    EXPECT_TRUE(RegistryStore::subKeys(RegRoot::CurrentUser, "Software\\K").isEmpty());
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, "Software\\K\\a"));
}

TEST(RegistryStore, RootsAreSeparate)
{
    ASSERT_EQ(RegistryStore::writeString(RegRoot::ClassesRoot, "Brisko.Chart.1", "", "Chart"),
              kRegSuccess);
    EXPECT_EQ(RegistryStore::readString(RegRoot::ClassesRoot, "Brisko.Chart.1", ""), "Chart");
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, "Brisko.Chart.1"));
}

TEST(RegistryStore, ValuesKeepTypeAndExactBytes)
{
    Key k;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Types", KeyAllAccess, &k.h), kRegSuccess);

    const QByteArray binary("\x00\x01\xff\x00\x7f", 5);
    const uint32_t number = 0xA1B2C3D4;
    const QByteArray utf8 = QStringLiteral("Zürich").toUtf8() + '\0';
    struct Case {
        const char* name;
        uint32_t type;
        QByteArray data;
    } cases[] = {
        {"Bin", REG_BINARY_T, binary},
        {"Num", REG_DWORD_T, QByteArray(reinterpret_cast<const char*>(&number), 4)},
        {"Sz", REG_SZ_T, utf8},
        {"Exp", REG_EXPAND_SZ_T, QByteArray("$HOME/x", 8)},
        {"Empty", REG_BINARY_T, QByteArray()},
        {"NoNul", REG_SZ_T, QByteArray("abc")},
    };
    for (const Case& c : cases)
        ASSERT_EQ(RegSetValueEx(k.h, c.name, c.type, c.data.constData(), uint32_t(c.data.size())),
                  kRegSuccess)
            << c.name;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t type = 99;
        uint32_t size = 0;
        ASSERT_EQ(RegQueryValueEx(k.h, c.name, &type, nullptr, &size), kRegSuccess);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, uint32_t(c.data.size()));

        QByteArray buffer(64, '#');
        size = uint32_t(buffer.size());
        ASSERT_EQ(RegQueryValueEx(k.h, c.name, &type, buffer.data(), &size), kRegSuccess);
        EXPECT_EQ(buffer.left(size), c.data);
        EXPECT_EQ(buffer.mid(size), QByteArray(64 - int(size), '#'));
    }

    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser, "Software\\Types", "Num"), number);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Types", "Sz"), "Zürich");
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Types", "NoNul"), "abc");
    // A number read of another type, or a text read of a number, gives the default.
    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser, "Software\\Types", "Bin", 7), 7u);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Types", "Num", "d"), "d");
}

TEST(RegistryStore, SmallBufferGetsMoreDataAndTheSize)
{
    Key k;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Sizes", KeyAllAccess, &k.h), kRegSuccess);
    ASSERT_EQ(setString(k.h, "Name", "0123456789"), kRegSuccess);

    char buffer[4] = {'a', 'b', 'c', 'd'};
    uint32_t size = sizeof buffer;
    uint32_t type = 0;
    EXPECT_EQ(RegQueryValueEx(k.h, "Name", &type, buffer, &size), kRegMoreData);
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(type, uint32_t(REG_SZ_T));
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("abcd")); // untouched

    EXPECT_EQ(RegQueryValueEx(k.h, "Name", nullptr, buffer, nullptr), kRegInvalidParameter);
    EXPECT_EQ(RegQueryValueEx(k.h, "Missing", &type, nullptr, &size), kRegNotFound);
}

TEST(RegistryStore, EnumeratesKeysAndValuesByIndex)
{
    Key k;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Enum", KeyAllAccess, &k.h), kRegSuccess);
    for (const char* sub : {"beta", "Alpha", "gamma"}) {
        Key s;
        ASSERT_EQ(RegCreateKeyEx(k.h, sub, KeyAllAccess, &s.h), kRegSuccess);
    }
    for (const char* v : {"Zed", "Apple", "Mid"})
        ASSERT_EQ(setString(k.h, v, v), kRegSuccess);

    QStringList keys;
    QString name;
    uint32_t i = 0;
    for (; RegEnumKeyEx(k.h, i, &name) == kRegSuccess; ++i)
        keys << name;
    EXPECT_EQ(RegEnumKeyEx(k.h, i, &name), kRegNoMoreItems);
    EXPECT_EQ(keys, (QStringList{"Alpha", "beta", "gamma"}));

    QStringList names;
    uint32_t type = 0;
    char data[16];
    uint32_t size = sizeof data;
    for (i = 0; RegEnumValue(k.h, i, &name, &type, data, &size) == kRegSuccess; ++i) {
        names << name;
        EXPECT_EQ(QByteArray(data, int(size)), name.toUtf8() + '\0');
        size = sizeof data;
    }
    EXPECT_EQ(names, (QStringList{"Zed", "Apple", "Mid"})); // order first written
    EXPECT_EQ(RegEnumValue(k.h, 3, &name, nullptr, nullptr, nullptr), kRegNoMoreItems);
    EXPECT_EQ(RegistryStore::valueNames(RegRoot::CurrentUser, "software\\enum"), names);
    EXPECT_TRUE(RegistryStore::valueNames(RegRoot::CurrentUser, "Software\\NoSuchKey").isEmpty());

    uint32_t subKeys = 0, values = 0, maxSize = 0;
    ASSERT_EQ(RegQueryInfoKey(k.h, &subKeys, &values, &maxSize), kRegSuccess);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxSize, 6u);
}

TEST(RegistryStore, DeletesValuesAndKeys)
{
    Key k;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Del\\Child", KeyAllAccess, &k.h),
              kRegSuccess);
    ASSERT_EQ(setString(k.h, "V", "1"), kRegSuccess);
    EXPECT_EQ(RegDeleteValue(k.h, "v"), kRegSuccess);
    EXPECT_EQ(RegDeleteValue(k.h, "v"), kRegNotFound);
    ASSERT_EQ(setString(k.h, "V", "1"), kRegSuccess);

    // A key with sub-keys stays.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Del"), kRegAccessDenied);
    EXPECT_TRUE(RegistryStore::keyExists(RegRoot::CurrentUser, "Software\\Del\\Child"));

    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "software\\del\\child"), kRegSuccess);
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, "Software\\Del\\Child"));
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Del\\Child"), kRegNotFound);
    // The handle on the deleted key no longer reaches anything, and the values
    // went with it: a new key of the same name starts empty.
    EXPECT_EQ(setString(k.h, "W", "2"), kRegKeyDeleted);
    ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Del\\Child", "Other", "x"),
              kRegSuccess);
    EXPECT_EQ(RegistryStore::values(RegRoot::CurrentUser, "Software\\Del\\Child").size(), 1);

    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), kRegAccessDenied); // the root stays
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Del"), kRegSuccess);
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, "Software\\Del"));
    EXPECT_TRUE(RegistryStore::keyExists(RegRoot::CurrentUser, "Software"));
}

TEST(RegistryStore, ReadOnlyHandleRefusesWrites)
{
    ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Ro", "V", "1"), kRegSuccess);
    Key k;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Ro", KeyRead, &k.h), kRegSuccess);
    EXPECT_EQ(setString(k.h, "V", "2"), kRegAccessDenied);
    EXPECT_EQ(RegDeleteValue(k.h, "V"), kRegAccessDenied);
    Key sub;
    EXPECT_EQ(RegCreateKeyEx(k.h, "Sub", KeyAllAccess, &sub.h), kRegAccessDenied);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Ro", "V"), "1");

    // A write-only handle cannot read.
    Key w;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Ro", KeyWrite, &w.h), kRegSuccess);
    uint32_t size = 0;
    EXPECT_EQ(RegQueryValueEx(w.h, "V", nullptr, nullptr, &size), kRegAccessDenied);
}

TEST(RegistryStore, ClosedOrBogusHandlesAreRejected)
{
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\H", KeyAllAccess, &k), kRegSuccess);
    EXPECT_EQ(RegCloseKey(k), kRegSuccess);
    EXPECT_EQ(RegCloseKey(k), kRegInvalidHandle);
    EXPECT_EQ(RegCloseKey(nullptr), kRegInvalidHandle);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), kRegSuccess); // roots stay usable
    EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\H", "V", "1"), kRegSuccess);
}

TEST(RegistryStore, ThreadsWriteTogether)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                RegistryStore::writeDword(RegRoot::CurrentUser, "Software\\Threads",
                                          QStringLiteral("T%1-%2").arg(t).arg(i), uint32_t(i));
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(RegistryStore::values(RegRoot::CurrentUser, "Software\\Threads").size(),
              kThreads * kEach);
}

TEST(RegistryStore, TwoWriterProcessesLoseNothing)
{
    constexpr int kEach = 300;
    const QString db = RegistryStore::filePath();
    QProcess a, b;
    a.start(halvtest::binPath("halv_regwriter"), {db, "A", QString::number(kEach)});
    b.start(halvtest::binPath("halv_regwriter"), {db, "B", QString::number(kEach)});
    // Read while they write, so that readers also meet the writers' locks.
    while (a.state() != QProcess::NotRunning || b.state() != QProcess::NotRunning) {
        RegistryStore::values(RegRoot::CurrentUser, "Software\\Writers\\Shared");
        a.waitForFinished(10);
        b.waitForFinished(10);
    }
    ASSERT_EQ(a.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(b.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().constData();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().constData();

    const QList<RegValue> shared = RegistryStore::values(RegRoot::CurrentUser, "Software\\Writers\\Shared");
    EXPECT_EQ(shared.size(), 2 * kEach);
    for (const char* name : {"A", "B"}) {
        const QStringList keys =
            RegistryStore::subKeys(RegRoot::CurrentUser, QStringLiteral("Software\\Writers\\%1").arg(name));
        EXPECT_EQ(keys.size(), kEach) << name;
        for (int i = 0; i < kEach; ++i) {
            const QString item = QStringLiteral("%1-%2").arg(name).arg(i);
            EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Writers\\Shared", item),
                      item);
            EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser,
                                               QStringLiteral("Software\\Writers\\%1\\%2").arg(name).arg(i),
                                               "Index", 999999),
                      uint32_t(i));
        }
    }
}

TEST(RegistryStore, AnUnusableFileIsNamedWithItsCauseAndLeftAsItIs)
{
    struct Case {
        const char* name;
        QByteArray bytes; // the file's content; a folder when empty
        const char* cause;
    };
    const Case cases[] = {
        {"garbage.db", QByteArray(4096, '\x5a'), "damaged"},
        {"truncated.db", QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\x01'), "damaged"},
        {"folder.db", QByteArray(), "is a folder"},
    };
    const QByteArray saved = qgetenv("HALV_REGISTRY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = halvtest::tempRoot() + QStringLiteral("/") + QString::fromLatin1(c.name);
        if (c.bytes.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        qputenv("HALV_REGISTRY", path.toLocal8Bit());
        RegistryStore::close();
        QString message;
        EXPECT_FALSE(RegistryStore::check(&message));
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.cause))) << message.toStdString();
        // Writes fail, and leave the file exactly as it was.
        EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Halv", "V", "x"), kRegStoreFailed);
        EXPECT_TRUE(RegistryStore::lastError().contains(path));
        if (!c.bytes.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll() == c.bytes);
        }
    }
    qputenv("HALV_REGISTRY", saved);
    RegistryStore::close();
    EXPECT_TRUE(RegistryStore::check());
    EXPECT_TRUE(RegistryStore::lastError().isEmpty());
}

TEST(RegistryStore, ALockHeldElsewhereFailsTheWindowThreadWithinASecond)
{
    ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Locked", "Before", "1"), kRegSuccess);
    // Another connection to the file takes its write lock, as another
    // process of the suite does while it writes.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(RegistryStore::filePath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // A background thread waits longer: its write gets through once the
    // lock goes, after the window thread has given up.
    std::atomic<RegStatus> background{-1};
    std::thread worker([&] {
        background = RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Locked", "Background", "1");
    });

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Locked", "Window", "1"), kRegStoreFailed);
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_TRUE(RegistryStore::lastError().contains(RegistryStore::filePath()));
    EXPECT_TRUE(RegistryStore::lastError().contains(QLatin1String("locked"))) << RegistryStore::lastError().toStdString();
    EXPECT_EQ(background.load(), -1);

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    worker.join();
    EXPECT_EQ(background.load(), kRegSuccess);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Locked", "Background"), "1");
    EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Locked", "Window", "1"), kRegSuccess);
}

// Values written together land together: all of them, the key made on the
// way, or with the file locked elsewhere none of them, and the refusal said.
TEST(RegistryStore, ValuesWrittenTogetherLandAllOrNone)
{
    const QString key = QStringLiteral("Software\\Together\\Interface");
    const QList<RegValue> values{RegValue::fromDword("ShowLogo", 0), RegValue::fromString("BkColor", "255"),
                                 RegValue::fromRect("Place", QRect(10, 20, 30, 40))};
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(RegistryStore::filePath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(RegistryStore::writeValues(RegRoot::CurrentUser, key, values), kRegStoreFailed);
    EXPECT_TRUE(RegistryStore::lastError().contains(QLatin1String("locked"))) << RegistryStore::lastError().toStdString();
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, key));

    ASSERT_EQ(RegistryStore::writeValues(RegRoot::CurrentUser, key, values), kRegSuccess);
    const QList<RegValue> stored = RegistryStore::values(RegRoot::CurrentUser, key);
    ASSERT_EQ(stored.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        EXPECT_EQ(stored[i].name, values[i].name);
        EXPECT_EQ(stored[i].type, values[i].type);
        EXPECT_EQ(stored[i].data, values[i].data);
    }
    // Written again, each keeps its place; a name too long refuses them all.
    const QList<RegValue> again{RegValue::fromDword("ShowLogo", 1), RegValue::fromString(QString(16384, 'n'), "x")};
    EXPECT_EQ(RegistryStore::writeValues(RegRoot::CurrentUser, key, again), kRegInvalidParameter);
    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser, key, "ShowLogo", 7), 0u);
    ASSERT_EQ(RegistryStore::writeValues(RegRoot::CurrentUser, key, {RegValue::fromDword("showlogo", 1)}), kRegSuccess);
    EXPECT_EQ(RegistryStore::valueNames(RegRoot::CurrentUser, key), (QStringList{"ShowLogo", "BkColor", "Place"}));
    EXPECT_EQ(RegistryStore::readDword(RegRoot::CurrentUser, key, "ShowLogo", 7), 1u);
}

TEST(RegistryStore, RectValuesAreSixteenBytesOfBinaryOrNothing)
{
    const auto edges = [](qint32 l, qint32 t, qint32 r, qint32 b) {
        QByteArray bytes(16, '\0');
        const qint32 e[4] = {l, t, r, b};
        for (int i = 0; i < 4; ++i)
            qToLittleEndian<qint32>(e[i], bytes.data() + 4 * i);
        return bytes;
    };
    constexpr qint32 kMin = std::numeric_limits<qint32>::min(), kMax = std::numeric_limits<qint32>::max();
    struct Case {
        const char* what;
        uint32_t type;
        QByteArray data;
        std::optional<QRect> expected;
    };
    const Case cases[] = {
        {"right and bottom one past", REG_BINARY_T, edges(10, 20, 610, 420), QRect(10, 20, 600, 400)},
        {"left of the primary screen", REG_BINARY_T, edges(-1280, -5, -280, 763), QRect(-1280, -5, 1000, 768)},
        {"empty", REG_BINARY_T, edges(7, 8, 7, 8), QRect(7, 8, 0, 0)},
        {"inside out, as stored", REG_BINARY_T, edges(600, 400, 10, 20), QRect(600, 400, -590, -380)},
        {"15 bytes", REG_BINARY_T, edges(1, 2, 3, 4).left(15), std::nullopt},
        {"17 bytes", REG_BINARY_T, edges(1, 2, 3, 4) + '\0', std::nullopt},
        {"16 bytes of a string", REG_SZ_T, edges(1, 2, 3, 4), std::nullopt},
        {"wider than an int", REG_BINARY_T, edges(kMin, 0, kMax, 10), std::nullopt},
        {"right at the smallest int", REG_BINARY_T, edges(0, 0, kMin, 10), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ((RegValue{QStringLiteral("R"), c.type, c.data}.rect()), c.expected);
    }

    const RegValue written = RegValue::fromRect(QStringLiteral("R"), QRect(10, 20, 600, 400));
    EXPECT_EQ(written.type, uint32_t(REG_BINARY_T));
    EXPECT_EQ(written.data, edges(10, 20, 610, 420));
    for (const QRect& r : {QRect(-1280, -5, 1000, 768), QRect(5, 5, 0, 0), QRect()})
        EXPECT_EQ(RegValue::fromRect(QStringLiteral("R"), r).rect(), r);
}

namespace {

// Runs statements on a database file of its own, as another program would.
void runSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

qint64 sqlNumber(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* stmt = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points the store at a file for the scope, and back at the test's own.
struct UseRegistry {
    QByteArray saved = qgetenv("HALV_REGISTRY");
    explicit UseRegistry(const QString& path)
    {
        qputenv("HALV_REGISTRY", path.toLocal8Bit());
        RegistryStore::close();
    }
    ~UseRegistry()
    {
        qputenv("HALV_REGISTRY", saved);
        RegistryStore::close();
    }
};

} // namespace

TEST(RegistryStore, AnotherProgramsDatabaseIsRefusedAndLeftByteForByte)
{
    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"notes.db", "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes(body) VALUES('x')"},
        // Tables named as ours, beside one of its own.
        {"mixed.db", "CREATE TABLE keys(a); CREATE TABLE vals(b); CREATE TABLE other(c)"},
        // Another program's id, even on tables shaped as ours.
        {"otherid.db", "PRAGMA application_id = 42; CREATE TABLE keys(a); CREATE TABLE vals(b)"},
        // An empty database of another program.
        {"emptyother.db", "PRAGMA application_id = 7; PRAGMA user_version = 3"},
        // Only tables of our names, with columns of their own.
        {"samenames.db", "CREATE TABLE keys(k TEXT, v TEXT); CREATE TABLE vals(x); INSERT INTO keys VALUES('a','b')"},
        // Our keys table, but vals of other columns.
        {"halfours.db",
         "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER, name TEXT NOT NULL,"
         " fold TEXT NOT NULL); CREATE TABLE vals(id INTEGER PRIMARY KEY, key INTEGER, value TEXT)"},
        // Our tables, and an index of our name on other columns.
        {"otherindex.db",
         "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER, name TEXT NOT NULL,"
         " fold TEXT NOT NULL); CREATE TABLE vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
         " name TEXT NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL);"
         " CREATE INDEX keys_child ON keys(name)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = halvtest::tempRoot() + QStringLiteral("/") + QString::fromLatin1(c.name);
        runSql(path, c.sql);
        const QByteArray before = fileBytes(path);
        ASSERT_FALSE(before.isEmpty());
        UseRegistry use(path);
        QString message;
        EXPECT_FALSE(RegistryStore::check(&message));
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("not a settings file"))) << message.toStdString();
        EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Halv", "V", "x"), kRegStoreFailed);
        RegistryStore::close();
        EXPECT_TRUE(fileBytes(path) == before);
        EXPECT_FALSE(QFile::exists(path + "-wal"));
        EXPECT_FALSE(QFile::exists(path + "-journal"));
    }
}

// A device reads as an empty file and a pipe never answers: the settings
// file is refused before anything opens it, and nothing is made beside it.
TEST(RegistryStore, ASettingsFileThatIsNoFileIsRefusedBeforeItIsOpened)
{
    const QString folder = halvtest::tempRoot() + QStringLiteral("/notafile-registry");
    for (const auto& [kind, path] : halvtest::NotRegularFiles(folder, QStringLiteral(".db"))) {
        SCOPED_TRACE(kind.toStdString());
        const QString node = halvtest::NodeAt(path);
        UseRegistry use(path);
        QString message;
        EXPECT_FALSE(RegistryStore::check(&message));
        EXPECT_TRUE(message.contains(path)) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("it is a"))) << message.toStdString();
        EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Halv", "V", "x"), kRegStoreFailed);
        RegistryStore::close();
        EXPECT_EQ(halvtest::NodeAt(path), node);
        for (const char* beside : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(QFileInfo::exists(path + QLatin1String(beside))) << beside;
    }
}

TEST(RegistryStore, ASettingsFileDamagedInsideAnIndexIsRefusedAndLeftByteForByte)
{
    const QString path = halvtest::tempRoot() + QStringLiteral("/damaged-index.db");
    {
        UseRegistry use(path);
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser,
                                                 QStringLiteral("Software\\Halv\\Key%1").arg(i), "V", "x"),
                      kRegSuccess);
    }
    // As another program leaves it: one file, no write-ahead log.
    runSql(path, "PRAGMA journal_mode=DELETE");
    const qint64 pageSize = sqlNumber(path, "PRAGMA page_size");
    const qint64 root = sqlNumber(path, "SELECT rootpage FROM sqlite_master WHERE name = 'keys_child'");
    ASSERT_GT(root, 1);
    QByteArray bytes = fileBytes(path);
    ASSERT_GE(bytes.size(), root * pageSize);
    // The last byte of the index's first page lies inside a stored key.
    const qint64 at = root * pageSize - 1;
    bytes[at] = char(bytes[at] ^ 0x01);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    UseRegistry use(path);
    QString message;
    EXPECT_FALSE(RegistryStore::check(&message));
    EXPECT_TRUE(message.contains(QLatin1String("damaged"))) << message.toStdString();
    EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Halv", "V", "x"), kRegStoreFailed);
    RegistryStore::close();
    EXPECT_TRUE(fileBytes(path) == bytes);
}

TEST(RegistryStore, AnOwnFileFromBeforeTheStampIsKeptAndStamped)
{
    const QString path = halvtest::tempRoot() + QStringLiteral("/unstamped.db");
    {
        UseRegistry use(path);
        ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Halv", "Kept", "yes"), kRegSuccess);
    }
    EXPECT_GT(sqlNumber(path, "PRAGMA application_id"), 0);
    runSql(path, "PRAGMA application_id = 0");
    ASSERT_EQ(sqlNumber(path, "PRAGMA application_id"), 0);
    UseRegistry use(path);
    EXPECT_TRUE(RegistryStore::check());
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Halv", "Kept"), QStringLiteral("yes"));
    RegistryStore::close();
    EXPECT_GT(sqlNumber(path, "PRAGMA application_id"), 0);
}

// SQLite opens the journal, the log and the shared memory beside the file by
// their names: one that is no file refuses the settings file, named with what
// it is, and both are left as they were.
TEST(RegistryStore, ASettingsFileWithACompanionThatIsNoFileIsRefusedAndBothLeft)
{
    const QString own = halvtest::tempRoot() + QStringLiteral("/companion-own.db");
    {
        UseRegistry use(own);
        ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Halv", "Kept", "yes"), kRegSuccess);
    }
    const QByteArray ours = fileBytes(own);
    ASSERT_FALSE(ours.isEmpty());
    for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString folder = halvtest::tempRoot() + QStringLiteral("/companion") + suffix;
        for (const auto& [kind, companion] : halvtest::NotRegularFiles(folder, QStringLiteral(".db") + suffix)) {
            SCOPED_TRACE((kind + suffix).toStdString());
            const QString path = companion.chopped(suffix.size());
            {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(ours);
            }
            const QString node = halvtest::NodeAt(companion);
            UseRegistry use(path);
            QString message;
            EXPECT_FALSE(RegistryStore::check(&message));
            EXPECT_TRUE(message.contains(path)) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("its companion %1 is a").arg(companion)))
                << message.toStdString();
            EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Halv", "V", "x"), kRegStoreFailed);
            RegistryStore::close();
            EXPECT_EQ(halvtest::NodeAt(companion), node);
            EXPECT_TRUE(fileBytes(path) == ours);
        }
    }
}

namespace {

// Copies the database at from to to as a crash in the middle of change
// leaves it: pages of the file already changed, the old ones in a journal
// beside it that the next writer rolls back.
void copyCutShort(const QString& from, const QString& to, const char* change)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(from.toUtf8().constData(), &db), SQLITE_OK);
    // A cache of two pages spills the change into the file before the end.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, change, nullptr, nullptr, nullptr), SQLITE_OK);
    for (const QString& suffix : {QString(), QStringLiteral("-journal")}) {
        QFile::remove(to + suffix);
        ASSERT_TRUE(QFile::copy(from + suffix, to + suffix)) << suffix.toStdString();
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_TRUE(fileBytes(to) != fileBytes(from)) << "the change reached the file";
}

} // namespace

// Another program's database with a journal a crash left: it is known not to
// be ours without the roll back a writer's first read makes, and both files
// are left byte for byte. One of ours is rolled back and kept.
TEST(RegistryStore, AJournalLeftBesideAFileIsRolledBackOnlyWhenTheFileIsOurs)
{
    const QString notes = halvtest::tempRoot() + QStringLiteral("/journal-notes.db");
    QFile::remove(notes);
    runSql(notes, "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                  " INSERT INTO notes(body) SELECT printf('%.200c', 'x') FROM n");
    const QString foreign = halvtest::tempRoot() + QStringLiteral("/journal-foreign.db");
    copyCutShort(notes, foreign, "UPDATE notes SET body = 'y'");
    const QByteArray file = fileBytes(foreign);
    const QByteArray journal = fileBytes(foreign + "-journal");
    ASSERT_FALSE(journal.isEmpty());
    {
        UseRegistry use(foreign);
        QString message;
        EXPECT_FALSE(RegistryStore::check(&message));
        EXPECT_TRUE(message.contains(QLatin1String("not a settings file"))) << message.toStdString();
        EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Halv", "V", "x"), kRegStoreFailed);
    }
    EXPECT_TRUE(fileBytes(foreign) == file);
    EXPECT_TRUE(fileBytes(foreign + "-journal") == journal);

    const QString own = halvtest::tempRoot() + QStringLiteral("/journal-own.db");
    const QString text(1000, QLatin1Char('k'));
    {
        UseRegistry use(own);
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\Key%1").arg(i),
                                                 "V", text),
                      kRegSuccess);
    }
    const QString crashed = halvtest::tempRoot() + QStringLiteral("/journal-crashed.db");
    copyCutShort(own, crashed, "UPDATE vals SET data = zeroblob(900)");
    UseRegistry use(crashed);
    QString message;
    EXPECT_TRUE(RegistryStore::check(&message)) << message.toStdString();
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Halv\\Key7", "V"), text);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Halv\\Key199", "V"), text);
    EXPECT_FALSE(QFile::exists(crashed + "-journal"));
}

// Another program's database with changes still in its write-ahead log: the
// log is not moved into the database (a writer's close would), and both are
// left byte for byte.
TEST(RegistryStore, AnotherProgramsLogIsLeftOutOfItsDatabase)
{
    const QString live = halvtest::tempRoot() + QStringLiteral("/log-live.db");
    const QString foreign = halvtest::tempRoot() + QStringLiteral("/log-foreign.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(live.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           " CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes(body) VALUES('x')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        QFile::remove(foreign + suffix);
        ASSERT_TRUE(QFile::copy(live + suffix, foreign + suffix)) << suffix.toStdString();
    }
    sqlite3_close(db);
    const QByteArray file = fileBytes(foreign);
    const QByteArray log = fileBytes(foreign + "-wal");
    ASSERT_FALSE(log.isEmpty());
    {
        UseRegistry use(foreign);
        QString message;
        EXPECT_FALSE(RegistryStore::check(&message));
        EXPECT_TRUE(message.contains(QLatin1String("not a settings file"))) << message.toStdString();
    }
    EXPECT_TRUE(fileBytes(foreign) == file);
    EXPECT_TRUE(fileBytes(foreign + "-wal") == log);
}

namespace {

// The text of a value as a connection of its own reads it from the file at
// the path; empty when it is not there.
QString textAtPath(const QString& path, const char* keyFold, const char* nameFold)
{
    sqlite3* db = nullptr;
    QString text;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT v.data FROM vals v JOIN keys k ON v.key = k.id WHERE k.fold = ? AND v.fold = ?",
                           -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, keyFold, -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, nameFold, -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            text = QString::fromUtf8(static_cast<const char*>(sqlite3_column_blob(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return text;
}

} // namespace

// The file at the path stops being the one this process writes: renamed
// over by a copy (a backup tool's restore), removed with its companions and
// made anew, or left with this process's locks gone (a descriptor on it
// closed). Another program then opens the settings and closes them, and its
// close, the last on the file at the path, checkpoints and deletes the log.
// The next write still lands in the file at the path.
TEST(RegistryStore, AWriteAfterTheFileWasTakenFromUnderTheConnectionLandsAtThePath)
{
    const QString path = RegistryStore::filePath();
    const QByteArray name = QFile::encodeName(path);
    struct Case {
        const char* name;
        std::function<void()> takeAway;
    };
    const Case cases[] = {
        {"renamed over by a copy",
         [&] {
             QFile::remove(path + ".restore");
             ASSERT_TRUE(QFile::copy(path, path + ".restore"));
             ASSERT_EQ(::rename(QFile::encodeName(path + ".restore").constData(), name.constData()), 0);
         }},
        {"removed and made anew",
         [&] {
             for (const char* suffix : {"", "-wal", "-shm"})
                 QFile::remove(path + QLatin1String(suffix));
         }},
        {"its locks gone with a closed descriptor", [&] { ::close(::open(name.constData(), O_RDONLY)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Taken", "Before", "1"), kRegSuccess);
        c.takeAway();
        QProcess other;
        other.start(halvtest::binPath("halv_regwriter"), {path, "Other", "1"});
        ASSERT_TRUE(other.waitForFinished(halvtest::kWaitLimitMs));
        ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().constData();
        ASSERT_FALSE(QFile::exists(path + "-wal")) << "the other program's close left the log";

        EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Taken", "After", c.name), kRegSuccess);
        EXPECT_EQ(textAtPath(path, "taken", "after"), QString::fromLatin1(c.name));
        EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Taken", "After"), QString::fromLatin1(c.name));
        RegistryStore::close();
    }
}

// The read-back reads the file the path names now, not through the store's
// connection: a value the store's connection holds but the file at the path
// lacks (an older copy renamed over it), or holds with other data, is
// reported; with no file at the path, every value is.
TEST(RegistryStore, TheReadBackSeesOnlyTheFileAtThePath)
{
    const QString path = RegistryStore::filePath();
    const QString key = QStringLiteral("Software\\ReadBack");
    const RegValue kept = RegValue::fromString("Kept", "1");
    const RegValue changed = RegValue::fromDword("Changed", 2);
    const RegValue later = RegValue::fromString("Later", "3");
    ASSERT_EQ(RegistryStore::writeValues(RegRoot::CurrentUser, key, {kept, RegValue::fromDword("Changed", 1)}), kRegSuccess);
    RegistryStore::close(); // the values into the file itself, so that a copy holds them
    QFile::remove(path + ".older");
    ASSERT_TRUE(QFile::copy(path, path + ".older"));
    ASSERT_EQ(RegistryStore::writeValues(RegRoot::CurrentUser, key, {changed, later}), kRegSuccess);
    EXPECT_TRUE(RegistryStore::notInFile(RegRoot::CurrentUser, key, {kept, changed, later}).isEmpty());

    // Restored without its companions: the log of the later writes goes too.
    ASSERT_EQ(::rename(QFile::encodeName(path + ".older").constData(), QFile::encodeName(path).constData()), 0);
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    const QList<RegValue> missing = RegistryStore::notInFile(RegRoot::CurrentUser, key, {kept, changed, later});
    QStringList names;
    for (const RegValue& v : missing)
        names << v.name;
    EXPECT_EQ(names, (QStringList{"Changed", "Later"}));

    RegistryStore::close();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    EXPECT_EQ(RegistryStore::notInFile(RegRoot::CurrentUser, key, {kept, later}).size(), 2);
}

namespace {

// Restores the settings path's variables and the working folder when the
// test leaves its scope, and the store's connection with them.
struct SettingsPlace {
    QByteArray registry = qgetenv("HALV_REGISTRY");
    QByteArray config = qgetenv("XDG_CONFIG_HOME");
    QByteArray home = qgetenv("HOME");
    QString folder = QDir::currentPath();
    ~SettingsPlace()
    {
        QDir::setCurrent(folder);
        const auto restore = [](const char* name, const QByteArray& value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        restore("HALV_REGISTRY", registry);
        restore("XDG_CONFIG_HOME", config);
        restore("HOME", home);
        RegistryStore::close();
    }
};

// The files below folder, by their paths relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    return found;
}

} // namespace

// A program changes its working folder after its first use of the settings
// (a watch list moves to its lists folder): a relative settings name, also
// one with blanks and letters beyond ASCII, and the configuration folder
// reached through a link, go on naming the one file. Nothing is made in the
// new working folder, and the programs this one starts get the same file.
TEST(RegistryStore, ASettingsPathKeepsNamingOneFileWhenTheWorkingFolderChanges)
{
    const QString root = halvtest::tempRoot() + QStringLiteral("/places");
    struct Case {
        const char* name;
        const char* registry; // HALV_REGISTRY, relative to the first working folder; null: unset
        const char* config;   // XDG_CONFIG_HOME, a link to config-real; null: unset
        const char* home;     // HOME, whose .config is a link to config-real
        const char* file;     // where the values must be, below root
    };
    const Case cases[] = {
        {"relative name", "registry.db", nullptr, nullptr, "start/registry.db"},
        {"relative name in a folder, with blanks and accents", "Réglages d'été/reg istre ü.db", nullptr, nullptr,
         "start/Réglages d'été/reg istre ü.db"},
        {"XDG_CONFIG_HOME a link", nullptr, "config-link", nullptr, "config-real/halv/registry.db"},
        {"~/.config a link", nullptr, nullptr, "home", "config-real/halv/registry.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root).removeRecursively();
        for (const char* folder : {"start", "elsewhere", "config-real", "home"})
            ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder)));
        ASSERT_TRUE(QFile::link(root + QStringLiteral("/config-real"), root + QStringLiteral("/config-link")));
        ASSERT_TRUE(QFile::link(root + QStringLiteral("/config-real"), root + QStringLiteral("/home/.config")));
        SettingsPlace place;
        ASSERT_TRUE(QDir::setCurrent(root + QStringLiteral("/start")));
        qunsetenv("HALV_REGISTRY");
        qunsetenv("XDG_CONFIG_HOME");
        if (c.registry)
            qputenv("HALV_REGISTRY", QFile::encodeName(QString::fromUtf8(c.registry)));
        if (c.config)
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QLatin1Char('/') + QLatin1String(c.config)));
        if (c.home)
            qputenv("HOME", QFile::encodeName(root + QLatin1Char('/') + QLatin1String(c.home)));
        RegistryStore::close();

        ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Place", "Before", "1"), kRegSuccess);
        const QString path = RegistryStore::filePath();
        EXPECT_TRUE(QDir::isAbsolutePath(path)) << path.toStdString();
        if (c.registry) {
            EXPECT_EQ(QFile::decodeName(qgetenv("HALV_REGISTRY")), path);
        }
        ASSERT_TRUE(QDir::setCurrent(root + QStringLiteral("/elsewhere")));
        EXPECT_EQ(RegistryStore::filePath(), path);
        EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Place", "After", "2"), kRegSuccess);
        EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Place", "Before"), "1");
        RegistryStore::close();

        const QString file = root + QLatin1Char('/') + QString::fromUtf8(c.file);
        EXPECT_EQ(textAtPath(file, "place", "before"), "1");
        EXPECT_EQ(textAtPath(file, "place", "after"), "2");
        EXPECT_EQ(filesBelow(root + QStringLiteral("/elsewhere")), QStringList());
    }
}

// The settings path is a link, pointed at another settings file while the
// program runs (and from another working folder): the next write goes to
// the file the link names now, and the old target keeps what it had.
TEST(RegistryStore, ASettingsPathThatIsALinkWritesTheFileItNamesNow)
{
    const QString root = halvtest::tempRoot() + QStringLiteral("/linked");
    QDir(root).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/work")));
    const QString first = root + QStringLiteral("/first.db");
    const QString second = root + QStringLiteral("/second.db");
    SettingsPlace place;
    {
        UseRegistry use(second);
        ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Linked", "Second", "s"), kRegSuccess);
    }
    ASSERT_TRUE(QFile::link(first, root + QStringLiteral("/settings.db")));
    ASSERT_TRUE(QDir::setCurrent(root));
    qputenv("HALV_REGISTRY", "settings.db");
    RegistryStore::close();
    ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Linked", "Before", "1"), kRegSuccess);
    ASSERT_TRUE(QFile::exists(first + "-wal")); // beside the target, not the link

    // Pointed elsewhere in one step, as a user's "ln -sfn" does.
    ASSERT_TRUE(QFile::link(second, root + QStringLiteral("/settings.new")));
    ASSERT_EQ(::rename(QFile::encodeName(root + QStringLiteral("/settings.new")).constData(),
                       QFile::encodeName(root + QStringLiteral("/settings.db")).constData()),
              0);
    ASSERT_TRUE(QDir::setCurrent(root + QStringLiteral("/work")));
    EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Linked", "After", "2"), kRegSuccess);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, "Software\\Linked", "Second"), "s");
    RegistryStore::close();
    EXPECT_EQ(textAtPath(second, "linked", "after"), "2");
    EXPECT_EQ(textAtPath(first, "linked", "after"), QString());
    EXPECT_EQ(textAtPath(first, "linked", "before"), "1");
    EXPECT_EQ(filesBelow(root + QStringLiteral("/work")), QStringList());
}

namespace {

// Another program of the suite holding the settings file open: it writes a
// value of the name given when asked and says whether that went through.
struct OtherProgram {
    QProcess process;
    explicit OtherProgram(const QString& path)
    {
        process.start(halvtest::binPath("halv_regwriter"), {path, QStringLiteral("Other"), QStringLiteral("-")});
    }
    ~OtherProgram()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(halvtest::kWaitLimitMs))
            process.kill();
    }
    QByteArray write(const char* name)
    {
        process.write(QByteArray(name) + '\n');
        QByteArray answer;
        while (!answer.endsWith('\n') && process.waitForReadyRead(halvtest::kWaitLimitMs))
            answer += process.readAllStandardOutput();
        return answer.trimmed();
    }
};

} // namespace

// The settings file removed alone while two programs hold it, its log and
// shared memory left beside it. Whichever program writes first, the writes
// after make a whole new file at the path, which holds every value written
// since, also once the other program has ended (having written again or
// not) and this one closed.
TEST(RegistryStore, ASettingsFileRemovedAloneWhileTwoProgramsHoldItIsMadeAnewWhole)
{
    const QString path = RegistryStore::filePath();
    enum class Other { WritesFirst, WritesAfter, EndsWithoutWriting };
    const struct {
        const char* name;
        Other other;
    } cases[] = {
        {"the other program writes first", Other::WritesFirst},
        {"this program writes first", Other::WritesAfter},
        {"the other program ends without writing again", Other::EndsWithoutWriting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Writers\\This", "Before", "1"),
                  kRegSuccess);
        {
            OtherProgram other(path);
            ASSERT_EQ(other.write("Before"), "ok");
            ASSERT_TRUE(QFile::exists(path + "-wal"));
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::exists(path + "-wal"));
            ASSERT_TRUE(QFile::exists(path + "-shm"));

            if (c.other == Other::WritesFirst) {
                EXPECT_EQ(other.write("After"), "ok");
            }
            EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Writers\\This", "After", "2"),
                      kRegSuccess)
                << RegistryStore::lastError().toStdString();
            if (c.other == Other::WritesAfter) {
                EXPECT_EQ(other.write("After"), "ok");
            }
            EXPECT_EQ(textAtPath(path, "this", "after"), "2");
            if (c.other != Other::EndsWithoutWriting) {
                EXPECT_EQ(textAtPath(path, "other", "after"), "After");
            }
        }
        // The other program has ended: its close took nothing of this one's.
        EXPECT_EQ(textAtPath(path, "this", "after"), "2");
        EXPECT_EQ(RegistryStore::writeString(RegRoot::CurrentUser, "Software\\Writers\\This", "Last", "3"), kRegSuccess);
        RegistryStore::close();
        EXPECT_FALSE(QFile::exists(path + "-wal"));
        EXPECT_EQ(textAtPath(path, "this", "after"), "2");
        EXPECT_EQ(textAtPath(path, "this", "last"), "3");
        if (c.other != Other::EndsWithoutWriting) {
            EXPECT_EQ(textAtPath(path, "other", "after"), "After");
        }
        EXPECT_EQ(textAtPath(path, "this", "before"), QString()); // gone with the removed file
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }
}

namespace {

// Runs act whenever a connection opens a database read-only, as the
// confirmed write's read-back does, before it opens it: another program's
// write that lands between a commit and its read-back, every time.
struct BeforeEachReadBack {
    static inline sqlite3_vfs* s_real = nullptr;
    static inline std::function<void()> s_act;
    sqlite3_vfs shim{};
    explicit BeforeEachReadBack(std::function<void()> act)
    {
        s_real = sqlite3_vfs_find("unix");
        s_act = std::move(act);
        shim = *s_real;
        shim.zName = "halvtest-readback";
        shim.pNext = nullptr;
        shim.xOpen = [](sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
            if ((flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READONLY))
                s_act();
            return s_real->xOpen(s_real, name, file, flags, outFlags);
        };
        sqlite3_vfs_register(&shim, 1);
    }
    ~BeforeEachReadBack()
    {
        sqlite3_vfs_register(s_real, 1);
        sqlite3_vfs_unregister(&shim);
        s_act = nullptr;
    }
};

} // namespace

// Two programs write the same value at once, with different text: the
// other's write lands between this one's commit and its read-back. Both
// landed, so the confirmed write succeeds, and does not write over the
// other's later value. A value the file at the path lacks is still found.
TEST(RegistryStore, AValueAnotherProgramWroteSinceIsNoFailedSave)
{
    const QString key = QStringLiteral("Software\\Both");
    ASSERT_EQ(RegistryStore::writeValues(RegRoot::CurrentUser, key, {RegValue::fromString("Same", "start")}), kRegSuccess);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(RegistryStore::filePath()).constData(), &other, SQLITE_OPEN_READWRITE,
                              "unix"),
              SQLITE_OK);
    int written = 0;
    QString last;
    {
        BeforeEachReadBack between([&] {
            last = QStringLiteral("other %1").arg(++written);
            const std::string sql = "UPDATE vals SET data = CAST('" + last.toStdString()
                                    + "' || char(0) AS BLOB) WHERE fold = 'same'";
            EXPECT_EQ(sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        });
        EXPECT_EQ(RegistryStore::writeValuesConfirmed(RegRoot::CurrentUser, key, {RegValue::fromString("Same", "this")}),
                  kRegSuccess)
            << RegistryStore::lastError().toStdString();
    }
    sqlite3_close(other);
    ASSERT_GT(written, 0);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, key, "Same"), last);
}
