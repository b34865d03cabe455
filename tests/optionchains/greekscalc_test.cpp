// The greeks calculator: validation, the textbook prices, result codes and
// bad inputs that never show as a price, opening on a row; the greeks page's
// refusals; the screenshot.
#include "controls/optionchains/engine/greeksconstants.h"
#include "controls/optionchains/window/chaingreeks.h"
#include "controls/optionchains/window/greekscalcdlg.h"
#include "controls/optionchains/window/greekspage.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "controls/optionchains/window/putsgrid.h"

#include "platform/dialogscript.h"
#include "support/testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

using namespace halv;
using namespace halv::optionchains;

namespace {

// Each test starts from the same option: stock and strike at 100, one year, 5 % interest, 20 %
// volatility. The dialog is worked through its widgets, found by object name, which is the
// control's id in decimal; tests change a field or a combo and then call calculate().
class GreeksCalculator : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog = new CGreeksCalcDlg;
        // The members are filled before OnInitDialog, so a test can calculate at once without
        // typing. With days at 365 and m_days365 at 1 the year fraction is exactly 1.
        dialog->m_stockPrice = QStringLiteral("100");
        dialog->m_strike = QStringLiteral("100");
        dialog->m_interestRate = QStringLiteral("5.0000");
        dialog->m_volatility = QStringLiteral("20.0000");
        dialog->m_days = QStringLiteral("365");
        // Prices may be typed as fractions: this text counts as 10.5.
        dialog->m_optionPrice = QStringLiteral("10 1/2");
        dialog->m_days365 = 1;
        dialog->OnInitDialog();
    }
    void TearDown() override { delete dialog.data(); }
    QString output(int id) const { return dialog->findChild<QLabel*>(QString::number(id))->text(); }
    QLineEdit* edit(int id) const { return dialog->findChild<QLineEdit*>(QString::number(id)); }
    QComboBox* combo(int id) const { return dialog->findChild<QComboBox*>(QString::number(id)); }
    // Presses "Calculate Greeks"; the message it showed, if any.
    QString calculate()
    {
        // Drops messages of earlier calls; otherwise last() could return an old refusal after a
        // calculation that went through.
        script.clearShown();
        dialog->findChild<QAbstractButton*>(QString::number(IDC_CALC_CALCULATE))->click();
        const DialogRecord* shown = script.last();
        return shown ? shown->text : QString();
    }

    DialogScript script;
    QPointer<CGreeksCalcDlg> dialog;
};

TEST_F(GreeksCalculator, EuropeanAndAmericanPrices)
{
    EXPECT_EQ(dialog->windowTitle(), "Greeks Calculator");
    EXPECT_EQ(combo(IDC_CALC_STYLE)->currentText(), "European");
    EXPECT_EQ(combo(IDC_CALC_CALL_PUT)->currentText(), "Call");
    EXPECT_EQ(calculate(), "");
    // With d1 = 0.35 and d2 = 0.15 the call is 100 * 0.6368 - 95.1229 * 0.5596 = 10.45, and the
    // delta is the first of these two probabilities.
    EXPECT_EQ(output(IDC_CALC_FAIR_VALUE), "10.4506");
    EXPECT_EQ(output(IDC_CALC_DELTA), "0.6368");
    // Theta per year here, unlike the chain's per week.
    EXPECT_EQ(output(IDC_CALC_THETA), "-6.4140");
    EXPECT_EQ(output(IDC_CALC_VEGA), "37.5240");
    // 10 1/2 is a little above the model's price: a little above 20 %.
    const double implied = output(IDC_CALC_IMPLIED_VOLATILITY).toDouble();
    // Vega is per whole unit of volatility, so about 0.375 per percentage point. The typed price
    // is 0.0494 above the model's, which is about 0.13 point: the implied volatility lies near
    // 20.13.
    EXPECT_GT(implied, 20.0);
    EXPECT_LT(implied, 20.5);
    EXPECT_TRUE(dialog->grab().save(halvtest::outputDir() + QStringLiteral("/optionchains-greeks-calculator.png")));

    combo(IDC_CALC_STYLE)->setCurrentIndex(1);
    EXPECT_EQ(calculate(), "");
    // The 0.07 above the European call is the tree's coarseness, not the right to exercise early:
    // without dividends that right adds nothing to a call.
    EXPECT_EQ(output(IDC_CALC_FAIR_VALUE), "10.5210");
    combo(IDC_CALC_CALL_PUT)->setCurrentIndex(1);
    EXPECT_EQ(calculate(), "");
    // Here early exercise does count: the European put on the same numbers is worth 5.5735.
    EXPECT_EQ(output(IDC_CALC_FAIR_VALUE), "6.1462");
}

