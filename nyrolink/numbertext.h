#pragma once

#include <cstdint>

namespace nyro {

// Decimal digits written at a pointer, for the line formatters: every quote
// line holds a few dozen numbers, so these avoid the general printers.
// Each returns the end of what it wrote.
class NumberText {
public:
    static constexpr int kPriceRoom = 32; // most a fast price takes

    static char* writeUnsigned(char* p, uint64_t v);
    static char* writeInt(char* p, int64_t v);
    static char* writeTwo(char* p, unsigned v); // 00..99
    // A price rounded half away from zero to `decimals` places, exactly as
    // std::to_chars prints round(value * 10^d) / 10^d in fixed form. Null when
    // the value is out of the range where integer digits give that text (not
    // finite, at least 10^15 units, or 10 decimals and more).
    static char* writePrice(char* p, double value, int decimals);
};

} // namespace nyro
