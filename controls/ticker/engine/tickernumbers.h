#pragma once

// The number texts of the ticker: trade prices as fractions or decimals,
// sizes grouped by thousands, and which way a new text moved from the old.

#include <QString>

#include <optional>

namespace halv::ticker {

class TickerNumbers {
public:
    enum Direction { Same = 1, Down = 2, Up = 3 };

    // Each text cut to 11 characters; Same when either cannot be read.
    static Direction CompareNumberTexts(const QString& newText, const QString& oldText);
    static QString DirectionText(Direction direction);
    // "12.5", "-3", "121 7/8", "7/8" and "121 7" (the 7 ignored); a zero
    // denominator or anything else after the digits reads as nothing.
    static std::optional<double> ParseNumberText(const QString& text);
    // "1234567" -> "1,234,567", "1234Y" -> "1,234Y"; "not found" unchanged.
    static QString GroupThousands(const QString& text);
    // The digits and points of the text, with a "-" in front when it has
    // one anywhere; "0" for an empty text.
    static QString KeepDigits(const QString& text);
};

} // namespace halv::ticker
