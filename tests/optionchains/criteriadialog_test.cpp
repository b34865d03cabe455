// "Options, Futures, Spreads Display Criteria": what a fresh profile shows,
// the enable rules, the three refusals, and what confirming stores.
#include "chainregistry.h"

#include "controls/optionchains/window/criteriadialog.h"

#include "platform/dialogscript.h"
#include "platform/oledatetime.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::optionchains;

namespace {

// Drives a CCriteriaDialog that is not put on screen: buttons are clicked by control id, then the
// enabled state, the refusal texts and the stored values are checked. SetUp calls OnInitDialog by
// hand, which fills the controls. Calls to confirm() press the button with id 1 and turn the
// outcome into one text, using the DialogScript member to see which message came up. Clicks build
// on one another within a test, so their order matters.
class CriteriaDialog : public ::testing::Test {
protected:
    void SetUp() override { dialog.OnInitDialog(); }
    QAbstractButton* button(int id) const { return dialog.findChild<QAbstractButton*>(QString::number(id)); }
    QWidget* control(int id) const { return dialog.findChild<QWidget*>(QString::number(id)); }
    bool enabled(std::initializer_list<int> ids) const
    {
        bool all = true;
        for (int id : ids)
            all = all && control(id)->isEnabled();
        return all;
    }
    // Not the opposite of enabled(): a group with some controls on and some off fails both, so a
    // half-switched group is caught either way.
    bool disabled(std::initializer_list<int> ids) const
    {
        bool none = true;
        for (int id : ids)
            none = none && !control(id)->isEnabled();
        return none;
    }
    // Confirms; the refusal's text, or empty when the dialog closed.
    QString confirm()
    {
        // Clears old messages, so that the last one found belongs to this click.
        script.clearShown();
        // An earlier confirmation would leave Accepted behind; after this reset only the click
        // below can set it.
        dialog.setResult(QDialog::Rejected);
        button(1)->click();
        const DialogRecord* shown = script.last();
        // A dialog that shows a message and closes all the same gives "closed after ...", which
        // matches neither a refusal nor the empty text of a plain confirmation.
        if (dialog.result() == QDialog::Accepted)
            return shown ? QStringLiteral("closed after ") + shown->text : QString();
        return shown ? shown->text : QStringLiteral("<kept open silently>");
    }
    static const std::initializer_list<int> kYears;
    static const std::initializer_list<int> kNearCount;
    static const std::initializer_list<int> kStrikeRange;
    static const std::initializer_list<int> kMoneyness;

    DialogScript script;
    CCriteriaDialog dialog;
};

// An initializer_list does not own its elements. As these are static objects, the arrays behind
// them last for the whole program.
const std::initializer_list<int> CriteriaDialog::kYears{352, 339, 353, 340};
const std::initializer_list<int> CriteriaDialog::kNearCount{357, 356, 355};
const std::initializer_list<int> CriteriaDialog::kStrikeRange{359, 345, 360, 344};
const std::initializer_list<int> CriteriaDialog::kMoneyness{361, 346, 362, 347};

TEST_F(CriteriaDialog, FreshProfileOpensOnOneNearMonthOfBothEquityOptions)
{
    // Taken from the clock, as the year boxes start at the current year. The end year can go up to
    // nine years later.
    const int year = OleDateTime::GetCurrentTime().GetYear();
    EXPECT_EQ(dialog.windowTitle(), "Options, Futures, Spreads Display Criteria");
    EXPECT_TRUE(button(314)->isChecked());
    EXPECT_TRUE(button(322)->isChecked() && button(323)->isChecked());
    EXPECT_TRUE(enabled({322, 323, 358, 341, 342, 343}));
    EXPECT_TRUE(button(324)->isChecked());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("356")->text(), "1");
    EXPECT_TRUE(enabled(kNearCount));
    EXPECT_TRUE(disabled(kYears));
    EXPECT_EQ(dialog.findChild<QSpinBox*>("339")->value(), year);
    EXPECT_EQ(dialog.findChild<QSpinBox*>("340")->value(), year);
    EXPECT_EQ(dialog.findChild<QSpinBox*>("340")->maximum(), year + 9);
    EXPECT_TRUE(button(341)->isChecked());
    EXPECT_TRUE(disabled(kStrikeRange) && disabled(kMoneyness));
    // The dialog has not been shown, so it is given its layout size before the picture is taken.
    dialog.adjustSize();
    EXPECT_TRUE(dialog.grab().save(halvtest::outputDir() + QStringLiteral("/optionchains-criteria.png")));
}

