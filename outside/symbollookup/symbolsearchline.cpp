/*
 * Builds and parses the one-line symbol search request, with the same part checks in both
 * directions. Building checks the parts and joins them with commas; parsing splits at the first
 * four commas and checks what lies between and after them. The checks stop at the first failure,
 * so the reason handed back belongs to that one.
 */
#include "outside/symbollookup/symbolsearchline.h"

namespace halv {

namespace {

bool Fail(std::string* why, const char* reason)
{
    if (why)
        *why = reason;
    // Returning false lets a check end in "|| Fail(...)", which records the reason and fails in
    // one expression.
    return false;
}

bool CheckField(std::string_view field, std::string* why)
{
    return field == "s" || field == "d" || Fail(why, "Unknown search field");
}

bool CheckKind(std::string_view kind, std::string* why)
{
    return kind.empty() || kind == "e" || kind == "t" || Fail(why, "Unknown filter kind");
}

bool CheckText(std::string_view text, std::string* why)
{
    // The limit counts bytes, so UTF-8 text outside ASCII reaches it with fewer characters.
    if (text.size() > kMaxSymbolSearchText)
        return Fail(why, "Search text too long");
    // Unsigned matters here: where char is signed, UTF-8 bytes from 0x80 up would be negative and
    // be refused as control characters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return Fail(why, "Invalid character in search text");
    return true;
}

// Ids 0-255 joined by single blanks.
bool ParseCodes(std::string_view text, std::vector<int>& codes, std::string* why)
{
    codes.clear();
    if (text.empty())
        return true;
    size_t pos = 0;
    for (;;) {
        const size_t blank = text.find(' ', pos);
        const std::string_view piece = text.substr(pos, blank == std::string_view::npos
                                                            ? std::string_view::npos
                                                            : blank - pos);
        // An empty piece comes from a leading, trailing or doubled blank. The limit of three
        // digits also keeps the number small: "7 12" gives 7 and 12, while "256" passes here and
        // fails the range test below.
        if (piece.empty() || piece.size() > 3)
            return Fail(why, "Invalid filter codes");
        int code = 0;
        for (char c : piece) {
            if (c < '0' || c > '9')
                return Fail(why, "Invalid filter codes");
            code = code * 10 + (c - '0');
        }
        if (code > 255)
            return Fail(why, "Invalid filter codes");
        codes.push_back(code);
        if (blank == std::string_view::npos)
            return true;
        pos = blank + 1;
    }
}

} // namespace

std::optional<std::string> BuildSymbolSearchLine(std::string_view field, std::string_view text,
                                                 std::string_view filterKind,
                                                 std::string_view filterCodes, std::string* why)
{
    // Filled just for the check; the line carries the codes as the caller wrote them.
    std::vector<int> codes;
    if (!CheckField(field, why) || !CheckKind(filterKind, why)
        || !ParseCodes(filterCodes, codes, why) || !CheckText(text, why))
        return std::nullopt;
    std::string line(kSymbolSearchCommand);
    for (std::string_view part : {field, filterKind, filterCodes, text}) {
        line += ',';
        line += part;
    }
    line += "\r\n";
    return line;
}

std::optional<SymbolSearchQuery> ParseSymbolSearchLine(std::string_view line, std::string* why)
{
    // The command and the first three parts end at a comma; the text is the rest.
    std::string_view rest = line;
    auto take = [&rest](std::string_view& part) {
        const size_t comma = rest.find(',');
        if (comma == std::string_view::npos)
            return false;
        part = rest.substr(0, comma);
        rest.remove_prefix(comma + 1);
        return true;
    };
    std::string_view command, field, kind, codes;
    if (!take(command) || command != kSymbolSearchCommand) {
        Fail(why, "Not a search request");
        return std::nullopt;
    }
    // "SSS,s,,,A,B" gives field "s", an empty kind, no codes and the text "A,B".
    if (!take(field) || !take(kind) || !take(codes)) {
        Fail(why, "Incomplete search request");
        return std::nullopt;
    }
    SymbolSearchQuery query;
    if (!CheckField(field, why) || !CheckKind(kind, why) || !ParseCodes(codes, query.codes, why)
        || !CheckText(rest, why))
        return std::nullopt;
    // The views point into the caller's line; these assignments copy them, so the query can
    // outlive it.
    query.field = field;
    query.filterKind = kind;
    query.text = rest;
    return query;
}

} // namespace halv
