#pragma once

// Value members of the quote records. Each carries its value and a change
// state that the watch list colours by; the field parser writes both.

#include "platform/oledatetime.h"
#include "platform/smalltext.h"

#include <cstdint>

namespace halv {

// Change state of a value member.
enum QuoteState : int {
    kQuoteNeverSet = 0, // also: a tick code that is not one of the known ones
    kQuoteDown = 1,
    kQuoteFlat = 2,     // first value, unchanged value, text or date
    kQuoteUp = 3,
};

// Conversion applied to one field of a feed line. The numbers are fixed: the
// field tables and the column catalogue are written in terms of them.
enum QuoteFieldType : uint8_t {
    kFieldSkip = 0,
    kFieldHex = 1,           // strtol base 16 -> integer, flat
    kFieldInt = 2,           // atoi -> integer, change state
    kFieldCount = 3,         // whole 64-bit count, change state
    kFieldPrice = 4,         // atof -> price, change state
    kFieldPercent = 5,       // atof * 100 -> price, change state
    kFieldText = 6,
    kFieldUnused = 7,
    kFieldDate = 8,          // m/d/y
    kFieldMonthDay = 9,      // m/d in 1980
    kFieldTimeOfDay = 10,    // h:m[:s] with a marker letter
    kFieldRatioDate = 11,    // "ratio m/d/y"
    kFieldTradePrice = 12,   // price after the "Not Found" test
    kFieldMonthName = 13,
    kFieldTickHistory = 14,
    kFieldTick = 15,
    kFieldListedMarket = 16,
    kFieldSecurityType = 17,
    kFieldTradeMarketCenter = 18,
    kFieldBidMarketCenter = 19,
    kFieldAskMarketCenter = 20,
    kFieldRegions = 21,
    kFieldTypeCount
};

// A change state in one byte that reads and writes as the int it used to be.
class [[gnu::packed]] QuoteStateByte {
public:
    constexpr QuoteStateByte(int state = kQuoteNeverSet) : m_state(static_cast<int8_t>(state)) {}
    constexpr operator int() const { return m_state; }

private:
    int8_t m_state;
};

// A record holds some eighty value members, so each keeps its change state
// in one byte, and the numeric ones are packed: no padding after the state.
// Their values are read by copy; a packed member cannot be bound to a
// non-const reference.
struct [[gnu::packed]] sQuoteInt {
    int value = 0;
    QuoteStateByte state = kQuoteNeverSet;
    bool operator==(const sQuoteInt&) const = default;
};

// Volumes run past 2^32 shares: counts (volumes, sizes, tick ids) are whole
// 64-bit numbers, never below zero.
struct [[gnu::packed]] sQuoteCount {
    uint64_t value = 0;
    QuoteStateByte state = kQuoteNeverSet;
    bool operator==(const sQuoteCount&) const = default;
};

struct [[gnu::packed]] sQuoteValue {
    double value = 0.0;
    QuoteStateByte state = kQuoteNeverSet;
    bool operator==(const sQuoteValue&) const = default;
};

// Sixteen bytes: the state sits in the text's tail padding. A record holds
// some thirty texts, most of them short.
struct sQuoteText {
    [[no_unique_address]] SmallText value;
    QuoteStateByte state = kQuoteNeverSet;
    bool operator==(const sQuoteText&) const = default;
};

// The date every date member starts from, and falls back to when a field
// cannot be read.
inline const OleDateTime& DefaultQuoteDate()
{
    static const OleDateTime date(1970, 1, 1, 13, 0, 0);
    return date;
}

// The state (and a time's marker) sit in the date's tail padding.
struct sQuoteDate {
    [[no_unique_address]] OleDateTime value = DefaultQuoteDate();
    QuoteStateByte state = kQuoteNeverSet;
    bool operator==(const sQuoteDate&) const = default;
};

// A time of day, with the letter the feed marked it with ('t' when none).
struct sQuoteTime : sQuoteDate {
    char marker = 0;
    bool operator==(const sQuoteTime&) const = default;
};

// The compiler drops packing it cannot apply with no more than a warning.
static_assert(sizeof(sQuoteInt) == 5 && sizeof(sQuoteCount) == 9 && sizeof(sQuoteValue) == 9);
static_assert(sizeof(sQuoteDate) == sizeof(OleDateTime) && sizeof(sQuoteTime) == sizeof(OleDateTime));
static_assert(sizeof(sQuoteText) == sizeof(SmallText));

// A split: the ratio has no state of its own; the date carries it.
struct sQuoteRatioDate {
    double ratio = 0.0;
    sQuoteDate date;
    bool operator==(const sQuoteRatioDate&) const = default;
};

} // namespace halv