TEST_F(GreeksCalculator, ResultCodesShowAsNotAvailable)
{
    // Below the model's price at the smallest volatility: no volatility.
    edit(IDC_CALC_OPTION_PRICE)->setText(QStringLiteral("1"));
    // Even with almost no volatility this call is worth 100 - 95.1229 = 4.877, so a price of 1 has
    // no solution. That is not treated as bad input: no message comes, and the fair value is still
    // worked out.
    EXPECT_EQ(calculate(), "");
    EXPECT_EQ(output(IDC_CALC_IMPLIED_VOLATILITY), "NA");
    EXPECT_EQ(output(IDC_CALC_FAIR_VALUE), "10.4506");
    // Above what any volatility gives, American: the bracket's code.
    combo(IDC_CALC_STYLE)->setCurrentIndex(1);
    // No call can be worth more than its stock, 100 here. The American search answers with the
    // positive code 100.0, which would pass for a volatility if it were printed.
    edit(IDC_CALC_OPTION_PRICE)->setText(QStringLiteral("150"));
    EXPECT_EQ(calculate(), "");
    EXPECT_EQ(output(IDC_CALC_IMPLIED_VOLATILITY), "NA");
    EXPECT_EQ(output(IDC_CALC_FAIR_VALUE), "10.5210");
}

// Every field empty, zero, negative, too large and text, in both styles:
// a message naming the field, or a calculation in which no output is a
// number that is no value (a code, "nan", a negative or impossible price).
struct BadInput {
    // Becomes the end of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* name;
    int field;
    const char* text;
    bool refused;
};

class GreeksCalculatorBadInput : public GreeksCalculator, public ::testing::WithParamInterface<BadInput> {};

TEST_P(GreeksCalculatorBadInput, RefusedOrNoPriceShown)
{
    const BadInput& b = GetParam();
    for (const int style : {0, 1}) {
        for (const int kind : {0, 1}) {
            combo(IDC_CALC_STYLE)->setCurrentIndex(style);
            combo(IDC_CALC_CALL_PUT)->setCurrentIndex(kind);
            dialog->m_fairValue.clear();
            // The order matters: reading the controls first keeps the combos just set, since the
            // write that follows puts the members back into the controls. The bad text goes in
            // after both, so neither step can touch it.
            dialog->UpdateData(true);
            dialog->UpdateData(false);
            edit(b.field)->setText(QString::fromLatin1(b.text));
            const QString message = calculate();
            const std::string where = std::string(style ? "American " : "European ") + (kind ? "put" : "call");
            if (b.refused) {
                EXPECT_FALSE(message.isEmpty()) << where;
                EXPECT_EQ(output(IDC_CALC_FAIR_VALUE), "") << where;
                continue;
            }
            EXPECT_EQ(message, "") << where;
            for (int id : {IDC_CALC_FAIR_VALUE, IDC_CALC_DELTA, IDC_CALC_GAMMA, IDC_CALC_THETA, IDC_CALC_VEGA,
                           IDC_CALC_RHO, IDC_CALC_IMPLIED_VOLATILITY}) {
                const QString text = output(id);
                EXPECT_FALSE(text.isEmpty()) << where << " " << id;
                if (text == QLatin1String("NA"))
                    continue;
                // "nan" and "inf" also convert without an error, hence the separate test for a
                // finite value.
                bool number = false;
                const double value = text.toDouble(&number);
                EXPECT_TRUE(number && std::isfinite(value)) << where << " " << id << ": " << text.toStdString();
                // A fair value may round to zero, but an implied volatility of zero may not be
                // shown: 0.0 is what the searches return for a price below their range. Delta,
                // theta and rho can properly be negative, so for them only finiteness is checked.
                if (id == IDC_CALC_FAIR_VALUE)
                    EXPECT_GE(value, 0.0) << where;
                if (id == IDC_CALC_IMPLIED_VOLATILITY)
                    EXPECT_GT(value, 0.0) << where;
            }
        }
    }
}

