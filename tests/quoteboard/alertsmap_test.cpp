// Alerts: operations, firing once, the merge rule, the fired text and
// "Alerts=" in its full and short forms.
#include "platform/windowbus.h"
#include "platform/windowhandle.h"
#include "quoteboard/core/alertsmap.h"
#include "quoteboard/core/columnmap.h"

#include "support/qtprint.h"
#include "support/testenv.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace halv;

namespace {

constexpr int kLast = 1; // catalogue rows
constexpr int kBid = 28;

// The two flags at the end are easy to swap: the first skips zero values, the second enables the
// alert. Sound, file and mail stay at the defaults of A_INFO, and tests that need them set them
// afterwards.
CAlertsMap::A_INFO Alert(int field, int operation, double threshold, bool skipZero = true, bool enabled = true)
{
    CAlertsMap::A_INFO a;
    a.field = field;
    a.operation = operation;
    a.threshold = threshold;
    a.skipZeroValues = skipZero;
    a.enabled = enabled;
    return a;
}

} // namespace

TEST(Alerts, Operations)
{
    // The threshold is 10 throughout. nextafter gives the smallest double above 10, so the
    // equality test has no tolerance. Operation 7 is unknown and does not fire, even for a value
    // equal to the threshold.
    const struct {
        int operation;
        double value;
        bool fires;
    } cases[] = {
        {kEqualTo, 10.0, true},         {kEqualTo, std::nextafter(10.0, 11.0), false},
        {kGreaterThan, 10.5, true},     {kGreaterThan, 10.0, false},
        {kGreaterOrEqual, 10.0, true},  {kLessThan, 9.0, true},
        {kLessThan, 10.0, false},       {kLessOrEqual, 10.0, true},
        {7, 10.0, false},
    };
    for (const auto& c : cases) {
        // A fresh map for each case, because an alert that has fired stays quiet until it is
        // reset.
        CAlertsMap alerts;
        alerts.AddAlert(QStringLiteral("IBM"), Alert(kLast, c.operation, 10.0), CAlertsMap::kLive);
        EXPECT_EQ(alerts.CheckAlert(QStringLiteral("IBM"), 0, c.value, 0, 0, 0), c.fires)
            << c.operation << " " << c.value;
        // Fires once.
        EXPECT_FALSE(alerts.CheckAlert(QStringLiteral("IBM"), 0, c.value, 0, 0, 0));
    }
    EXPECT_EQ(GetOperationText(2), QStringLiteral("greater than or equal to"));
    // An unknown operation has an empty text, but its symbol falls back to "=". Parsing an unknown
    // word likewise gives kEqualTo instead of an error.
    EXPECT_EQ(GetOperationText(9), QString());
    EXPECT_EQ(GetOperationSymbol(9), QStringLiteral("="));
    EXPECT_EQ(ParseOperation(QStringLiteral("<=")), kLessOrEqual);
    EXPECT_EQ(ParseOperation(QStringLiteral("less than")), kLessThan);
    EXPECT_EQ(ParseOperation(QStringLiteral("bogus")), kEqualTo);
}

