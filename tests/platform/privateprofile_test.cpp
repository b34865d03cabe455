/*
 * Checks PrivateProfile at two levels: copying into a caller's buffer, with its cuts and closing
 * NULs, and reading and writing profile files in a temporary folder. The copy tests fill the
 * target with # first, so that a write beyond the given size shows. The file tests compare the
 * bytes on disk as well as what the read calls return, so an error made alike in writing and
 * reading cannot cancel itself out. No state is shared between the tests.
 */
#include "platform/privateprofile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using halv::PrivateProfile;

namespace {

// Takes exactly count characters, so NULs inside the buffer stay in the string and can be
// compared. The count must not exceed the buffer.
QString bufferText(const std::vector<QChar>& buffer, int count)
{
    return QString(buffer.data(), count);
}

// Opened without text mode, so CR LF and LF stay distinct. A file that cannot be opened looks the
// same as an empty one.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PrivateProfile, StringReadsAreCutAtTheBufferSize)
{
    const QString text = QStringLiteral("abcdef");
    struct Case {
        int size;
        int count;
    };
    // The size counts the closing NUL and the result does not: all six characters need a size of
    // 7, while a size of 4 takes abc and the NUL and returns 3.
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{4, 3}, Case{6, 5}, Case{7, 6}, Case{100, 6}}) {
        // One element more than the call is told of; it must still hold # afterwards.
        std::vector<QChar> buffer(size_t(c.size) + 1, QChar(u'#'));
        EXPECT_EQ(PrivateProfile::copyString(text, buffer.data(), c.size), c.count) << c.size;
        EXPECT_EQ(bufferText(buffer, c.count), text.left(c.count));
        EXPECT_EQ(buffer[size_t(c.count)], QChar(u'\0'));
        EXPECT_EQ(buffer[size_t(c.size)], QChar(u'#')) << "wrote past the buffer";
    }
    // A size of 0 has no room even for the NUL, so nothing may be written.
    QChar untouched(u'#');
    EXPECT_EQ(PrivateProfile::copyString(text, &untouched, 0), 0);
    EXPECT_EQ(untouched, QChar(u'#'));
}

TEST(PrivateProfile, ListReadsEndWithTwoNulsAndAreCutAtTheBufferSize)
{
    const QStringList items{QStringLiteral("ab"), QStringLiteral("cd")};
    const QString nul(QChar(u'\0'));
    struct Case {
        int size;
        int count;
        QString content; // the buffer up to and including the final NUL
    };
    // The whole list takes 7 places: ab, NUL, cd, NUL and the final NUL, which the count of 6
    // leaves out. When it is cut, the last two places are still NULs: a size of 6 keeps ab, NUL
    // and c and returns 4. A size of 1 has room for a single NUL.
    const Case cases[] = {
        {100, 6, "ab" + nul + "cd" + nul + nul},
        {7, 6, "ab" + nul + "cd" + nul + nul},
        {6, 4, "ab" + nul + "c" + nul + nul},
        {5, 3, "ab" + nul + nul + nul},
        {4, 2, "ab" + nul + nul},
        {3, 1, "a" + nul + nul},
        {2, 0, nul + nul},
        {1, 0, nul},
    };
    for (const Case& c : cases) {
        std::vector<QChar> buffer(size_t(c.size) + 1, QChar(u'#'));
        EXPECT_EQ(PrivateProfile::copyList(items, buffer.data(), c.size), c.count) << c.size;
        EXPECT_EQ(bufferText(buffer, int(c.content.size())), c.content) << c.size;
        EXPECT_EQ(buffer[size_t(c.size)], QChar(u'#')) << "wrote past the buffer";
    }
    // An empty list still ends with two NULs, though the count is 0.
    std::vector<QChar> empty(4, QChar(u'#'));
    EXPECT_EQ(PrivateProfile::copyList({}, empty.data(), 4), 0);
    EXPECT_EQ(bufferText(empty, 2), nul + nul);
}

