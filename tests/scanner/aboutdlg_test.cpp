// The About box: its version line, servers and counters that follow the document.
#include "scanner/doc/marketscandoc.h"
#include "scanner/frame/aboutdlg.h"

#include "support/testenv.h"

#include "feedwire/suiteconstants.h"
#include "platform/productversion.h"

#include <QDir>
#include <QFile>

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

// This test program carries the version as the scan program does, so the
// About box reads it from the running program's own file.
HALV_EMBED_PRODUCT_VERSION(HALV_SUITE_VERSION);

using namespace halv;
using namespace halv::scan;

namespace {

QString text(const CAboutDlg& dialog, const char* id)
{
    return dialog.findChild<QLabel*>(QString::fromLatin1(id))->text();
}

TEST(ScanAbout, ShowsTheVersionServersAndAdvancingCounters)
{
    CMarketScanDoc doc;
    CAboutDlg dialog(&doc);
    dialog.show();
    EXPECT_EQ(text(dialog, "1039"), "Scout Board Version " + QString::fromLatin1(kSuiteVersion));
    EXPECT_TRUE(text(dialog, "1036").startsWith("Level1 Server\t: 127.0.0.1 : "));
    EXPECT_EQ(text(dialog, "1035"), "Scan Server\t: ");
    EXPECT_EQ(text(dialog, "1040"), "Scan Msg Cnt\t: 0000000000");
    EXPECT_EQ(text(dialog, "1041"), "Level1 Msg Cnt\t: 0000000000");
    doc.OnScanResult("IBM");
    doc.OnScanResult("MSFT");
    EXPECT_TRUE(QTest::qWaitFor([&] { return text(dialog, "1040") == "Scan Msg Cnt\t: 0000000002"; }, halvtest::kWaitLimitMs));
}

// The scan program's own file names the suite's version; a file without one is "Unknown".
TEST(ScanAbout, VersionOfTheScanProgramFile)
{
    EXPECT_EQ(CAboutDlg::GetFileVersionText(halvtest::binPath(QStringLiteral("scan"))),
              QString::fromLatin1(kSuiteVersion));
    EXPECT_EQ(CAboutDlg::GetFileVersionText(halvtest::binPath(QStringLiteral("nosuchprogram"))),
              QStringLiteral("Unknown"));
}

struct VersionCase {
    const char* name;
    QByteArray bytes;
    const char* text;
};

class ScanAboutVersions : public testing::TestWithParam<VersionCase> {};

TEST_P(ScanAboutVersions, ReadAsPointsWithoutBlanks)
{
    const QString path = QDir(halvtest::tempRoot()).filePath(QStringLiteral("program"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().bytes);
    file.close();
    EXPECT_EQ(CAboutDlg::GetFileVersionText(path).toStdString(), GetParam().text);
}

// The marker is joined at run time: whole in this file's text it would be
// the first marker found in this very program.
const QByteArray kMarker = QByteArray("HALV_PRODUCT_") + "VERSION=";

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanAboutVersions,
    testing::Values(VersionCase{"Points", "\x7f" "ELF.." + kMarker + QByteArray("2.5.0.1\0rest", 12), "2.5.0.1"},
                    VersionCase{"CommasAndBlanks", kMarker + QByteArray("2, 5, 0, 1\0", 11), "2.5.0.1"},
                    VersionCase{"NoMarker", QByteArray("just bytes"), "Unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanAbout, WithoutADocumentKeepsTheTemplateTexts)
{
    CAboutDlg dialog(nullptr);
    EXPECT_EQ(text(dialog, "1039"), "Scout Board Version 1.0");
}

} // namespace
