// Chain replies longer than the lookup socket's first buffer: a chain of
// 6,000 symbols fills both grids, and one past the bound is said in the
// status bar instead of "Ready" over empty grids. The level-1 link is
// nyrolink's; the lookup port is a peer of the test's own.
#include "controls/optionchains/engine/optionchainsconstants.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/lookupsocket.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "controls/optionchains/window/optionchainsctrl.h"
#include "controls/optionchains/window/putsgrid.h"

#include "platform/windowmessages.h"
#include "support/floodpeer.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace halv;
using namespace halv::optionchains;

namespace {

std::string ChainReply(int calls, int puts)
{
    std::string line;
    for (int i = 0; i < calls; ++i)
        line += "IBM" + std::to_string(2400000 + i) + "C,";
    line += ":,";
    for (int i = 0; i < puts; ++i)
        line += "IBM" + std::to_string(2400000 + i) + "P,";
    return line + "\n";
}

class ChainLongReply : public ::testing::Test {
protected:
    void Open(const std::string& reply)
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        // The reply follows the window's request line.
        peer = std::make_unique<halvtest::FloodPeer>(halvtest::FloodPeer::Options{
            .afterLines = 1, .count = 2, .line = [reply](long i) { return i == 0 ? reply : std::string("!ENDMSG!\n"); }});
        halvtest::writeFeedPorts(feed.level1, feed.level2, peer->port(), feed.admin);
        host = std::make_unique<QWidget>();
        host->resize(1100, 560);
        control = new COptionchainsCtrl(host.get());
        control->setGeometry(host->rect());
        host->show();
        control->MainWindow()->SymbolBox()->setEditText(QStringLiteral("IBM"));
        sendMessage(control->hwnd(), WM_POPUP_RETURN_KEY);
    }
    QString Status() const { return control->MainWindow()->StatusPart(0)->text(); }

    halvtest::TestFeed feed{halvtest::TestFeed::Where::InProcess};
    std::unique_ptr<halvtest::FloodPeer> peer;
    std::unique_ptr<QWidget> host;
    COptionchainsCtrl* control = nullptr;
};

TEST_F(ChainLongReply, SixThousandSymbolsFillBothGrids)
{
    const std::string reply = ChainReply(3000, 3000);
    ASSERT_GT(reply.size(), 65536u);
    Open(reply);
    COptChainsMainDlg& chain = *control->MainWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == QLatin1String(kReplyDoneText); }, 30000))
        << Status().toStdString();
    // A fixed row above the symbols of each grid.
    EXPECT_EQ(chain.CallsGrid()->GetRowCount(), 3001);
    EXPECT_EQ(chain.PutsGrid()->GetRowCount(), 3001);
    EXPECT_EQ(chain.CallsGrid()->GetItemText(3000, 0), QStringLiteral("IBM2402999C"));
    EXPECT_EQ(chain.PutsGrid()->GetItemText(1, 0), QStringLiteral("IBM2400000P"));
}

TEST_F(ChainLongReply, AChainPastTheBoundIsSaidNotShownAsReady)
{
    const int each = CLookupSocket::kMaxReplyLine / 12 / 2 + 1000; // some 12 bytes a symbol
    Open(ChainReply(each, each));
    const QString said = QString::fromLatin1(kReplyTooLongText).arg(CLookupSocket::kMaxReplyLine >> 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == said; }, 30000)) << Status().toStdString();
    EXPECT_EQ(control->MainWindow()->CallsGrid()->GetRowCount(), control->MainWindow()->CallsGrid()->GetFixedRowCount());
}

} // namespace
