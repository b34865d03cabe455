#include "controls/history/historyseam.h"

#include <algorithm>
#include <utility>

namespace halv {

void HistorySeam::Hold(std::string_view line)
{
    if (m_lost != 0 || m_lines.size() >= m_limit) {
        // What is held no longer meets the history: nothing of it is applied.
        m_lost += m_lines.size() + 1;
        std::vector<std::string>().swap(m_lines);
        return;
    }
    m_lines.emplace_back(line);
}

HistoryRequestParams HistorySeam::AskAgain(HistoryRequestParams params, uint64_t lost)
{
    const bool counted = params.type == kHTX || params.type == kHIX || params.type == kHDX;
    if (counted && params.maxDatapoints > 0)
        params.maxDatapoints = int(std::min<uint64_t>(uint64_t(params.maxDatapoints) + lost,
                                                      uint64_t(history::kMaxDatapoints)));
    return params;
}

std::vector<std::string> HistorySeam::Take()
{
    std::vector<std::string> lines;
    lines.swap(m_lines);
    m_lost = 0;
    return lines;
}

void HistorySeam::Reset()
{
    std::vector<std::string>().swap(m_lines);
    m_lost = 0;
}

} // namespace halv
