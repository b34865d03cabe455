#pragma once

// One market maker's quote in one level-2 book. A plain record, copied as a
// whole; texts are fixed, zero-terminated arrays so a copy never allocates.

#include <cstdint>
#include <string_view>

namespace halv {

// The values of a maker's quote line that a reader may refuse one by one: a
// refused price or size keeps that side as last quoted, a refused date the
// last good date.
enum L2QuoteValue : unsigned {
    kL2KeepBid = 1u << 0,
    kL2KeepAsk = 1u << 1,
    kL2KeepBidSize = 1u << 2,
    kL2KeepAskSize = 1u << 3,
    kL2KeepDate = 1u << 4,
};

class CL2MMIDRec {
public:
    int64_t bidSize = 0; // whole 64-bit counts, never below zero
    int64_t askSize = 0;
    // Time of day as the decimal digits HHMMSSffffff; 0 when not sent.
    int64_t bidTime = 0;
    int64_t askTime = 0;
    int date = 0; // whole day number; 0 when absent
    double bid = 0;
    double ask = 0;
    double bidChange = 0;
    double askChange = 0;
    char condition[4] = {};        // one character from the feed's hexadecimal code
    char mark[4] = {};             // a blank from every quote line
    char mmid[5] = {};             // at most 4 characters
    char marketCentreId[10] = {};
    char name[80] = {};
    char marketCentreName[80] = {};
    uint8_t bidQuoted = 1;
    uint8_t askQuoted = 1;

    // Each cuts the text to its array.
    void SetMMID(std::string_view id) { copy(mmid, sizeof mmid, id); }
    void SetName(std::string_view text) { copy(name, sizeof name, text); }
    void SetMarketCentreName(std::string_view text) { copy(marketCentreName, sizeof marketCentreName, text); }
    void SetMark(std::string_view text) { copy(mark, sizeof mark, text); }
    void SetCondition(char c)
    {
        condition[0] = c;
        condition[1] = 0;
    }

    std::string_view MMID() const { return mmid; }
    std::string_view Name() const { return name; }
    bool IsClosed() const { return condition[0] == 'L'; }

private:
    static void copy(char* dst, size_t size, std::string_view text)
    {
        const size_t n = text.size() < size - 1 ? text.size() : size - 1;
        for (size_t i = 0; i < n; ++i)
            dst[i] = text[i];
        for (size_t i = n; i < size; ++i)
            dst[i] = 0;
    }
};

} // namespace halv