TEST(PrivateProfile, WritesAndReadsOneValueAtATime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Income.prt"));
    const auto write = [&](const char* section, const char* key, const QString& value) {
        return PrivateProfile::writeString(QString::fromLatin1(section), QString::fromLatin1(key), value, path);
    };
    EXPECT_TRUE(write("Portfolio Name", "Portfolio Name", QStringLiteral("Income")));
    EXPECT_TRUE(write("Portfolio Info", "CurrentBalance", QStringLiteral("10.00")));
    EXPECT_TRUE(write("Portfolio Info", "OpeningBalance", QStringLiteral("5.00")));
    EXPECT_TRUE(write("Portfolio Info", "CurrentBalance", QStringLiteral("10.00")));
    // Longer than the 256 places the reads below offer, while the file must get all 300
    // characters.
    EXPECT_TRUE(write("IBM: Transaction #1", "Annotation", QString(300, QChar(u'x'))));
    // Another section has been added since: the key must go to the end of its own section, not of
    // the file.
    EXPECT_TRUE(write("Portfolio Info", "NumOfInvs", QStringLiteral("-2")));
    // Written out, this line would read back as key a with value b=1, so the key is refused and
    // the bytes below show no trace of it.
    EXPECT_FALSE(write("Portfolio Info", "a=b", QStringLiteral("1")));

    EXPECT_EQ(readBytes(path), QByteArray("[Portfolio Name]\r\n"
                                          "Portfolio Name=Income\r\n"
                                          "[Portfolio Info]\r\n"
                                          "CurrentBalance=10.00\r\n"
                                          "OpeningBalance=5.00\r\n"
                                          "NumOfInvs=-2\r\n"
                                          "[IBM: Transaction #1]\r\n"
                                          "Annotation=" + QByteArray(300, 'x') + "\r\n"));

    std::vector<QChar> buffer(256);
    // The names match though their case differs, and the 300 characters are cut to 255, the last
    // place being the NUL's.
    EXPECT_EQ(PrivateProfile::getString(QStringLiteral("ibm: TRANSACTION #1"), QStringLiteral("annotation"),
                                        QString(), buffer.data(), 256, path),
              255);
    EXPECT_EQ(PrivateProfile::getString(QStringLiteral("IBM: Transaction #1"), QStringLiteral("Annotation"),
                                        QString(), 256, path),
              QString(255, QChar(u'x')));
    EXPECT_EQ(PrivateProfile::getString(QStringLiteral("Portfolio Name"), QStringLiteral("Portfolio Name"),
                                        QStringLiteral("Default"), 256, path),
              QStringLiteral("Income"));
    // The section is missing, so the default comes back, without its trailing blanks.
    EXPECT_EQ(PrivateProfile::getString(QStringLiteral("Investment #1"), QStringLiteral("Investment Symbol"),
                                        QStringLiteral("Default  "), 256, path),
              QStringLiteral("Default"));
    EXPECT_EQ(PrivateProfile::getInt(QStringLiteral("Portfolio Info"), QStringLiteral("NumOfInvs"), 0, path), -2);
    EXPECT_EQ(PrivateProfile::getInt(QStringLiteral("Portfolio Info"), QStringLiteral("NumOfCashTrans"), 7, path), 7);

    const QString nul(QChar(u'\0'));
    int n = PrivateProfile::getSectionNames(buffer.data(), 256, path);
    // n leaves out the final NUL; n + 1 brings it into the comparison.
    EXPECT_EQ(bufferText(buffer, n + 1),
              "Portfolio Name" + nul + "Portfolio Info" + nul + "IBM: Transaction #1" + nul + nul);
    n = PrivateProfile::getKeyNames(QStringLiteral("portfolio info"), buffer.data(), 256, path);
    EXPECT_EQ(bufferText(buffer, n + 1), "CurrentBalance" + nul + "OpeningBalance" + nul + "NumOfInvs" + nul + nul);
    n = PrivateProfile::getSection(QStringLiteral("Portfolio Info"), buffer.data(), 256, path);
    EXPECT_EQ(bufferText(buffer, n + 1),
              "CurrentBalance=10.00" + nul + "OpeningBalance=5.00" + nul + "NumOfInvs=-2" + nul + nul);
    // Ten places hold eight characters and two NULs, so the cut falls inside the first key.
    n = PrivateProfile::getSection(QStringLiteral("Portfolio Info"), buffer.data(), 10, path);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(bufferText(buffer, 10), QStringLiteral("CurrentB") + nul + nul);
}

TEST(PrivateProfile, MissingFileReadsAsDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.prt"));
    std::vector<QChar> buffer(16, QChar(u'#'));
    EXPECT_EQ(PrivateProfile::getString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("Default"),
                                        buffer.data(), 16, path),
              7);
    EXPECT_EQ(bufferText(buffer, 8), QStringLiteral("Default") + QChar(u'\0'));
    EXPECT_EQ(PrivateProfile::getInt(QStringLiteral("S"), QStringLiteral("k"), 8, path), 8);
    EXPECT_EQ(PrivateProfile::getSectionNames(buffer.data(), 16, path), 0);
    // Reading must not create the file.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PrivateProfile, KeepsAnLfFileLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tech.wat"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // No carriage returns here: the lines set below must end in LF too, though a new file gets
        // CR LF.
        file.write("[QuoteboardName]\nQuoteboardName=Tech\n[Tech]\nAlerts=2\nAlertNumber0=a\nAlertNumber1=b\n");
    }
    EXPECT_TRUE(PrivateProfile::writeString(QStringLiteral("Tech"), QStringLiteral("Alerts"), QStringLiteral("1"), path));
    EXPECT_TRUE(PrivateProfile::writeString(QStringLiteral("Tech"), QStringLiteral("AlertNumber0"), QStringLiteral("c"), path));
    // Keys not written again stay.
    EXPECT_EQ(readBytes(path),
              QByteArray("[QuoteboardName]\nQuoteboardName=Tech\n[Tech]\nAlerts=1\nAlertNumber0=c\nAlertNumber1=b\n"));
}

TEST(PrivateProfile, WriteFailuresAreReported)
{
    QTemporaryDir dir;
    // The folders on the way are missing, and the write does not make them.
    EXPECT_FALSE(PrivateProfile::writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"),
                                             dir.filePath(QStringLiteral("no/such/file.prt"))));
    EXPECT_FALSE(PrivateProfile::writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), dir.path()));
}
