#pragma once

// What the portfolio takes from the feed's lines: a quote's last price, and
// the lists of symbols the feed refused.

#include <QString>
#include <string_view>

namespace halv::portfolio {

// A 'Q' or 'P' line with at least four fields: its symbol (field 1) and its
// last price (field 3), padded to four decimals. False for other lines.
bool ParseQuoteLine(std::string_view line, QString& symbol, QString& price);
// A last price (as ParseQuoteLine gives it) that a market quotes for a
// holding: a price text with a finite value of magnitude below 1e9; zero and
// negative prices count (spreads trade there). NaN, inf, 1e308 or a date is
// refused.
bool IsMarketPrice(const QString& price);
// A last price with at least four decimals ("12" -> "12.0000"); "" and a
// fraction ("12 1/2") stay as they are.
QString PadLastPrice(const QString& price);
// The message for an "r99" (invalid) or "r98" (no rights) line that names
// symbols; "" for others.
QString CheckedSymbolsText(std::string_view line);

} // namespace halv::portfolio
