// Alerts against nyrolink: type-4 alerts on an option's "Last", stored
// before its chain is requested, fire when the feed moves the price: the
// notices cascade from the chain window's corner, the sound is played, the
// records turn to "N" in the key, and "Reset Alert" enables one again.
#include "chainregistry.h"

#include "controls/optionchains/engine/alertconstants.h"
#include "controls/optionchains/window/alerttriggereddlg.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "controls/optionchains/window/optionchainsctrl.h"

#include "outside/grid/gridctrl.h"
#include "platform/recordingsoundplayer.h"
#include "platform/windowmessages.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::optionchains;

namespace {

// Runs the chain control against a feed process whose clock the test steps by hand, and follows
// three alerts from stored records to notices on screen. The first request supplies an option
// symbol from the grid, the records are then written for that symbol, and the second request loads
// them into the chain. Stepping the feed afterwards moves prices until the notices open, and their
// places, the recorded sounds and the rewritten records are compared. The order matters: records
// stored after the second request would not be loaded by it.
class AlertLive : public ::testing::Test {
protected:
    AlertLive()
        : feed(halvtest::TestFeed::Where::Process,
               {"--manual-clock", "--news-interval", "0", "--start",
                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 09:30:00"))})
    {
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so the test does not
        // run with control still null.
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        host = std::make_unique<QWidget>();
        host->resize(1100, 560);
        host->move(40, 30);
        control = new COptionchainsCtrl(host.get());
        control->setGeometry(host->rect());
        host->show();
    }
    void request(const QString& text) const
    {
        control->MainWindow()->SymbolBox()->setEditText(text);
        sendMessage(control->hwnd(), WM_POPUP_RETURN_KEY);
        QLabel* status = control->MainWindow()->StatusPart(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() == "Ready"; }, halvtest::kWaitLimitMs)) << status->text().toStdString();
    }
    static QList<CAlertTriggeredDlg*> notices()
    {
        QList<CAlertTriggeredDlg*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* notice = qobject_cast<CAlertTriggeredDlg*>(w); notice && notice->isVisible())
                shown << notice;
        return shown;
    }
    // Declared first and so destroyed last: the host goes before the feed it was served by.
    halvtest::TestFeed feed;
    std::unique_ptr<QWidget> host;
    COptionchainsCtrl* control = nullptr;
};

TEST_F(AlertLive, ThreeAlertsOnOneLineCascadeSoundAndReset)
{
    COptChainsMainDlg& chain = *control->MainWindow();
    request("IBM");
    CGridCtrl* calls = chain.CallsGrid();
    // Row 0 is the header, so a count above 1 means at least one option, whose symbol is in column
    // 0.
    ASSERT_GT(calls->GetRowCount(), 1);
    const QString option = calls->GetItemText(1, 0);

    // Stored before the chain is asked for again, which loads them.
    const QString watched = "When the value of ,Call " + option + ",Last,is ,>,the value ,";
    chaintest::store("IBM-NumberOfAlerts", "3");
    // The limits 0, 0.001 and 0.0001 differ, yet a Last of one cent is already above all three.
    chaintest::store("IBM-Alert-0", "Y,4," + watched + "0");
    chaintest::store("IBM-Alert-1", "Y,4," + watched + "0.001");
    chaintest::store("IBM-Alert-2", "Y,4," + watched + "0.0001");
    auto& sounds = static_cast<RecordingSoundPlayer&>(SoundPlayer::instance());
    // The recorder is a process-wide instance, so the sounds are counted from here and not from
    // zero.
    const size_t soundsBefore = sounds.calls().size();
    request("IBM");
    ASSERT_EQ(chain.Alerts().size(), 3);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            feed.step(5);
            return notices().size() == 3;
        },
        60000))
        << "no alerts fired";
    const QPoint corner = chain.mapToGlobal(QPoint(0, 0));
    QList<CAlertTriggeredDlg*> shown = notices();
    // The order of top-level widgets is not defined. The cascade moves 20 pixels a notice, so
    // sorting by x gives offsets 20, 40 and 60.
    std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->pos().x() < b->pos().x(); });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i]->pos(), corner + QPoint(20 * (i + 1), 20 * (i + 1))) << i;
        EXPECT_TRUE(shown[i]->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(shown[i]->TradeNow()->isVisible());
    }
    EXPECT_EQ(shown[0]->Sheet()->text(), "When the value of  Call " + option + " Last is  > the value  0");
    ASSERT_EQ(sounds.calls().size(), soundsBefore + 3);
    EXPECT_EQ(sounds.calls().back().file, QString::fromLatin1(kAlertSoundFile));
    for (const char* name : {"IBM-Alert-0", "IBM-Alert-1", "IBM-Alert-2"})
        EXPECT_TRUE(chaintest::text(name).startsWith("N,4,")) << name;
    shown[0]->grab().save(halvtest::outputDir() + QStringLiteral("/optionchains-alert-notice.png"));

    // OK with "Reset Alert" enables that one alert again; without, it stays off.
    shown[0]->ResetAlert()->setChecked(true);
    shown[0]->accept();
    shown[1]->accept();
    EXPECT_EQ(chaintest::text("IBM-Alert-0"), "Y,4," + watched + "0");
    EXPECT_TRUE(chaintest::text("IBM-Alert-1").startsWith("N,4,"));
    // Three alerts fired and one was reset, so one is enabled again.
    EXPECT_TRUE(chain.StatusPart(0)->text().endsWith("1 Enabled Alerts")) << chain.StatusPart(0)->text().toStdString();
    shown[2]->close();
}

} // namespace
