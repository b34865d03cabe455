#pragma once

// One entry of a level-1 field table: the record member that a wire position
// fills and the conversion that reads it; and ParseFields, which applies a
// table to one feed line.

#include "datalayer/fundamentalrec.h"
#include "datalayer/l1nameresolver.h"
#include "datalayer/quotemembers.h"
#include "datalayer/quoterec.h"
#include "datalayer/regquotedata.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

namespace halv {

namespace detail {
// Not constexpr on purpose: reaching it while building a constant table is a
// compile error, so a table cannot pair a member with a conversion of
// another kind.
void BadQuoteFieldKind();
} // namespace detail

template <class Rec>
struct sQuoteField {
    QuoteFieldType type = kFieldSkip;
    union {
        std::nullptr_t none = nullptr;
        sQuoteInt Rec::*asInt;
        sQuoteCount Rec::*asCount;
        sQuoteValue Rec::*asValue;
        sQuoteText Rec::*asText;
        sQuoteDate Rec::*asDate;
        sQuoteTime Rec::*asTime;
        sQuoteRatioDate Rec::*asRatio;
    };

    // A position that is read past without touching the record.
    constexpr sQuoteField() = default;
    constexpr explicit sQuoteField(QuoteFieldType t) : type(checked(t, t == kFieldSkip || t == kFieldUnused)) {}

    constexpr sQuoteField(QuoteFieldType t, sQuoteInt Rec::*m)
        : type(checked(t, t == kFieldHex || t == kFieldInt || (t >= kFieldListedMarket && t <= kFieldAskMarketCenter))),
          asInt(m) {}
    constexpr sQuoteField(QuoteFieldType t, sQuoteCount Rec::*m) : type(checked(t, t == kFieldCount)), asCount(m) {}
    constexpr sQuoteField(QuoteFieldType t, sQuoteValue Rec::*m)
        : type(checked(t, t == kFieldPrice || t == kFieldPercent || t == kFieldTradePrice)), asValue(m) {}
    constexpr sQuoteField(QuoteFieldType t, sQuoteText Rec::*m)
        : type(checked(t, t == kFieldText || t == kFieldMonthName || t == kFieldTickHistory || t == kFieldTick
                              || t == kFieldRegions)),
          asText(m) {}
    constexpr sQuoteField(QuoteFieldType t, sQuoteDate Rec::*m)
        : type(checked(t, t == kFieldDate || t == kFieldMonthDay)), asDate(m) {}
    constexpr sQuoteField(QuoteFieldType t, sQuoteTime Rec::*m) : type(checked(t, t == kFieldTimeOfDay)), asTime(m) {}
    constexpr sQuoteField(QuoteFieldType t, sQuoteRatioDate Rec::*m)
        : type(checked(t, t == kFieldRatioDate)), asRatio(m) {}

private:
    // Outside a constant table a mismatch degrades to a skipped position.
    static constexpr QuoteFieldType checked(QuoteFieldType t, bool fits)
    {
        if (fits)
            return t;
        if (std::is_constant_evaluated())
            detail::BadQuoteFieldKind();
        return kFieldSkip;
    }
};

// Converts the fields of one level-1 line into rec. Fields start at index 2
// (behind the line kind and its comma); field i goes through table[i]. A field
// is read only when a "," follows it, an empty field leaves its member as it
// was, and fields beyond the table are ignored. A line with fewer fields than
// the table applies those it has and leaves the rest as they were; the result
// says whether it held them all. Texts are assigned in place, so a record
// that is reused line after line does not allocate for them.
// names resolves market and security type ids; null gives empty names.
template <class Rec>
bool ParseFields(std::string_view line, std::span<const sQuoteField<Rec>> table, Rec& rec,
                 const CL1NameResolver* names = nullptr);

// The quote's market centre texts. The feed sends market ids there; the
// level-1 socket keeps the markets' names.
inline constexpr sQuoteText sQuoteRec::*kMarketCenterTexts[] = {
    &sQuoteRec::lastMarketCenter, &sQuoteRec::extendedTradeMarketCenter, &sQuoteRec::mostRecentTradeMarketCenter};

// ParseFields with the update table, for the socket's quote lines: a market
// centre text that starts with a number becomes that market's name, other
// text stays as it is. named gets bit k for each kMarketCenterTexts[k] the
// line set.
bool ParseQuoteFields(std::string_view line, sQuoteRec& rec, const CL1NameResolver* names, unsigned& named);

extern template bool ParseFields<sQuoteRec>(std::string_view, std::span<const sQuoteField<sQuoteRec>>, sQuoteRec&,
                                            const CL1NameResolver*);
extern template bool ParseFields<sFundamentalRec>(std::string_view, std::span<const sQuoteField<sFundamentalRec>>,
                                                  sFundamentalRec&, const CL1NameResolver*);
extern template bool ParseFields<sRegQuoteData>(std::string_view, std::span<const sQuoteField<sRegQuoteData>>,
                                                sRegQuoteData&, const CL1NameResolver*);

} // namespace halv