TEST(Alerts, ZeroSkipResetAndMerge)
{
    CAlertsMap alerts;
    const QString ibm = QStringLiteral("IBM");
    // Alerts 1 and 2 differ just in the zero flag and still count as two, so the indices used
    // below are 0, 1 and 2.
    alerts.AddAlert(ibm, Alert(kLast, kGreaterThan, 10.0), CAlertsMap::kLive);
    alerts.AddAlert(ibm, Alert(kLast, kLessThan, 10.0, true), CAlertsMap::kLive);
    alerts.AddAlert(ibm, Alert(kLast, kLessThan, 10.0, false), CAlertsMap::kLive);
    EXPECT_FALSE(alerts.CheckAlert(ibm, 0, 0.0, 0, 0, 0));
    // Zero is less than 10, yet alert 1 skips zero values. Alert 2 has the same threshold without
    // the flag and fires.
    EXPECT_FALSE(alerts.CheckAlert(ibm, 1, 0.0, 0, 0, 0));
    EXPECT_TRUE(alerts.CheckAlert(ibm, 2, 0.0, 0, 0, 0));
    // An index past the symbol's alerts or a symbol without alerts gives false and no failure.
    EXPECT_FALSE(alerts.CheckAlert(ibm, 5, 20.0, 0, 0, 0));
    EXPECT_FALSE(alerts.CheckAlert(QStringLiteral("NONE"), 0, 20.0, 0, 0, 0));

    EXPECT_TRUE(alerts.CheckAlert(ibm, 0, 11.0, 0, 0, 0));
    // Firing clears the enabled flag of alert 0. Alert 1 has not fired, so the symbol as a whole
    // may still have an enabled alert.
    EXPECT_FALSE(alerts.HasEnabledAlert(ibm) && alerts.Alert(ibm, 0, CAlertsMap::kLive)->enabled);
    // The text is symbol, alert index and new threshold, and the symbol comes back as the result.
    // The reset also arms the alert again: with the threshold at 20.5, 11 no longer fires it but
    // 21 does.
    EXPECT_EQ(alerts.ResetAlert(QStringLiteral("IBM,0,20.5")), ibm);
    EXPECT_EQ(alerts.Alert(ibm, 0, CAlertsMap::kLive)->threshold, 20.5);
    EXPECT_FALSE(alerts.CheckAlert(ibm, 0, 11.0, 0, 0, 0));
    EXPECT_TRUE(alerts.CheckAlert(ibm, 0, 21.0, 0, 0, 0));

    // Merge: an equal alert only sets enabled.
    CAlertsMap merge;
    merge.AddAlert(ibm, Alert(kBid, kGreaterOrEqual, 5.0, true, true), CAlertsMap::kLive);
    // Same field, operation, threshold and zero flag as the alert before, so it counts as equal.
    // The differing sound of 2 is there to show that it is not taken over.
    CAlertsMap::A_INFO again = Alert(kBid, kGreaterOrEqual, 5.0, true, false);
    again.sound = 2;
    merge.AddAlert(ibm, again, CAlertsMap::kLive);
    EXPECT_EQ(merge.GetAlertCount(ibm, CAlertsMap::kLive), 1);
    // The merge takes enabled from the newcomer even when that switches the alert off; the sound
    // stays 0.
    EXPECT_FALSE(merge.Alert(ibm, 0, CAlertsMap::kLive)->enabled);
    EXPECT_EQ(merge.Alert(ibm, 0, CAlertsMap::kLive)->sound, 0);
    // The zero flag is part of the comparison, so a different flag makes a second alert.
    merge.AddAlert(ibm, Alert(kBid, kGreaterOrEqual, 5.0, false), CAlertsMap::kLive);
    EXPECT_EQ(merge.GetAlertCount(ibm, CAlertsMap::kLive), 2);

    // The edit table: copied, changed, and the live one untouched.
    merge.CopyAlerts(CAlertsMap::kEdit);
    merge.RemoveAlert(ibm, 0, CAlertsMap::kEdit);
    EXPECT_EQ(merge.GetAlertCount(ibm, CAlertsMap::kEdit), 1);
    // GetAlert reads the edit table: index 1 has no value there, although the live table still
    // holds two alerts. After the removal the remaining alert has moved down to index 0.
    EXPECT_TRUE(merge.GetAlert(ibm, 0).has_value());
    EXPECT_FALSE(merge.GetAlert(ibm, 1).has_value());
    EXPECT_EQ(merge.GetAlertCount(ibm, CAlertsMap::kLive), 2);
    merge.RemoveAlert(ibm, 0, CAlertsMap::kEdit);
    EXPECT_EQ(merge.GetAlertCount(ibm, CAlertsMap::kEdit), 0);
    merge.RemoveSymbolAlerts(ibm, CAlertsMap::kLive);
    EXPECT_FALSE(merge.HasEnabledAlert(ibm));
}

