/*
 * Answers one search line by a scan of the whole universe: parse, match by symbol or name, filter
 * by code, sort, cut, then write one line per instrument and the end line. A line that does not
 * parse gets an error line and the same end line, so a reader can wait for the end line in both
 * cases.
 */
#include "nyrolink/symbolfinder.h"

#include "nyrolink/universe.h"

#include "outside/symbollookup/symbolsearchline.h"

#include <algorithm>
#include <cctype>

namespace nyro {

namespace {

// The cast matters: toupper is undefined for a negative char.
char upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return upper(a) == upper(b); });
}

bool containsNoCase(std::string_view text, std::string_view part)
{
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return upper(a) == upper(b); })
        != text.end();
}

// A name is one field of the answer line.
std::string field(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == ',' || c == '\r' || c == '\n'; }, ' ');
    return text;
}

} // namespace

std::string SymbolFinder::answer(const Universe& universe, std::string_view line)
{
    std::string why;
    const auto query = halv::ParseSymbolSearchLine(line, &why);
    if (!query)
        return "E," + why + ",\r\n" + std::string(halv::kSymbolSearchEnd) + "\r\n";

    std::vector<const Instrument*> found;
    // Empty text would be a prefix of every symbol, so it finds nothing and just the end line goes
    // out.
    if (!query->text.empty()) {
        for (const Instrument& in : universe.instruments()) {
            // Expired instruments stay in the list to keep indices valid, so they are passed over
            // here.
            if (in.expired)
                continue;
            const bool match = query->field == "s" ? startsWithNoCase(in.symbol, query->text)
                                                   : containsNoCase(in.name, query->text);
            if (!match)
                continue;
            // Codes without a filter kind limit nothing.
            if (!query->codes.empty() && !query->filterKind.empty()) {
                const int code = query->filterKind == "e" ? in.listedMarket : in.secType;
                if (std::find(query->codes.begin(), query->codes.end(), code) == query->codes.end())
                    continue;
            }
            found.push_back(&in);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Instrument* a, const Instrument* b) { return a->symbol < b->symbol; });
    // Cut after the sort, so the results kept are the first in symbol order, not in index order.
    if (found.size() > kMaxResults)
        found.resize(kMaxResults);

    std::string out;
    for (const Instrument* in : found)
        out += in->symbol + ',' + std::to_string(in->listedMarket) + ',' + std::to_string(in->secType)
            + ',' + field(in->name) + "\r\n";
    return out + std::string(halv::kSymbolSearchEnd) + "\r\n";
}

} // namespace nyro
