#pragma once

// The live lines that come while a history loads, held (bounded) until the
// history's end line; then those the history does not hold (HistoryMark) are
// applied, each once, in the order they came.
//
// Past the bound the held lines are let go and the seam is marked: the
// receiver then cannot know what it missed and asks the history again,
// merging the new reply's rows after the old reply's key.

#include "controls/history/historyconstants.h"
#include "controls/history/historyprotocol.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halv {

class HistorySeam {
public:
    static constexpr size_t kLineLimit = history::kSeamLineLimit;

    // A smaller bound reaches the same paths at a size a test can fill.
    void SetLimit(size_t lines) { m_limit = lines ? lines : 1; }
    size_t Limit() const { return m_limit; }
    // Keeps a line; past the bound every held line goes and the seam is marked.
    void Hold(std::string_view line);
    size_t Size() const { return m_lines.size(); }
    // Lines that came past the bound since the last Reset.
    uint64_t Lost() const { return m_lost; }
    bool Overflowed() const { return m_lost != 0; }
    // The request to ask again after lost lines: one for a count of the last
    // rows asks for as many more as lines were lost, so that its reply
    // reaches back to the reply before (a range reaches back by itself).
    static HistoryRequestParams AskAgain(HistoryRequestParams params, uint64_t lost);
    // The held lines, oldest first; the seam is empty and unmarked after.
    std::vector<std::string> Take();
    void Reset();

private:
    std::vector<std::string> m_lines;
    size_t m_limit = kLineLimit;
    uint64_t m_lost = 0;
};

} // namespace halv
