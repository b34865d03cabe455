// The About box: its version line, servers and counters that follow the document.
#include "scanner/doc/marketscandoc.h"
#include "scanner/frame/aboutdlg.h"

#include "feedwire/suiteconstants.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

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
    EXPECT_EQ(text(dialog, "1039"), "Scout Board Version " + CAboutDlg::GetFileVersionText());
    EXPECT_TRUE(text(dialog, "1036").startsWith("Level1 Server\t: 127.0.0.1 : "));
    EXPECT_EQ(text(dialog, "1035"), "Scan Server\t: ");
    EXPECT_EQ(text(dialog, "1040"), "Scan Msg Cnt\t: 0000000000");
    EXPECT_EQ(text(dialog, "1041"), "Level1 Msg Cnt\t: 0000000000");
    doc.OnScanResult("IBM");
    doc.OnScanResult("MSFT");
    EXPECT_TRUE(QTest::qWaitFor([&] { return text(dialog, "1040") == "Scan Msg Cnt\t: 0000000002"; }, 5000));
}

TEST(ScanAbout, WithoutADocumentKeepsTheTemplateTexts)
{
    CAboutDlg dialog(nullptr);
    EXPECT_EQ(text(dialog, "1039"), "Scout Board Version 1.0");
}

} // namespace
