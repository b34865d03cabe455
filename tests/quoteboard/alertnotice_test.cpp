// The fired alert's notice, its reset dialog and the value texts.
#include "quoteboard/app/alertsnotice.h"
#include "quoteboard/app/appconstants.h"
#include "quoteboard/app/resetalert.h"
#include "quoteboard/core/alertvaluetext.h"
#include "quoteboard/core/firedalert.h"

#include "support/testenv.h"
#include "support/testfeed.h"

#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/recordingsoundplayer.h"
#include "platform/windowbus.h"
#include "platform/windowhandle.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace halv;

namespace {

// The field order matters to FiredAlert::Parse: operation text, symbol, fired value, last, bid,
// ask, the alert's own threshold, field name, and so on. The closing list holds other thresholds,
// with a "-" after each number, so in "10.000000--3.500000-" the second dash closes 10 and the
// third belongs to -3.5.
const QString kPriceFired = QStringLiteral(
    "greater than or equal to,MSFT,21.500000,21.500000,21.250000,21.750000,20.000000,Last,1,0,1,0,,me@example.com,1,"
    "10.000000--3.500000-25.000000-,");
// The operation text is empty here and the prices are zero. The %1 stands where the sound file
// goes, so a test must call arg() before parsing, with an empty string for no file.
const QString kNewsFired = QStringLiteral(",IBM,0.000000,0.000000,0.000000,0.000000,0.000000,News,2,1,0,0,%1,,0,,");

RecordingSoundPlayer& Sounds()
{
    // The cast to a reference throws std::bad_cast if another kind of player is installed, so a
    // wrong set-up ends the test at once instead of reading calls that were not recorded.
    auto& player = dynamic_cast<RecordingSoundPlayer&>(SoundPlayer::instance());
    return player;
}

// Shows the widget and leaves it shown. The callers rely on that: showing a notice starts its
// sound, and the reset dialog's later visibility check needs it on screen. A failed ASSERT here
// ends just this helper, and the calling test runs on.
void Shot(QWidget& w, const char* name)
{
    w.show();
    QTest::qWait(0);
    ASSERT_TRUE(w.grab().save(QDir(halvtest::outputDir()).filePath(QString::fromLatin1(name))));
}

} // namespace

