#pragma once

// Whether a value of a chain line is one to show: prices wholly a number
// or a price text (12 1/2, 12+6), finite and below a billion (a change may be the feed's unchanged mark),
// counts whole and not negative, codes whole, times times of day, dates
// real days. A field that is refused is emptied, so the cell keeps its last
// good value.

#include <QStringView>

#include <vector>

namespace halv::optionchains {

class CChainValueCheck {
public:
    enum class Kind { Any, Price, Change, Count, Integer, Time, Date, Volatility };

    // The kind of a field of an update line (the line type being field 0).
    static Kind OfUpdateField(int field);
    // The kind of a field of a fundamental line.
    static Kind OfFundamentalField(int field);
    // An empty text is no refusal: it brings nothing.
    static bool Accepts(Kind kind, QStringView text);
    // A price as a feed writes it: a decimal number ("12.5", "1e2") or any
    // form a price text takes ("12 1/2", "3/8", "12+6"), finite and below
    // the feed's bound. Its value in value.
    static bool ReadsAsPrice(QStringView text, double* value = nullptr);

    struct Refused {
        int count = 0;  // fields emptied
        int field = -1; // the first of them
    };
    // Empties every refused field of a split line.
    static Refused Clean(std::vector<QStringView>& fields, Kind (*kindOf)(int));
};

} // namespace halv::optionchains
