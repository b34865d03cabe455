#pragma once

// The snap quote's level-1 fields: the label and cell of every value, its
// display kind, and the feed field name selected from the feed client. The
// table's order is the order of the field selection.

#include <array>
#include <string_view>

namespace halv::snapquote {

enum FieldKind {
    FieldKindText = 0,
    FieldKindPercent = 1,
    FieldKindCount = 2,
    FieldKindPrice = 3,
    FieldKindChange = 4,
    FieldKindTickTrend = 5,
    FieldKindUnsigned = 6,
};

struct SNAPQUOTE_FIELD {
    std::string_view label;
    std::string_view feedName;
    int row;
    int column;
    int kind;
    bool special;
};

inline constexpr int kFieldCount = 48;

extern const std::array<SNAPQUOTE_FIELD, kFieldCount> SnapQuoteFieldTable;

// The table's feed field names in order, joined by ",".
std::string_view SnapQuoteUpdateFields();

} // namespace halv::snapquote
