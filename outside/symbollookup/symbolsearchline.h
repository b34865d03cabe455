#pragma once

// The search request the symbol lookup server sends to the feed client's
// lookup port, and its answer:
//
//   SSS,<field>,<filter kind>,<filter codes>,<text>\r\n
//
// field "s" (symbol starts with the text) or "d" (description contains it);
// filter kind "" (none), "e" (listed markets) or "t" (security types); filter
// codes decimal ids 0-255 joined by single blanks, empty without a filter; the
// text is the rest of the line, so it may hold commas but never a control
// character (CR and LF included), which could start another command.
//
// Answer: one line "<symbol>,<listed market>,<security type>,<description>"
// per instrument, or one line "E,<message>,", each ended by CR LF; then
// "!ENDMSG!,\r\n".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halv {

struct SymbolSearchQuery {
    std::string field;       // "s" or "d"
    std::string filterKind;  // "", "e" or "t"
    std::vector<int> codes;  // filter ids
    std::string text;        // UTF-8
};

inline constexpr std::string_view kSymbolSearchCommand = "SSS";
inline constexpr std::string_view kSymbolSearchEnd = "!ENDMSG!,";
inline constexpr size_t kMaxSymbolSearchText = 128;

// Checks the request's parts and builds its line; nothing and the reason when
// a part is not allowed.
std::optional<std::string> BuildSymbolSearchLine(std::string_view field, std::string_view text,
                                                 std::string_view filterKind,
                                                 std::string_view filterCodes,
                                                 std::string* why = nullptr);

// The query of one request line (without its line end), checked by the same
// rules; nothing and the reason when the line is not a valid search.
std::optional<SymbolSearchQuery> ParseSymbolSearchLine(std::string_view line,
                                                       std::string* why = nullptr);

} // namespace halv
