// The checks and sums behind the transaction dialogs, case by case.
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/engine/transentry.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace halv;
using namespace halv::portfolio;
using Field = CTransEntry::Field;
using Icon = CTransEntry::Icon;

namespace {

// Calls the static functions of CTransEntry with typed text and plain numbers, so no dialog is
// opened. The share and cash checks take their rows as test parameters, and each row runs as a
// test of its own, while the date, balance and symbol checks loop over local tables. Several
// checks write back into what they are given, so the rows hold the expected text or amount beside
// the verdict. The date below is used both as share-entry input and as the expected result of
// reading a typed date.
const OleDateTime kDay(2026, 3, 4, 0, 0, 0);

// One row: the input as typed, then the verdict and the texts as they stand after the call.
struct ShareCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits or underscores.
    const char* name;
    int type;
    QString shares, price, commission;
    bool validDate;
    // When false, a refusal for empty shares carries no message. An empty price still reports its
    // own, as the EmptyPrice row shows.
    bool showShareMessages;
    // expected
    bool ok;
    Field field;
    QString message;
    // The entry's texts after the check, which may differ from the input: commission "5" comes
    // back as "5.00".
    QString sharesText, priceText, commissionText;
};

class PortfolioShareEntry : public testing::TestWithParam<ShareCase> {};

TEST_P(PortfolioShareEntry, ValidatesInOrder)
{
    const ShareCase& c = GetParam();
    CTransEntry::ShareEntry e;
    e.type = c.type;
    e.sharesText = c.shares;
    e.priceText = c.price;
    e.commissionText = c.commission;
    e.date = c.validDate ? kDay : OleDateTime::Invalid();
    // The check rewrites the texts inside e, so e is compared after this call and not before it.
    const CTransEntry::Check check = CTransEntry::ValidateShares(e, c.showShareMessages);
    EXPECT_EQ(check.ok, c.ok);
    EXPECT_EQ(check.field, c.field);
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(e.sharesText, c.sharesText);
    EXPECT_EQ(e.priceText, c.priceText);
    EXPECT_EQ(e.commissionText, c.commissionText);
    // The date text is compared for accepted entries only; the rows state nothing about it after a
    // refusal.
    if (c.ok) {
        EXPECT_EQ(e.dateText, QStringLiteral("03/04/2026"));
    }
}

const QString kShares = QStringLiteral("A valid number of shares (greater than zero) must be entered.");
const QString kPrice = QStringLiteral("A valid price per share must be entered.");
const QString kDate = QStringLiteral("Please enter date in mm/dd/yyyy format.");