TEST_F(CriteriaDialog, TypeAndFilterButtonsEnableTheirControls)
{
    button(342)->click();
    EXPECT_TRUE(enabled(kStrikeRange) && disabled(kMoneyness));
    button(343)->click();
    EXPECT_TRUE(disabled(kStrikeRange) && enabled(kMoneyness));
    button(341)->click();
    EXPECT_TRUE(disabled(kStrikeRange) && disabled(kMoneyness));

    button(315)->click(); // Futures, near months still chosen
    EXPECT_TRUE(disabled({322, 323, 358, 341, 342, 343}));
    EXPECT_TRUE(disabled(kYears)) << "near months keep the years off";
    button(325)->click(); // All Months: near months off, years on
    EXPECT_FALSE(button(324)->isChecked());
    EXPECT_TRUE(enabled(kYears));
    EXPECT_TRUE(disabled(kNearCount));
    EXPECT_TRUE(button(327)->isChecked() && button(338)->isChecked());

    button(316)->click(); // Futures Options
    EXPECT_TRUE(enabled({322, 323}) && disabled({358, 341}));
    // Back on the first type the years go off again although All Months is still chosen: for this
    // type the month choice made earlier does not keep them on.
    button(314)->click();
    EXPECT_TRUE(enabled({322, 323, 358, 341}) && disabled(kYears));

    button(330)->click(); // April off: no longer all months
    EXPECT_FALSE(button(325)->isChecked());
    // A fresh dialog has the same type and near months with the years off, yet after this click
    // they are on. The enabled state thus depends on the order of clicks, not just on the final
    // choice.
    button(324)->click(); // Near Months: months cleared, count and years on
    EXPECT_FALSE(button(327)->isChecked());
    EXPECT_TRUE(enabled(kNearCount) && enabled(kYears));
}

// The refusals are provoked one after another on the same dialog, each after undoing the previous
// cause. The store stays empty throughout, so the checks must come before the first value is
// written.
TEST_F(CriteriaDialog, ThreeRefusalsKeepTheDialogOpen)
{
    button(322)->click();
    button(323)->click();
    EXPECT_EQ(confirm(), "Please select Calls, Puts, or both.");
    EXPECT_TRUE(chaintest::valueNames().isEmpty());

    button(322)->click();
    button(324)->click(); // near months off, no month checked
    EXPECT_EQ(confirm(), "Please select an Expiration Month.");

    button(324)->click();
    dialog.findChild<QLineEdit*>("356")->setText("5");
    EXPECT_EQ(confirm(), "Please enter a Near Month value from 1 to 4.");
    EXPECT_TRUE(chaintest::valueNames().isEmpty());

    // Four is the highest count accepted, and the same dialog can still be confirmed after three
    // refusals.
    dialog.findChild<QLineEdit*>("356")->setText("4");
    EXPECT_EQ(confirm(), "");
    EXPECT_EQ(chaintest::text(kNumNearMonths), "4");
}

TEST_F(CriteriaDialog, ConfirmedMonthsAreStoredWithTheRestInOrder)
{
    button(323)->click(); // calls only
    // Checking a month is enough to switch near months off: NearMonths is stored as 0 below
    // without a click on that button.
    button(329)->click(); // Mar
    button(332)->click(); // Jun
    button(342)->click();
    dialog.findChild<QLineEdit*>("345")->setText("95");
    dialog.findChild<QLineEdit*>("344")->setText("110.5");
    ASSERT_EQ(confirm(), "");
    EXPECT_EQ(chaintest::valueNames(),
              QStringList({"SecurityType", "CallsGridChecked", "PutsGridChecked", "NearMonths", "NumNearMonths",
                           "BinaryOptions", "AllMonths", "UseMonthString", "MonthString", "StartExpirationYear",
                           "EndExpirationYear", "Filter", "StartRange", "EndRange", "InTheMoney", "OutOfTheMoney"}));
    // Letters count from A for January here, so March is C and June is F. In a futures list F
    // stands for January, so the string can only be read together with the security type.
    EXPECT_EQ(chaintest::text(kMonthString), "CF");
    EXPECT_EQ(chaintest::text(kUseMonthString), "1");
    EXPECT_EQ(chaintest::text(kNearMonths), "0");
    EXPECT_EQ(chaintest::text(kFilter), "1");
    // Range limits are stored with six decimals, unlike the reals of the chain settings, where 5
    // is written as "5.".
    EXPECT_EQ(chaintest::text(kStartRange), "95.000000");
    EXPECT_EQ(chaintest::text(kEndRange), "110.500000");
    // Start and end year are both left at the current year, which gives a single year digit.
    EXPECT_EQ(dialog.Values().yearDigits.size(), 1);

    // Opened again, the dialog shows what was stored.
    CCriteriaDialog again;
    again.OnInitDialog();
    EXPECT_TRUE(again.findChild<QAbstractButton*>("329")->isChecked());
    EXPECT_TRUE(again.findChild<QAbstractButton*>("332")->isChecked());
    EXPECT_FALSE(again.findChild<QAbstractButton*>("330")->isChecked());
    EXPECT_FALSE(again.findChild<QAbstractButton*>("323")->isChecked());
    EXPECT_TRUE(again.findChild<QAbstractButton*>("342")->isChecked());
    // The strike boxes are on because the stored filter was loaded; no button has been clicked in
    // this second dialog.
    EXPECT_TRUE(again.findChild<QWidget*>("345")->isEnabled());
}

TEST_F(CriteriaDialog, FuturesMonthsUseTheFuturesLetters)
{
    button(317)->click(); // Futures Spreads
    button(324)->click(); // near months off
    button(327)->click(); // Jan
    button(338)->click(); // Dec
    ASSERT_EQ(confirm(), "");
    EXPECT_EQ(chaintest::text(kSecurityType), "fs");
    EXPECT_EQ(chaintest::text(kMonthString), "FZ");
}

} // namespace
