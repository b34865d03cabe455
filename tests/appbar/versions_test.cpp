// Version texts: the comparison, and the versions embedded in program files.
#include "appbar/productversion.h"
#include "feedwire/suiteconstants.h"
#include "platform/productversion.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(CompareVersions, PartByPart)
{
    struct Row {
        const char* a;
        const char* b;
        int expected;
    };
    const Row rows[] = {
        {"4.9.0.0", "4.8.2.1", 1},  // a newer minimum: mismatch
        {"4.9", "4.9.0.0", -1},     // fewer parts: smaller, so accepted
        {"4.9.0.0", "4.9", 1},      // more parts: greater, so a mismatch
        {"2.11", "2.11.0", -1},
        {"2.11.5.0", "2.11.5.0", 0},
        {"2.11.10", "2.11.9", 1},   // numbers, not texts
        {"10.0", "9.99", 1},
        {"", "5.2.0.0", -1},        // no minimum passes everything
        {"", "", 0},
        {"4.9", "?.?.?.?", 1},      // unknown parts count 0
        {"0.0.0.0", "?.?.?.?", 0},
        {".5", "0.5", -1},          // a leading dot is part of the head: atoi(".5") = 0, no rest
        {"3.x.1", "3.0.1", 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CompareVersions(QString::fromLatin1(r.a), QString::fromLatin1(r.b)), r.expected)
            << r.a << " vs " << r.b;
        EXPECT_EQ(CompareVersions(QString::fromLatin1(r.b), QString::fromLatin1(r.a)), -r.expected)
            << r.b << " vs " << r.a;
    }
}

TEST(ProductVersion, ReadFromTheFileBytes)
{
    const QString dir = halvtest::tempRoot() + QStringLiteral("/versions");
    QDir().mkpath(dir);
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QByteArray marker = QByteArray("HALV_PRODUCT") + "_VERSION=";
    // A prefix without a version (the scanner's own text) is passed over.
    const QString plain = write(QStringLiteral("plain"), QByteArray("junk") + marker + '\0' + "more"
                                                             + marker + QByteArray("4, 8, 2, 1\0tail", 15));
    EXPECT_EQ(GetFileProductVersion(plain), QStringLiteral("4.8.2.1"));
    const QString none = write(QStringLiteral("none"), QByteArray("no marker here"));
    EXPECT_EQ(GetFileProductVersion(none), QStringLiteral("?.?.?.?"));
    const QString unterminated = write(QStringLiteral("cut"), marker + "1.2.3");
    EXPECT_EQ(GetFileProductVersion(unterminated), QStringLiteral("?.?.?.?"));
    EXPECT_EQ(GetFileProductVersion(dir + QStringLiteral("/missing")), QStringLiteral("?.?.?.?"));
}

TEST(ProductVersion, ProgramsCarryTheirVersions)
{
    EXPECT_EQ(GetOwnProductVersion(), QStringLiteral(HALV_SUITE_VERSION));
    EXPECT_EQ(GetFileProductVersion(halvtest::binPath(QStringLiteral("halvnyro"))), QStringLiteral(HALV_SUITE_VERSION));
    const QString feed = GetFileProductVersion(halvtest::binPath(QStringLiteral("nyrolink")));
    EXPECT_NE(feed, QStringLiteral("?.?.?.?"));
    EXPECT_EQ(CompareVersions(feed, QStringLiteral("5.0")), 1) << feed.toStdString();
}