// Empty and unreadable input end differently: empty shares stay empty, while "0", "-5" and "abc"
// are all rewritten to "0.0000". An empty commission is accepted and stays empty, but a typed "0"
// is shown as "0.00". In TinyValue both numbers are above zero, yet 0.0001 shares at 0.5 are worth
// only 0.00005, so the entry is refused at the shares field and both texts are reset.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortfolioShareEntry,
    testing::Values(
        ShareCase{"Good", 0, "100", "10 1/2", "5", true, true, true, Field::None, {}, "100", "10 1/2", "5.00"},
        ShareCase{"EmptyShares", 0, "", "10", "", true, true, false, Field::Shares, kShares, "", "10", ""},
        ShareCase{"EmptySharesQuiet", 0, "", "10", "", true, false, false, Field::Shares, {}, "", "10", ""},
        ShareCase{"ZeroShares", 0, "0", "10", "", true, true, false, Field::Shares, kShares, "0.0000", "10", ""},
        ShareCase{"NegativeShares", 1, "-5", "10", "", true, true, false, Field::Shares, kShares, "0.0000", "10", ""},
        ShareCase{"WordShares", 1, "abc", "10", "", true, true, false, Field::Shares, kShares, "0.0000", "10", ""},
        ShareCase{"EmptyPrice", 0, "10", "", "", true, false, false, Field::Price, kPrice, "10", "", ""},
        ShareCase{"PriceDoesNotRead", 0, "10", "x", "", true, true, false, Field::Price, kPrice, "10", "0.0000", ""},
        ShareCase{"ZeroCommissionShown", 0, "10", "2", "0", true, true, true, Field::None, {}, "10", "2", "0.00"},
        ShareCase{"BadDate", 0, "10", "2", "", false, true, false, Field::Date, kDate, "10", "2", ""},
        ShareCase{"TinyValue", 0, "0.0001", "0.5", "", true, true, false, Field::Shares,
                  QStringLiteral("Input error: valid numbers (greater than zero) must be entered for shares and price."),
                  "0.0000", "0.0000", ""}),
    [](const testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

TEST(PortfolioTransEntry, DateRefusalIsPlainOthersInformation)
{
    // The date is left unset on purpose: with good shares and price it is the one thing left to
    // refuse.
    CTransEntry::ShareEntry e;
    e.sharesText = QStringLiteral("1");
    e.priceText = QStringLiteral("1");
    EXPECT_EQ(CTransEntry::ValidateShares(e, true).icon, Icon::Plain);
    // Now price and date are both bad. The Information icon shows that the price is checked before
    // the date.
    e.priceText.clear();
    EXPECT_EQ(CTransEntry::ValidateShares(e, true).icon, Icon::Information);
}

TEST(PortfolioTransEntry, ShareTotals)
{
    using namespace portfolio;
    // Money paid out is negative and the commission always counts against the user: buying gives
    // -(100 * 10 + 5) = -1005, selling gives 100 * 10 - 5 = 995. The short types follow the same
    // signs.
    EXPECT_DOUBLE_EQ(CTransEntry::ShareTotal(kBuy, 100, 10, 5), -1005.0);
    EXPECT_DOUBLE_EQ(CTransEntry::ShareTotal(kSell, 100, 10, 5), 995.0);
    EXPECT_DOUBLE_EQ(CTransEntry::ShareTotal(kShortBuy, 100, 10, 5), -1005.0);
    EXPECT_DOUBLE_EQ(CTransEntry::ShareTotal(kShortSell, 100, 10, 5), 995.0);
    // The fraction reads as 10.5, so the total is -(1050 + 5) = -1055.
    EXPECT_DOUBLE_EQ(CTransEntry::ShareTotal(kBuy, 100, CTransEntry::ReadPrice(QStringLiteral("10 1/2")), 5), -1055.0);
    // Unreadable text gives zero and no error, so a caller cannot tell it from a typed zero by the
    // result.
    EXPECT_DOUBLE_EQ(CTransEntry::ReadPrice(QStringLiteral("nonsense")), 0.0);
}

struct CashCase {
    const char* name;
    QString text;
    bool ok;
    double amount;
};

class PortfolioCashAmount : public testing::TestWithParam<CashCase> {};

TEST_P(PortfolioCashAmount, Reads)
{
    // No row expects -1, so a check that leaves the amount untouched fails the comparison below.
    // Refused rows expect 0.
    double amount = -1;
    const CTransEntry::Check check = CTransEntry::ValidateCashAmount(GetParam().text, amount);
    EXPECT_EQ(check.ok, GetParam().ok);
    EXPECT_DOUBLE_EQ(amount, GetParam().amount);
    if (!check.ok) {
        EXPECT_EQ(check.field, Field::Amount);
        EXPECT_FALSE(check.message.isEmpty());
    }
}

// An amount under one cent counts as nothing: "0.004" is refused just like "0.00". A refused "-50"
// gives back 0, not the negative number.
INSTANTIATE_TEST_SUITE_P(Cases, PortfolioCashAmount,
                         testing::Values(CashCase{"Plain", "200", true, 200}, CashCase{"Decimals", "50.25", true, 50.25},
                                         CashCase{"Empty", "", false, 0}, CashCase{"Zero", "0.00", false, 0},
                                         CashCase{"BelowACent", "0.004", false, 0},
                                         CashCase{"Negative", "-50", false, 0}, CashCase{"Word", "abc", false, 0},
                                         // Only 13 characters are read.
                                         CashCase{"LongText", "12345678901234", true, 1234567890123.0}),
                         [](const testing::TestParamInfo<CashCase>& info) { return std::string(info.param.name); });

TEST(PortfolioTransEntry, CashTotalsAndBalances)
{
    // The flag sets the sign: false takes the amount out, true pays it in.
    EXPECT_EQ(CTransEntry::CashTotalText(false, 50), QStringLiteral("-50.00"));
    EXPECT_DOUBLE_EQ(CTransEntry::CashTotal(false, 50), -50.0);
    EXPECT_EQ(CTransEntry::CashTotalText(true, 200), QStringLiteral("200.00"));
    // Editing a withdrawal of 50 into one of 80 from a balance of 950.
    EXPECT_DOUBLE_EQ(CTransEntry::NewCashBalance(950, -50, false, 80), 920.0);
    // NewCashBalance takes back the old signed total and adds the new one. An old total of 0
    // stands for a new transaction: 1000 - 0 + 200 = 1200. The edit above gives 950 + 50 - 80 =
    // 920.
    EXPECT_DOUBLE_EQ(CTransEntry::NewCashBalance(1000, 0, true, 200), 1200.0);
    // Opening 0 -> 1000 with a current balance of -200.
    EXPECT_DOUBLE_EQ(CTransEntry::CurrentAfterOpening(0, -200, 1000), 800.0);
}

TEST(PortfolioTransEntry, TypedDatesIgnoreTheLocale)
{
    struct Row {
        QString text;
        bool valid;
    };
    // Month and day may have one or two digits and outer spaces are ignored, but the year needs
    // four digits and the separator must be a slash. "13/01/2026" is refused, not reread with the
    // day first.
    for (const Row& row : {Row{"03/04/2026", true}, Row{"3/4/2026", true}, Row{" 12/31/1999 ", true},
                           Row{"2026-03-04", false}, Row{"13/01/2026", false}, Row{"4.3.2026", false},
                           Row{"3/4/26", false}, Row{"", false}}) {
        const OleDateTime date = CTransEntry::ReadTypedDate(row.text);
        EXPECT_EQ(date.IsValid(), row.valid) << row.text.toStdString();
    }
    // Validity alone would not catch a swapped month and day, since 3 April is a real date too.
    EXPECT_EQ(CTransEntry::ReadTypedDate(QStringLiteral("3/4/2026")), kDay);
}

TEST(PortfolioTransEntry, OpeningBalanceRange)
{
    struct Row {
        double typed;
        bool ok;
        double balance;
    };
    // A non-zero amount below a cent moves away from zero to a whole cent, so 0.001 becomes 0.01.
    // The rows sit on both sides of the limit: -99999999.99 passes and 100000000 does not. NaN has
    // its own row because every ordered comparison with it is false, so a plain "too large" test
    // would let it through.
    for (const Row& row : {Row{0, true, 0}, Row{0.001, true, 0.01}, Row{-0.001, true, -0.01}, Row{1000, true, 1000},
                           Row{-99999999.99, true, -99999999.99}, Row{100000000, false, 0}, Row{-1e9, false, 0},
                           Row{std::nan(""), false, 0}}) {
        // The check changes its argument, so it works on a copy and the row keeps the typed value
        // for the failure text.
        double balance = row.typed;
        const CTransEntry::Check check = CTransEntry::ValidateOpeningBalance(balance);
        EXPECT_EQ(check.ok, row.ok) << row.typed;
        EXPECT_DOUBLE_EQ(balance, row.balance) << row.typed;
        if (!row.ok) {
            EXPECT_EQ(check.message, QStringLiteral("Please enter a valid numeric value."));
        }
    }
}

TEST(PortfolioTransEntry, SymbolsThatReachTheFeedAndTheFile)
{
    struct Row {
        QString symbol;
        bool ok;
    };
    // Dots and a leading dollar sign are allowed. A space, tab, line break, comma or square
    // bracket refuses the whole symbol; it is not stripped out.
    for (const Row& row : {Row{"IBM", true}, Row{"BRK.B", true}, Row{"$INDU", true}, Row{"", false},
                           Row{"IB M", false}, Row{"IBM]", false}, Row{"[IBM]", false}, Row{"IBM\nwMSFT", false},
                           Row{"A,B", false}, Row{"IBM\t", false}}) {
        const CTransEntry::Check check = CTransEntry::ValidateSymbol(row.symbol);
        EXPECT_EQ(check.ok, row.ok) << row.symbol.toStdString();
        // An empty symbol is refused too, but whether it carries a message is left open here.
        if (!row.ok && !row.symbol.isEmpty()) {
            EXPECT_FALSE(check.message.isEmpty()) << row.symbol.toStdString();
        }
    }
}

} // namespace
