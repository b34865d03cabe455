#include "controls/history/historyreask.h"

#include <algorithm>

namespace halv {

bool HistoryReask::AfterLoss(const std::vector<HistorySeam*>& seams, const HistoryRequestParams& params,
                             const HistoryMark& mark, HistoryMarks& marks, const Ask& ask)
{
    uint64_t lost = 0, missed = 0;
    size_t limit = 0;
    const HistoryGroup group = GroupOfType(params.type);
    for (const HistorySeam* seam : seams)
        if (seam->Overflowed()) {
            lost = std::max(lost, seam->Lost());
            missed = std::max(missed, seam->Missed(group));
            limit = seam->Limit();
        }
    if (lost == 0)
        return false;
    const HistoryRequestParams again = HistorySeam::AskAgain(params, missed);
    const uint64_t number = ask(again);
    if (number == 0)
        return true;
    qCWarning(m_log, "%llu live lines of %s came while its history loaded, past the %zu held: the history is asked "
                     "again, for %d rows where it asked %d",
              static_cast<unsigned long long>(lost), params.symbol.c_str(), limit, again.maxDatapoints,
              params.maxDatapoints);
    for (HistorySeam* seam : seams)
        seam->Reset();
    ++m_count;
    marks.AskedAgain(number, mark);
    return true;
}

} // namespace halv
