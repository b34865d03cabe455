#pragma once

// The arithmetic and checks behind the portfolio's dialogs, without a
// widget: totals, the order in which entries are refused and with which
// text, cash amounts, balances and typed dates.

#include "platform/oledatetime.h"

#include <QString>

namespace halv::portfolio {

class CTransEntry {
public:
    // Which box a refusal sends the focus to.
    enum class Field { None, Shares, Price, Commission, Date, Amount, Portfolio, Balance, Symbol };
    // How the refusal is shown: an information icon or a plain box.
    enum class Icon { Information, Plain };

    struct Check {
        bool ok = true;
        Field field = Field::None;
        Icon icon = Icon::Information;
        QString message; // empty: no box (shares check without messages)
    };

    // What the share dialog holds; the check rewrites the texts as the boxes
    // show them afterwards and fills the values.
    struct ShareEntry {
        int type = 0;
        QString sharesText, priceText, commissionText;
        OleDateTime date = OleDateTime::Invalid();
        double shares = 0.0, price = 0.0, commission = 0.0;
        QString dateText;
    };

    // Value x price, negated for the buying side, less the commission.
    static double ShareTotal(int type, double shares, double price, double commission);
    // The price box's value: 0 when it does not read.
    static double ReadPrice(const QString& text);
    // The share dialog's checks, first failure wins.
    static Check ValidateShares(ShareEntry& entry, bool showShareMessages);

    // A cash amount typed into the Amount box (at most 13 characters read).
    // Zero and negative amounts are refused: the type says the direction.
    static Check ValidateCashAmount(const QString& text, double& amount);
    // A cash transaction's total and its text.
    static double CashTotal(bool deposit, double amount);
    static QString CashTotalText(bool deposit, double amount);
    // The balance the Cash dialog shows: current less the edited total, then
    // the new amount in its direction.
    static double NewCashBalance(double current, double editedTotal, bool deposit, double amount);

    // The current balance after the opening balance becomes `newOpening`.
    static double CurrentAfterOpening(double opening, double current, double newOpening);

    // A new portfolio's opening balance (tracking on): 0 passes, a magnitude
    // below a cent becomes 0.01 in its sign, 100,000,000 or more is refused
    // and set to 0.
    static Check ValidateOpeningBalance(double& balance);

    // A symbol typed or chosen for an investment: it goes into a feed command
    // and names a section of the file, so line ends, commas, control
    // characters, blanks and "]" are refused. Empty gives no message.
    static Check ValidateSymbol(const QString& symbol);

    // A date typed into a picker, read in the fixed month/day/year form
    // whatever the locale.
    static OleDateTime ReadTypedDate(const QString& text);
};

} // namespace halv::portfolio
