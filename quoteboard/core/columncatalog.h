#pragma once

// The columns a watch list can show: the quote catalogue (ids 1 to 90, read
// from a symbol's sQuoteRec), the fundamental catalogue (ids 91 to 139, read
// from its sFundamentalRec), the four further built-in columns and their
// descriptions. Each catalogue row names the record member it shows, the kind
// of text rule and a printf-style format.

#include "datalayer/fundamentalrec.h"
#include "datalayer/quoterec.h"
#include "quoteboard/core/quoteboardconstants.h"

#include <QString>

#include <array>
#include <string_view>
#include <variant>

namespace halv {

// The text rule of a catalogue column.
enum ColumnKind : int {
    kKindNone = 0,
    kKindDate = 1,
    kKindDouble = 2,
    kKindText = 3,
    kKindPrice = 4,
    kKindInt = 5,
    kKindCount = 6,
    kKindUnsignedZero = 8, // printf with precision, no sign on zero
    kKindMessage = 9,
    kKindFixed = 10,       // printf with the format's own decimals
};

template <class Rec>
struct sColumnDef {
    // A split's ratio and date share one member: kind 2 shows the ratio,
    // kind 1 the date.
    using Member = std::variant<std::monostate, sQuoteInt Rec::*, sQuoteCount Rec::*, sQuoteValue Rec::*,
                                sQuoteText Rec::*, sQuoteDate Rec::*, sQuoteRatioDate Rec::*>;
    Member member;
    std::string_view name;
    std::string_view format;
    int reserved = 0;
    int kind = kKindNone;
};

using sQuoteColumnDef = sColumnDef<sQuoteRec>;
using sFundamentalColumnDef = sColumnDef<sFundamentalRec>;

extern const std::array<sQuoteColumnDef, qb::kQuoteCatalogRows> ColumnCatalog;
extern const std::array<sFundamentalColumnDef, qb::kFundamentalCatalogRows> FundamentalColumnCatalog;

// The kinds whose value reads as a number (sort, alert conditions).
bool IsNumericKind(int kind);

// The name of a built-in column id (0 to 143); empty beyond.
QString BuiltInColumnName(int id);
// The Insert Column description of an id (1 to 143); empty beyond.
QString ColumnDescription(int id);
// The kind of a catalogue id (1 to 139); kKindNone for any other id.
int ColumnKindOf(int id);

// Default alignment of a cell without one of its own.
qb::Alignment DefaultAlignment(int id, const QString& name);

} // namespace halv
