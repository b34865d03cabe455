// The news ticker window hosts the outside ticker control and keeps it over
// its whole client area.
#include "appbar/newstickerdlg.h"
#include "platform/controlhost.h"

#include <QResizeEvent>
#include <gtest/gtest.h>

TEST(NewsTickerDialog, HostsTheTickerControlOverItsClientArea)
{
    ASSERT_TRUE(halv::ControlHost::registerServer(QStringLiteral(HALV_CONTROLS_DIR "/halv_newscontrols.so")));
    CNewsTickerDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("News Ticker"));
    ASSERT_NE(dlg.Control(), nullptr);
    EXPECT_EQ(dlg.Control()->objectName(), QStringLiteral("1081"));
    dlg.resize(640, 40);
    dlg.show();
    EXPECT_EQ(dlg.Control()->geometry(), QRect(0, 0, 640, 40));
}

TEST(NewsTickerDialog, SaysSoWhenTheControlIsNotRegistered)
{
    CNewsTickerDlg dlg;
    EXPECT_EQ(dlg.Control(), nullptr);
    EXPECT_NE(dlg.findChild<QWidget*>(QStringLiteral("missing")), nullptr);
}
