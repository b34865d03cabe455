/*
 * Checks what is typed for a transaction, a balance or a symbol, and does the arithmetic that
 * turns it into cash totals. The checks stop at the first problem and name the field at fault, and
 * they also write back into the caller's values: numbers they refuse become zero. The totals are
 * signed, positive for cash coming in and negative for cash going out, and the balance functions
 * rely on that sign.
 */
#include "controls/portfolio/engine/transentry.h"

#include "controls/portfolio/engine/amounttext.h"
#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/pricetext/pricetext.h"
#include "feedwire/feedsymbol.h"

#include <QDate>
#include <cmath>

namespace halv::portfolio {

namespace {

const QString kSharesMessage = QStringLiteral("A valid number of shares (greater than zero) must be entered.");
const QString kPriceMessage = QStringLiteral("A valid price per share must be entered.");
const QString kDateMessage = QStringLiteral("Please enter date in mm/dd/yyyy format.");
const QString kInputMessage =
    QStringLiteral("Input error: valid numbers (greater than zero) must be entered for shares and price.");
const QString kAmountMessage = QStringLiteral("A valid amount (not equal to zero) must be entered.");
const QString kNegativeAmountMessage =
    QStringLiteral("Enter the amount without a minus sign: Deposit or Withdrawal gives its direction.");
const QString kZeroShares = QStringLiteral("0.0000");
const QString kBalanceMessage = QStringLiteral("Please enter a valid numeric value.");
const QString kSymbolBlankMessage = QStringLiteral("A symbol cannot hold a blank or \"]\".");
// The count includes leading blanks, as the text is cut before it is trimmed.
constexpr qsizetype kAmountChars = 13;
// The limit itself is already refused.
constexpr double kBalanceLimit = 100000000.0;

CTransEntry::Check Refuse(CTransEntry::Field field, const QString& message,
                          CTransEntry::Icon icon = CTransEntry::Icon::Information)
{
    return {false, field, icon, message};
}

} // namespace

// The commission always lowers the total, whichever way the shares go. 100 shares at 10 with a
// commission of 5 give -1005 for a buy and 995 for a sell.
double CTransEntry::ShareTotal(int type, double shares, double price, double commission)
{
    double total = shares * price;
    if (type == portfolio::kBuy || type == portfolio::kShortBuy)
        total = -total;
    return total - commission;
}

// A text without a value reads as 0.0, which ValidateShares then refuses as a missing price.
double CTransEntry::ReadPrice(const QString& text)
{
    const CPriceText price(text);
    return price.HasValue() ? price.Value() : 0.0;
}

// Works through shares, price, commission, date and then the product, changing e as it goes, so a
// refusal can leave earlier fields already tidied. Without showShareMessages a shares problem is
// still refused, but with an empty message; the other messages are not affected.
CTransEntry::Check CTransEntry::ValidateShares(ShareEntry& e, bool showShareMessages)
{
    const QString sharesMessage = showShareMessages ? kSharesMessage : QString();
    if (e.sharesText.trimmed().isEmpty()) {
        e.shares = 0.0;
        return Refuse(Field::Shares, sharesMessage);
    }
    e.shares = ReadAmount(e.sharesText);
    // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
    if (!(e.shares > 0.0)) {
        e.shares = 0.0;
        e.sharesText = kZeroShares;
        return Refuse(Field::Shares, sharesMessage);
    }
    if (e.priceText.trimmed().isEmpty()) {
        e.price = 0.0;
        return Refuse(Field::Price, kPriceMessage);
    }
    e.price = ReadPrice(e.priceText);
    // Only the magnitude is tested, so a negative price such as -1.25 passes.
    if (std::fabs(e.price) < 0.0001) {
        e.price = 0.0;
        e.priceText = kZeroShares;
        return Refuse(Field::Price, kPriceMessage);
    }
    if (!e.commissionText.isEmpty() && e.commissionText != QLatin1String("0.00")) {
        e.commission = ReadAmount(e.commissionText);
        if (e.commission != 0.0) {
            QString text = e.commissionText;
            NormalizeAmountText(text);
            e.commissionText = text;
        } else {
            e.commissionText = QStringLiteral("0.00");
        }
    }
    if (!e.date.IsValid())
        return Refuse(Field::Date, kDateMessage, Icon::Plain);
    e.dateText = FormatTransDate(e.date);
    // Both numbers can pass alone and still give nothing: 0.001 shares at 0.05 make 0.00005, which
    // is refused here.
    if (std::fabs(e.price * e.shares) < 0.0001) {
        e.shares = e.price = 0.0;
        e.sharesText = e.priceText = kZeroShares;
        return Refuse(Field::Shares, kInputMessage);
    }
    return {};
}

CTransEntry::Check CTransEntry::ValidateCashAmount(const QString& text, double& amount)
{
    // Characters past the limit are ignored, not refused: "1234567890.123" is read as
    // 1234567890.12.
    const QString read = text.left(kAmountChars).trimmed();
    amount = ReadAmount(read);
    // Less than half a cent would round to 0.00. This comes before the sign test, so -0.004 gets
    // the message about zero and not the one about the minus sign.
    if (read.isEmpty() || std::fabs(amount) < 0.005) {
        amount = 0.0;
        return Refuse(Field::Amount, kAmountMessage);
    }
    if (amount < 0.0) {
        amount = 0.0;
        return Refuse(Field::Amount, kNegativeAmountMessage);
    }
    return {};
}

double CTransEntry::CashTotal(bool deposit, double amount)
{
    return deposit ? amount : -amount;
}

QString CTransEntry::CashTotalText(bool deposit, double amount)
{
    return FormatAmount(CashTotal(deposit, amount), 2);
}

// Takes the old total out before adding the new one. With 1000 in cash, changing a withdrawal of
// 200 (total -200) to one of 150 gives 1000 + 200 - 150 = 1050. An editedTotal of 0 simply adds a
// new transaction.
double CTransEntry::NewCashBalance(double current, double editedTotal, bool deposit, double amount)
{
    return current - editedTotal + CashTotal(deposit, amount);
}

// What the transactions have changed since the opening stays the same. Opening 1000 and current
// 800 mean 200 went out, so a new opening of 1500 gives 1300.
double CTransEntry::CurrentAfterOpening(double opening, double current, double newOpening)
{
    return newOpening - (opening - current);
}

CTransEntry::Check CTransEntry::ValidateOpeningBalance(double& balance)
{
    if (balance == 0.0)
        return {};
    if (!(std::fabs(balance) < kBalanceLimit)) { // NaN too
        balance = 0.0;
        return Refuse(Field::Balance, kBalanceMessage, Icon::Plain);
    }
    // A tiny balance that is not zero becomes one cent with its sign kept, so 0.001 turns into
    // 0.01 instead of showing as zero.
    if (std::fabs(balance) < 0.005)
        balance = balance < 0.0 ? -0.01 : 0.01;
    return {};
}

// Stricter than IsUsableSymbol, as blanks are refused here too. An empty symbol is refused with an
// empty message.
CTransEntry::Check CTransEntry::ValidateSymbol(const QString& symbol)
{
    if (symbol.isEmpty())
        return Refuse(Field::Symbol, QString());
    if (!IsSafeFeedSymbol(symbol.toStdString()))
        return Refuse(Field::Symbol, QString::fromLatin1(kUnsafeFeedSymbolText));
    for (const QChar c : symbol)
        if (c.isSpace() || c == QLatin1Char(']'))
            return Refuse(Field::Symbol, kSymbolBlankMessage);
    return {};
}

// The result has the time midnight. An impossible date such as 2/30/2024 gives the invalid date,
// which ValidateShares refuses.
OleDateTime CTransEntry::ReadTypedDate(const QString& text)
{
    // "M" and "d" take one or two digits.
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("M/d/yyyy"));
    return date.isValid() ? OleDateTime(date.year(), date.month(), date.day(), 0, 0, 0) : OleDateTime::Invalid();
}

} // namespace halv::portfolio