TEST(AlertValue, TextsAsTheUserTypesThem)
{
    // An empty text counts as 0, while {} stands for a text that is refused. A minus sign covers
    // the fraction too: "-12 3/8" is -(12 + 0.375) = -12.375, not -11.625. The accepted values are
    // exact in binary, so plain equality is enough.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"", 0.0},        {"5", 5.0},          {"1/2", 0.5},        {" 12  3/8 ", 12.375}, {"12 3 / 8", 12.375},
        {"3/4", 0.75},    {"-12 3/8", -12.375}, {"-3 8/32", -3.25}, {"-0.5", -0.5},
        {"1/0", {}},      {"1//2", {}},         {"1 2 3", {}},      {"/5", {}},            {"5/", {}},
        {".", {}},        {"1..2", {}},         {"1./2", {}},       {"1/2/3", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlertValueText(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(AlertNotice, TextsSubjectAndOtherThresholds)
{
    // The notice puts the fired value 21.5 and the threshold 20 in the sentence and takes bid, ask
    // and last from their own fields, which is why the sample gives bid and ask values of their
    // own.
    const FiredAlert price = FiredAlert::Parse(kPriceFired);
    const QDateTime at(QDate(2024, 1, 5), QTime(9, 7));
    EXPECT_EQ(price.NoticeText(at),
              QStringLiteral("The symbol \"MSFT\" received a value of \"21.500000\" for field \"Last\" which is greater "
                             "than or equal to your alert of \"20.000000.\"\r\n\r\nFired on January 05 at 09:07.\r\n\r\n"
                             "Bid: 21.250000\r\nAsk: 21.750000\r\nLast: 21.500000"));
    EXPECT_EQ(price.Subject(), QStringLiteral("Halv Nyro alert: MSFT Last = 21.500000"));
    // Splitting at every "-" would lose the sign of -3.5, so this list checks the separator and
    // the minus sign side by side.
    EXPECT_EQ(price.OtherThresholds(), (std::vector<double>{10.0, -3.5, 25.0}));
    const FiredAlert news = FiredAlert::Parse(kNewsFired.arg(QString()));
    EXPECT_TRUE(news.IsNews());
    // The news text has no price lines, yet it keeps the blank line that would stand before them.
    EXPECT_EQ(news.NoticeText(at),
              QStringLiteral("The symbol \"IBM\" received a news story.\r\n\r\nFired on January 05 at 09:07.\r\n\r\n"));
    EXPECT_EQ(news.Subject(), QStringLiteral("Halv Nyro alert: IBM News"));
    EXPECT_TRUE(news.OtherThresholds().empty());
}

TEST(AlertNotice, ResetFollowsValueAndPercentAndRefusesADuplicate)
{
    DialogScript script;
    // The alert being reset stands at 10. The list holds thresholds that other alerts already use,
    // here 12, and a new value equal to one of them is refused.
    CResetAlert reset(QStringLiteral("MSFT"), QStringLiteral("Last"), 10.0, {12.0});
    auto* value = reset.findChild<QLineEdit*>(QStringLiteral("1057"));
    auto* percent = reset.findChild<QLineEdit*>(QStringLiteral("1055"));
    ASSERT_TRUE(value && percent);
    EXPECT_EQ(value->text(), QStringLiteral("10.000000"));
    percent->setFocus();
    // Selecting the old text first makes the typed digit replace it rather than join it.
    percent->selectAll();
    QTest::keyClicks(percent, QStringLiteral("5"));
    EXPECT_EQ(percent->text(), QStringLiteral("5.000000"));
    // Five percent of the starting value 10 is added: 10 * 1.05 = 10.5. The value is written with
    // four decimals, the percentage with six.
    EXPECT_EQ(value->text(), QStringLiteral("10.5000"));
    EXPECT_DOUBLE_EQ(reset.NewValue(), 10.5);
    Shot(reset, "quoteboard-reset-alert.png");

    // A letter or a minus sign is not taken.
    QTest::keyClicks(value, QStringLiteral("x-"));
    EXPECT_EQ(value->text(), QStringLiteral("10.5000"));
    // A spin click is one more of the value.
    reset.findChild<QSpinBox*>(QStringLiteral("1068"))->stepUp();
    EXPECT_EQ(value->text(), QStringLiteral("11.5000"));
    // The percentage is measured from the starting value and not from the last one shown: (11.5 -
    // 10) / 10 = 15 %.
    EXPECT_EQ(percent->text(), QStringLiteral("15.000000"));
    value->setText(QStringLiteral("12"));
    // The answer has to be scripted before accept(), because the message box opens inside that
    // call.
    script.answerMessageBox(IDOK);
    reset.accept();
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, QStringLiteral("For symbol\"MSFT,\" an alert of \"12.00\" already exists for field \"Last.\""));
    // A refused value leaves the dialog open, so the user can enter another one.
    EXPECT_TRUE(reset.isVisible());
    value->setText(QStringLiteral("13"));
    // No second answer is scripted, as 13 is not among the other thresholds and goes through.
    reset.accept();
    EXPECT_EQ(reset.result(), QDialog::Accepted);
}

TEST(AlertNotice, SoundOnceOrLoopedUntilClosedAndTheResetPosted)
{
    // The player is shared by the whole program, so calls left by an earlier test would spoil the
    // count of one below.
    Sounds().clear();
    QStringList resets;
    WindowHandle frame([&](MsgId msg, WParam w, LParam) -> LResult {
        if (msg == qbapp::WM_ALERT_RESET)
            if (const QString* text = WindowBus::messageText(w))
                resets << *text;
        return 0;
    });
    {
        // The block destroys the first notice before the news notice is made, so the later checks
        // of the player concern the second one.
        CAlertsNotice once(FiredAlert::Parse(kPriceFired), frame.hwnd());
        Shot(once, "quoteboard-alert-notice.png");
        ASSERT_EQ(Sounds().calls().size(), 1u);
        // The sample names no sound file, and the notice falls back on AlertSound().
        EXPECT_EQ(Sounds().calls()[0].file, CAlertsNotice::AlertSound());
        EXPECT_EQ(Sounds().calls()[0].how, SoundPlay::Wait);
        EXPECT_FALSE(once.findChild<QPushButton*>(QStringLiteral("286"))->isEnabled());
    }

    // A news alert with its own sound, looped: the reset stops it and posts the new value.
    const QString wave = CAlertsNotice::AlertSound();
    CAlertsNotice news(FiredAlert::Parse(kNewsFired.arg(wave)), frame.hwnd());
    QStringList stories;
    QObject::connect(&news, &CAlertsNotice::readStory, [&](const QString& s) { stories << s; });
    news.show();
    // The list of calls still holds the first notice's sound, so the newest entry is the one to
    // look at.
    EXPECT_EQ(Sounds().calls().back().how, SoundPlay::Loop);
    EXPECT_TRUE(Sounds().isPlaying());
    auto* read = news.findChild<QPushButton*>(QStringLiteral("286"));
    EXPECT_EQ(read->text(), QStringLiteral("Read Story"));
    read->click();
    EXPECT_EQ(stories, QStringList{QStringLiteral("IBM")});
    // The click on the reset button below stays inside the modal dialog until it closes. The timer
    // must therefore be set beforehand; it runs in the dialog's own event loop, finds the dialog
    // as the active modal widget and accepts it.
    QTimer::singleShot(0, [] {
        auto* reset = qobject_cast<CResetAlert*>(QApplication::activeModalWidget());
        ASSERT_NE(reset, nullptr);
        // A news alert has no threshold to change, so its value box is locked, and the text posted
        // later carries 0.000000.
        EXPECT_FALSE(reset->findChild<QLineEdit*>(QStringLiteral("1057"))->isEnabled());
        reset->accept();
    });
    news.findChild<QPushButton*>(QStringLiteral("287"))->click();
    EXPECT_FALSE(Sounds().isPlaying());
    EXPECT_FALSE(news.isVisible());
    // The reset reaches the frame as a message through the event loop, so the test has to wait for
    // it. The text holds symbol, alert index and new value, the form CAlertsMap::ResetAlert reads.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !resets.isEmpty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(resets.front(), QStringLiteral("IBM,0,0.000000"));
}

TEST(AlertNotice, MailGoesToTheRelayBeforeTheNoticeShows)
{
    halvtest::TestFeed feed{halvtest::TestFeed::Where::InProcess,
                            {"--manual-clock", "--news-interval", "0", "--login", "jdoe", "--account", "777"}};
    ASSERT_TRUE(feed.start()) << feed.why().toStdString();
    FiredAlert alert = FiredAlert::Parse(kPriceFired);
    // Replaces the 1 parsed from the sample, with which a notice plays its sound when shown.
    alert.sound = 0;
    for (bool omit : {false, true}) {
        alert.omitEmailBody = omit;
        CAlertsNotice notice(alert, kNoWindow);
        notice.SetAccount(QStringLiteral("jdoe"), QStringLiteral("777"));
        // Called directly, without showing the notice, which proves that the mail leaves during
        // initialisation.
        notice.OnInitDialog();
        // Both rounds use the same feed, and its mails are counted on: the first round's mail is
        // number 1, the second's number 2.
        const int n = omit ? 2 : 1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.mail(n).isEmpty(); }, halvtest::kWaitLimitMs));
        // A mail is the address, the subject and the body, each closed by a newline. When the body
        // is left out its newline remains, so the text then ends in two newlines.
        EXPECT_EQ(feed.mail(n), ("me@example.com\n" + notice.Subject() + "\n" + (omit ? QString() : notice.NoticeText())
                                 + "\n").toUtf8());
    }
}