// Zero is refused where the model would divide by it or take its logarithm: days, stock price,
// strike and volatility. A rate or an option price of zero is accepted. Two upper limits are tried
// from both sides: 36500 days pass and 365000000 do not, a volatility of 900 passes and 1e308 does
// not.
INSTANTIATE_TEST_SUITE_P(
    Fields, GreeksCalculatorBadInput,
    ::testing::Values(BadInput{"DaysEmpty", IDC_CALC_DAYS, "", true}, BadInput{"DaysZero", IDC_CALC_DAYS, "0", true},
                      BadInput{"DaysNegative", IDC_CALC_DAYS, "-5", true},
                      BadInput{"DaysHuge", IDC_CALC_DAYS, "1e308", true},
                      BadInput{"DaysMillionYears", IDC_CALC_DAYS, "365000000", true},
                      BadInput{"DaysText", IDC_CALC_DAYS, "soon", true},
                      BadInput{"DaysHundredYears", IDC_CALC_DAYS, "36500", false},
                      BadInput{"RateEmpty", IDC_CALC_RATE, "", true}, BadInput{"RateZero", IDC_CALC_RATE, "0", false},
                      BadInput{"RateNegative", IDC_CALC_RATE, "-1", true},
                      BadInput{"RateHuge", IDC_CALC_RATE, "1e308", true},
                      BadInput{"RateText", IDC_CALC_RATE, "five", true},
                      BadInput{"OptionPriceEmpty", IDC_CALC_OPTION_PRICE, "", true},
                      BadInput{"OptionPriceZero", IDC_CALC_OPTION_PRICE, "0", false},
                      BadInput{"OptionPriceNegative", IDC_CALC_OPTION_PRICE, "-2", true},
                      BadInput{"OptionPriceHuge", IDC_CALC_OPTION_PRICE, "1e308", true},
                      BadInput{"OptionPriceText", IDC_CALC_OPTION_PRICE, "ten", true},
                      BadInput{"StockPriceEmpty", IDC_CALC_STOCK_PRICE, "", true},
                      BadInput{"StockPriceZero", IDC_CALC_STOCK_PRICE, "0", true},
                      BadInput{"StockPriceNegative", IDC_CALC_STOCK_PRICE, "-100", true},
                      BadInput{"StockPriceHuge", IDC_CALC_STOCK_PRICE, "1e308", true},
                      BadInput{"StockPriceText", IDC_CALC_STOCK_PRICE, "IBM", true},
                      BadInput{"StrikeEmpty", IDC_CALC_STRIKE, "", true}, BadInput{"StrikeZero", IDC_CALC_STRIKE, "0", true},
                      BadInput{"StrikeNegative", IDC_CALC_STRIKE, "-100", true},
                      BadInput{"StrikeHuge", IDC_CALC_STRIKE, "1e308", true},
                      BadInput{"StrikeText", IDC_CALC_STRIKE, "at the money", true},
                      BadInput{"VolatilityEmpty", IDC_CALC_VOLATILITY, "", true},
                      BadInput{"VolatilityZero", IDC_CALC_VOLATILITY, "0", true},
                      BadInput{"VolatilityNegative", IDC_CALC_VOLATILITY, "-20", true},
                      BadInput{"VolatilityHuge", IDC_CALC_VOLATILITY, "1e308", true},
                      BadInput{"VolatilityText", IDC_CALC_VOLATILITY, "high", true},
                      BadInput{"VolatilityLarge", IDC_CALC_VOLATILITY, "900", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GreeksCalculator, YearFractionByTheDaysInYear)
{
    dialog->UpdateData(true);
    EXPECT_DOUBLE_EQ(dialog->YearFraction(), 1.0);
    combo(IDC_CALC_DAYS_IN_YEAR)->setCurrentIndex(1);
    edit(IDC_CALC_DAYS)->setText(QStringLiteral("30 days"));
    dialog->UpdateData(true);
    // The number at the start of the text counts and the word after it is ignored: 30 / 253 is
    // about 0.1186.
    EXPECT_DOUBLE_EQ(dialog->YearFraction(), 30 / 253.0);
    edit(IDC_CALC_DAYS)->setText(QStringLiteral("soon"));
    dialog->UpdateData(true);
    EXPECT_EQ(dialog->YearFraction(), 0.0);
}

struct Missing {
    const char* name;
    int field;
    const char* text;
    const char* message;
};

class GreeksCalculatorRefuses : public GreeksCalculator, public ::testing::WithParamInterface<Missing> {};

TEST_P(GreeksCalculatorRefuses, NamesTheFieldAndKeepsTheOutputs)
{
    const Missing& m = GetParam();
    // The window has to be shown and active because a widget becomes the application's focus
    // widget only in an active window. If it never appears the test stops, since the focus check
    // at the end would then say nothing.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
    dialog->activateWindow();
    edit(m.field)->setText(QString::fromLatin1(m.text));
    EXPECT_EQ(calculate(), m.message);
    EXPECT_EQ(output(IDC_CALC_FAIR_VALUE), "");
    EXPECT_EQ(QApplication::focusWidget(), edit(m.field));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, GreeksCalculatorRefuses,
    ::testing::Values(Missing{"Days", IDC_CALC_DAYS, "", kMissingDays},
                      Missing{"Rate", IDC_CALC_RATE, "", kMissingRate},
                      Missing{"OptionPrice", IDC_CALC_OPTION_PRICE, "", kMissingOptionPrice},
                      Missing{"StockPrice", IDC_CALC_STOCK_PRICE, "", kMissingStockPrice},
                      Missing{"Strike", IDC_CALC_STRIKE, "", kMissingStrike},
                      Missing{"EmptyVolatility", IDC_CALC_VOLATILITY, "", kMissingVolatility}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GreeksCalculatorLife, DeletesItselfWhenClosed)
{
    QPointer<CGreeksCalcDlg> dialog = new CGreeksCalcDlg;
    dialog->show();
    EXPECT_FALSE(dialog->isModal());
    // Without a parent nothing else would free the dialog, so closing has to do it, and a caller
    // should hold it only through a QPointer.
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    dialog->close();
    // The deletion may be put off to the event loop, so the pointer is polled instead of tested at
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), halvtest::kWaitLimitMs);
}

// The settings page.
class GreeksPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings have to be in place before OnInitPage, which shows them. m_timer and
        // m_onRequest are a pair of which one is set; m_days365 at 0 means the 253-day year.
        page.m_interestRate = QStringLiteral("5.0000");
        page.m_volatility = QStringLiteral("20.0000");
        page.m_minutes = QStringLiteral("5");
        page.m_onRequest = 0;
        page.m_timer = 1;
        page.m_american = 0;
        page.m_days365 = 0;
        page.m_priceChoice = QStringLiteral("Mean");
        page.OnInitPage();
    }
    QLineEdit* edit(int id) const { return page.findChild<QLineEdit*>(QString::number(id)); }
    QAbstractButton* button(int id) const { return page.findChild<QAbstractButton*>(QString::number(id)); }
    // Applies; the refusal's text, or empty when applied.
    QString apply()
    {
        script.clearShown();
        const bool applied = page.OnApply();
        const DialogRecord* shown = script.last();
        // An accepted page that still showed a message gets a marked text, and so does a refusal
        // without one, so comparing with "" or with the expected message fails in both odd cases.
        if (applied)
            return shown ? QStringLiteral("applied after ") + shown->text : QString();
        return shown ? shown->text : QStringLiteral("<refused silently>");
    }

    DialogScript script;
    CGreeksPage page;
};

