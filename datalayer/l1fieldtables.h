#pragma once

// The three level-1 field tables: for each wire position of an update or
// summary line ('Q', 'P'), a fundamental line ('F') and a regional line ('R'),
// the record member it fills and its conversion. Also the update field names
// that the socket selects, in wire order.

#include "datalayer/quotefield.h"

#include <array>
#include <span>
#include <string_view>

namespace halv {

inline constexpr size_t kL1UpdateFieldCount = 68;
inline constexpr size_t kL1FundamentalFieldCount = 57;
inline constexpr size_t kL1RegionalFieldCount = 11;

// The names sent in "S,SELECT UPDATE FIELDS,", position 0 first.
extern const std::array<std::string_view, kL1UpdateFieldCount> L1UpdateFields;

std::span<const sQuoteField<sQuoteRec>> L1UpdateTable();
std::span<const sQuoteField<sFundamentalRec>> L1FundamentalTable();
std::span<const sQuoteField<sRegQuoteData>> L1RegionalTable();

} // namespace halv