TEST(Alerts, FiredTextReachesTheFrame)
{
    CColumnMap columns;
    // The column map lets the alert name its field in the fired text, which says "Last" and not a
    // row number.
    CAlertsMap alerts(&columns);
    QStringList got;
    WindowHandle frame([&](MsgId msg, WParam w, LParam) -> LResult {
        if (msg == WM_ALERT_FIRED)
            if (const QString* text = WindowBus::messageText(w))
                got << *text;
        return 0;
    });
    // Set before the check, as this window is where the fired text is sent.
    alerts.SetFrameWindow(frame.hwnd());
    const QString ibm = QStringLiteral("IBM");
    CAlertsMap::A_INFO a = Alert(kLast, kGreaterOrEqual, 20.0);
    a.sound = 2;
    a.soundFile = QStringLiteral("/snd/ding.wav");
    a.emailAddress = QStringLiteral("me@example.com");
    a.sendEmail = true;
    // The alerts around the fired one test which thresholds are passed on. Of the four, the fired
    // text lists 10 alone: alert 2 has the fired alert's own threshold of 20, and alert 3 watches
    // another field.
    alerts.AddAlert(ibm, Alert(kLast, kLessThan, 10.0), CAlertsMap::kLive);
    alerts.AddAlert(ibm, a, CAlertsMap::kLive);
    alerts.AddAlert(ibm, Alert(kLast, kLessThan, 20.0), CAlertsMap::kLive);
    alerts.AddAlert(ibm, Alert(kBid, kLessThan, 30.0), CAlertsMap::kLive);
    // After the symbol and the alert index come the checked value, then last, bid and ask, in the
    // order in which they appear in the text.
    ASSERT_TRUE(alerts.CheckAlert(ibm, 1, 21.5, 21.5, 21.25, 21.75));
    // The text arrives through the event loop, not during CheckAlert, so the test has to wait for
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.isEmpty(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(got.at(0), QStringLiteral("greater than or equal to,IBM,21.500000,21.500000,21.250000,21.750000,"
                                        "20.000000,Last,2,0,1,0,/snd/ding.wav,me@example.com,1,10.000000-,"));
}

TEST(Alerts, AlertsValue)
{
    CColumnMap columns;
    CAlertsMap alerts(&columns);
    // An entry is symbol, colon, field name, operation, threshold and enabled, then optional
    // parts. Parts left out take defaults: "MSFT:Last,<,20,TRUE" gains TRUE for the zero flag and
    // 0 for the sound. The mail address comes last and takes the rest of the entry, so the comma
    // in "a@b,c" survives.
    alerts.ReadAlerts(u"IBM:Last,>=,120.5,TRUE,TRUE,1,FALSE,,FALSE,FALSE,;"
                      u"MSFT:Last,<,20,TRUE;"
                      u"MSFT:Bid,>,1,FALSE,FALSE;"
                      u"AAPL:News,=,1,TRUE;"
                      u"DELL:Latest Headline,=,1,FALSE;"
                      u":Last,>,1,TRUE;"
                      u"X:Nothing,>,1,TRUE;"
                      u"Y:Ask,>,2,TRUE,FALSE,2,TRUE,/a.wav,TRUE,TRUE,a@b,c");
    // The symbols come out in alphabetical order, while the two MSFT alerts keep the order in
    // which they were read. The name "News" is read as well, but is written as "Latest Headline".
    EXPECT_EQ(alerts.WriteAlerts(),
              QStringLiteral("AAPL:Latest Headline,=,1.000000,TRUE,TRUE,0,FALSE,,FALSE,FALSE,;"
                             "DELL:Latest Headline,=,1.000000,FALSE,TRUE,0,FALSE,,FALSE,FALSE,;"
                             "IBM:Last,>=,120.500000,TRUE,TRUE,1,FALSE,,FALSE,FALSE,;"
                             "MSFT:Last,<,20.000000,TRUE,TRUE,0,FALSE,,FALSE,FALSE,;"
                             "MSFT:Bid,>,1.000000,FALSE,FALSE,0,FALSE,,FALSE,FALSE,;"
                             "Y:Ask,>,2.000000,TRUE,FALSE,2,TRUE,/a.wav,TRUE,TRUE,a@b,c;" // the address as stored
                             // Not understood: kept as they stood, after the others.
                             ":Last,>,1,TRUE;X:Nothing,>,1,TRUE;"));
    // One entry has no symbol and the other names an unknown field. They are kept without their
    // closing semicolon, so that saving does not lose them.
    EXPECT_EQ(alerts.KeptEntries(), (QStringList{QStringLiteral(":Last,>,1,TRUE"), QStringLiteral("X:Nothing,>,1,TRUE")}));
    EXPECT_EQ(alerts.Alert(QStringLiteral("AAPL"), 0, CAlertsMap::kLive)->field, 142);
    CAlertsMap again(&columns);
    again.ReadAlerts(alerts.WriteAlerts());
    // Reading the written text and writing it again must change nothing, the kept entries
    // included; otherwise the setting would drift with each save.
    EXPECT_EQ(again.WriteAlerts(), alerts.WriteAlerts());
}
