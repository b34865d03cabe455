#pragma once

// The portfolio's number texts: money with two decimals, shares with four,
// no thousands separators, "-" for negatives.

#include "platform/oledatetime.h"

#include <QString>
#include <optional>

namespace halv::portfolio {

// "0.00" / "0.0000" below 0.005 in magnitude; otherwise the value rounded
// (from 1e15 on, in 17 significant digits).
QString FormatAmount(double value, int decimals);
// An average price (cost basis): four decimals, more below 0.1 so that four
// significant digits show (0.0035, not 0.0000), at most eight.
QString FormatCostBasis(double value);
// Shares as "%.4f" (0.0000 for 0 too); huge counts as FormatAmount gives them.
QString FormatShares(double shares);
// The text a share count is saved with: FormatShares where its four
// decimals read back as shares (to the last digits a double holds), else the
// decimals it needs, so a save and a reopen change no figure.
QString SharesText(double shares);
// The same for money: two decimals where they read back, else as needed.
QString MoneyText(double amount);
// A position ("LongPosition", "NetPosition", ...): its whole number where it
// is one, else SharesText.
QString PositionText(double shares);
// Digits with at most one "." and one "-" (anywhere): padded to at least two
// decimals in place, and its value. Anything else becomes "0.00" and 0.
double NormalizeAmountText(QString& text);
// The price text a transaction stores: the typed text when it reads back as
// value, else value with the decimals it needs (four to eight), never cut
// to zero as FormatAmount cuts small amounts.
QString StoredPriceText(const QString& typed, double value);
// The total text a share transaction stores: FormatAmount's four decimals
// where they read back as total, else the decimals it needs (up to twelve).
QString StoredTotalText(double total);
// The finite number text is as a whole, blanks around it aside; none for
// anything else ("4,5", "1,000.50", "nan", "Default").
std::optional<double> WholeAmount(const QString& text);
// The text an amount read from a file is written back with: that text while
// it reads whole as value (a file's "2.125" or "0.00000001", which shown
// would round), else shown.
QString KeptAmountText(const QString& read, double value, const QString& shown);
// A count of sections to read ("NumOfInvs", "NumOfTrans", "NumOfCashTrans"):
// the whole part of its number as ReadAmount reads it, 0 below 1, at most
// INT_MAX. The one reading for every check and read of a count.
int ReadCount(const QString& text);
// "%m/%d/%Y".
QString FormatTransDate(const OleDateTime& date);
// The C library's atof: leading blanks skipped, reading stops at the first
// character that does not fit, no number (or no finite one) gives 0.
double ReadAmount(const QString& text);

} // namespace halv::portfolio
