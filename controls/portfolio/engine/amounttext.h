#pragma once

// The portfolio's number texts: money with two decimals, shares with four,
// no thousands separators, "-" for negatives.

#include "platform/oledatetime.h"

#include <QString>

namespace halv {

// "0.00" / "0.0000" below 0.005 in magnitude; otherwise the value rounded.
QString FormatAmount(double value, int decimals);
// Digits with at most one "." and one "-" (anywhere): padded to at least two
// decimals in place, and its value. Anything else becomes "0.00" and 0.
double NormalizeAmountText(QString& text);
// "%m/%d/%Y".
QString FormatTransDate(const OleDateTime& date);
// The C library's atof: leading blanks skipped, reading stops at the first
// character that does not fit, no number (or no finite one) gives 0.
double ReadAmount(const QString& text);

} // namespace halv
