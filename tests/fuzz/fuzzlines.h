#pragma once

// What the history fuzz targets share: the application object the request
// threads' messages need, the three request types of a run (ticks, minute
// bars, days), and the input cut into lines with their prefixes.

#include "controls/history/historyprotocol.h"

#include <QCoreApplication>

#include <functional>
#include <string>
#include <string_view>

inline void PrepareFuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}
inline constexpr int kFuzzStoreTypes[3] = {halv::kHTX, halv::kHIX, halv::kHDX};

// Cuts the input at LF; a line whose first byte is below 0xC0 gets the prefix
// that byte picks (0x00-0x3F the first, 0x40-0x7F the second, 0x80-0xBF the
// third) in place of that byte. A NUL ends a line's text.
inline void ForEachPrefixedLine(std::string_view data, const std::string (&prefixes)[3],
                                const std::function<void(const std::string&)>& take)
{
    while (!data.empty()) {
        const size_t lf = data.find('\n');
        std::string_view piece = data.substr(0, lf);
        data.remove_prefix(lf == std::string_view::npos ? data.size() : lf + 1);
        std::string line;
        if (!piece.empty() && static_cast<unsigned char>(piece[0]) < 3 * 0x40) {
            line = prefixes[static_cast<unsigned char>(piece[0]) / 0x40];
            piece.remove_prefix(1);
        }
        line.append(piece.substr(0, piece.find('\0')));
        take(line);
    }
}
