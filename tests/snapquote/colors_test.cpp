// The colours dialog from the window's command: a swatch picked and OK
// recolours every cell and saves; Cancel keeps everything, even after a pick.
#include "common/colorswatch.h"
#include "controls/snapquote/bksnapquotectrl.h"
#include "controls/snapquote/snapquotecolorsdlg.h"
#include "controls/snapquote/snapquotedlg.h"
#include "platform/dialogscript.h"
#include "platform/modalwatcher.h"
#include "platform/registrystore.h"
#include "support/testenv.h"

#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::snapquote;

namespace {

class SnapQuoteColors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No feed: the link's connect fails quietly.
        halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(), halvtest::freePort());
        RegDeleteTree(HKEY_CURRENT_USER, SnapQuoteSettingsKey::KeyPath());
        host.resize(kHostWidth, kHostHeightWithFundamentals);
        control = new CBkSnapQuoteCtrl(&host);
    }
    // Runs the colours command; inside the dialog, a double click on the
    // background swatch picks the scripted colour, then OK or Cancel.
    void runColors(bool ok)
    {
        DialogScript script;
        script.answerColor(QColor(1, 2, 3));
        ModalWatcher watcher([ok](QWidget* dialog) {
            auto* colors = qobject_cast<SnapQuoteColorsDlg*>(dialog);
            ASSERT_TRUE(colors);
            QTest::mouseDClick(colors->Swatch(229), Qt::LeftButton);
            EXPECT_EQ(colors->Colors().background, 0x030201u);
            ok ? colors->accept() : colors->reject();
        });
        control->Child()->OnCommand(ID_COLORS);
        EXPECT_TRUE(watcher.fired());
    }
    QWidget host;
    CBkSnapQuoteCtrl* control = nullptr;
};

TEST(ColorSwatch, ColorRefRoundTrip)
{
    EXPECT_EQ(CColorSwatch::ToColorRef(Qt::green), 65280u);
    EXPECT_EQ(CColorSwatch::ToQColor(255), QColor(Qt::red));
    EXPECT_EQ(CColorSwatch::ToColorRef(CColorSwatch::ToQColor(0x123456)), 0x123456u);
}

TEST_F(SnapQuoteColors, CancelKeepsEverything)
{
    runColors(false);
    EXPECT_EQ(control->Child()->Settings().colors.background, kDefaultBackground);
    EXPECT_EQ(control->Child()->Grid()->GetItemBkColour(5, 1), QColor(Qt::white));
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, SnapQuoteSettingsKey::KeyPath(), "BackColor"));
}

TEST_F(SnapQuoteColors, OkRecoloursEveryCellAndSaves)
{
    runColors(true);
    EXPECT_EQ(control->Child()->Settings().colors.background, 0x030201u);
    for (int r : {0, 5, 40})
        for (int c = 0; c < kGridColumns; ++c)
            EXPECT_EQ(control->Child()->Grid()->GetItemBkColour(r, c), QColor(1, 2, 3)) << r << "," << c;
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, SnapQuoteSettingsKey::KeyPath(), "BackColor"),
              QString::number(0x030201));
}

} // namespace