TEST_F(GreeksPage, OpensOnTheSettingsAndAppliesThem)
{
    EXPECT_EQ(page.caption(), "Greeks");
    EXPECT_TRUE(button(IDC_GREEKS_TIMER)->isChecked());
    EXPECT_TRUE(button(IDC_EUROPEAN_STYLE)->isChecked());
    EXPECT_TRUE(button(IDC_253_DAYS)->isChecked());
    EXPECT_TRUE(button(IDC_USE_MEAN)->isChecked());
    EXPECT_EQ(edit(IDC_GREEKS_MINUTES)->text(), "5");
    button(IDC_USE_ASK)->click();
    button(IDC_AMERICAN_STYLE)->click();
    EXPECT_EQ(apply(), "");
    EXPECT_EQ(page.m_priceChoice, "Ask");
    EXPECT_EQ(page.m_timer, 1);
    EXPECT_EQ(page.m_onRequest, 0);
    EXPECT_EQ(page.m_american, 1);
    EXPECT_EQ(page.m_days365, 0);
}

TEST_F(GreeksPage, RefusesBadTexts)
{
    // Each bad text is put right before the next is tried, so that a refusal can only come from
    // the field in question.
    edit(IDC_INTEREST_RATE)->clear();
    EXPECT_EQ(apply(), "Interest rate required.");
    edit(IDC_INTEREST_RATE)->setText(QStringLiteral("-1"));
    EXPECT_EQ(apply(), "Interest rate not greater than or equal to \"0\".");
    edit(IDC_INTEREST_RATE)->setText(QStringLiteral("5"));
    edit(IDC_GREEKS_VOLATILITY)->setText(QStringLiteral("-0.5"));
    EXPECT_EQ(apply(), "Historical volatility not greater than or equal to \"0\".");
    edit(IDC_GREEKS_VOLATILITY)->setText(QStringLiteral("20"));
    edit(IDC_GREEKS_MINUTES)->setText(QStringLiteral("0"));
    EXPECT_EQ(apply(), "Minute value not greater than \"0\".");
    // Without the timer the minutes do not matter and are emptied.
    button(IDC_GREEKS_ON_REQUEST)->click();
    EXPECT_EQ(apply(), "");
    EXPECT_EQ(page.m_minutes, "");
    EXPECT_EQ(page.m_onRequest, 1);
}

// The timer flags keep their initial values here, and the page then opens on request; minutes left
// over in the member are not shown.
TEST(GreeksPageFresh, OnRequestWithoutMinutes)
{
    CGreeksPage page;
    page.m_minutes = QStringLiteral("7");
    page.OnInitPage();
    EXPECT_TRUE(page.findChild<QAbstractButton*>(QString::number(IDC_GREEKS_ON_REQUEST))->isChecked());
    EXPECT_EQ(page.findChild<QLineEdit*>(QString::number(IDC_GREEKS_MINUTES))->text(), "");
}

} // namespace
