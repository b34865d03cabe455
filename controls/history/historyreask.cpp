/*
 * Judges a finished history reply and sends its request again where trades may be missing between
 * it and the live lines. AtEnd looks for a gap before the watch first, then for lines lost past a
 * seam's bound or a reply that fell short, and otherwise leaves the reply to its caller. Both
 * repeat paths build a Reach for the marks, widen the request with HistorySeam::AskAgain and send
 * it through ask. The marks and counters change only once ask has returned a number other than 0.
 */
#include "controls/history/historyreask.h"

#include "controls/history/historyconstants.h"

#include <algorithm>

namespace halv {

bool HistoryReask::AfterLoss(const std::vector<HistorySeam*>& seams, const HistoryRequestParams& params,
                             const HistoryMarks::Ended& ended, HistoryMarks& marks, const Ask& ask)
{
    uint64_t lost = 0, missed = 0, printed = 0;
    size_t limit = 0;
    int firstDay = 0;
    int64_t firstTick = 0;
    const HistoryGroup group = GroupOfType(params.type);
    for (const HistorySeam* seam : seams) {
        // Prints are counted from every seam, but missed below takes only seams that overflowed,
        // as the others still have their lines to apply. The largest count is used, not the sum.
        printed = std::max(printed, seam->Missed(group));
        int day = 0;
        int64_t tick = 0;
        // Finds the earliest print over the seams, by day and then by tick id; a firstDay of 0
        // means none yet.
        if (seam->FirstPrint(day, tick) && (firstDay == 0 || day < firstDay || (day == firstDay && tick < firstTick)))
            firstDay = day, firstTick = tick;
        if (seam->Overflowed()) {
            lost = std::max(lost, seam->Lost());
            missed = std::max(missed, seam->Missed(group));
            limit = seam->Limit();
        }
    }
    const HistoryMarks::Reach* was = ended.reach ? &*ended.reach : nullptr;
    if (was && was->gap)
        qCWarning(m_log, "the history of %s, asked again %d times, still began after the rows shown: trades between "
                         "them may be missing",
                  params.symbol.c_str(), was->tries);
    const bool fellShort = was && was->fellShort;
    if (lost == 0 && !fellShort)
        return false;
    HistoryMarks::Reach reach;
    if (fellShort) {
        // Nothing of that reply was taken: the same rows to reach, with room
        // for the prints of its load and more.
        reach = *was;
        // With 10 extra rows asked before and prints worth 4 rows since, this gives 2 * 14 + 1 =
        // 29; the 1 makes it grow even from 0.
        reach.extra = std::min<uint64_t>(2 * (reach.extra + printed) + 1, uint64_t(history::kMaxDatapoints));
        ++reach.tries;
    } else {
        reach.floor = ended.mark;
        reach.firstDay = firstDay;
        reach.firstTick = firstTick;
        reach.extra = missed;
    }
    // Only the oldest-first reply of a count of rows can begin too late.
    reach.judged = !HistorySeam::CountsRows(params) || params.direction != "1";
    reach.last = reach.tries >= history::kReaskLimit;
    reach.fellShort = reach.gap = reach.joined = false;
    const HistoryRequestParams again = HistorySeam::AskAgain(params, reach.extra);
    const uint64_t number = ask(again);
    if (number == 0)
        return true;
    if (fellShort)
        qCInfo(m_log, "the history of %s asked again began after the rows shown: asked again, for %d rows",
               params.symbol.c_str(), again.maxDatapoints);
    else
        qCWarning(m_log, "%llu live lines of %s came while its history loaded, past the %zu held: the history is "
                         "asked again, for %d rows where it asked %d",
                  static_cast<unsigned long long>(lost), params.symbol.c_str(), limit, again.maxDatapoints,
                  params.maxDatapoints);
    // The resets wait until the request is sent, since an unsent one must not cost the held lines.
    // Seams within their bound are emptied too, so all count the next load from zero.
    for (HistorySeam* seam : seams)
        seam->Reset();
    ++m_count;
    marks.AskedAgain(number, reach);
    return true;
}

bool HistoryReask::AfterGap(const std::vector<HistorySeam*>& seams, const HistoryRequestParams& params,
                            const HistoryMark& mark, uint64_t missing, HistoryMarks& marks, const Ask& ask)
{
    HistoryMarks::Reach reach;
    // The reply must reach the rows shown; the lines held are no floor.
    reach.floor = mark;
    // Bounded here so that the 64-bit sum in AskAgain cannot wrap on a huge count.
    reach.extra = std::min<uint64_t>(missing, uint64_t(history::kMaxDatapoints));
    reach.judged = !HistorySeam::CountsRows(params) || params.direction != "1";
    const HistoryRequestParams again = HistorySeam::AskAgain(params, reach.extra);
    const uint64_t number = ask(again);
    if (number == 0)
        return false;
    qCInfo(m_log, "the watch of %s began after its history was made (%llu or more trades in neither): the history "
                  "is asked again",
           params.symbol.c_str(), static_cast<unsigned long long>(missing));
    // Without an overflow the held lines stay and wait for the new reply; one overflowed seam
    // empties them all.
    if (std::any_of(seams.begin(), seams.end(), [](const HistorySeam* seam) { return seam->Overflowed(); }))
        for (HistorySeam* seam : seams)
            seam->Reset();
    ++m_count;
    ++m_gaps;
    marks.AskedAgain(number, reach);
    return true;
}


bool HistoryReask::AtEnd(const std::vector<HistorySeam*>& seams, const HistoryRequestParams& params,
                         const HistoryMarks::Ended& ended, HistoryMarks& marks, const Ask& ask)
{
    const HistoryGroup group = GroupOfType(params.type);
    // A first reply: did its watch begin after it was made?
    uint64_t missing = 0;
    // A reply that was itself asked again skips this check, so it cannot start another round for a
    // gap here.
    if (!ended.reach)
        for (HistorySeam* seam : seams)
            missing = std::max(missing, seam->Gap().AtEnd(group, ended.mark, true));
    if (missing != 0 && AfterGap(seams, params, ended.mark, missing, marks, ask))
        return true;
    if (AfterLoss(seams, params, ended, marks, ask))
        return true;
    if (ended.reach) // taken: its rows are shown
        for (HistorySeam* seam : seams)
            seam->Gap().AtEnd(group, ended.mark, false);
    return false;
}

} // namespace halv
