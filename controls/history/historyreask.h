#pragma once

// The step both request threads take at a history's end line when a watch
// of the record let live lines go past its bound: what the history lacks is
// unknown, so the record stays loading and asks again, for as many more rows
// as it can have missed in the request's own unit. The new reply's rows join
// after this one's (its mark), and the lines of its own load are held afresh.
// Prints still on their way when it asked are not counted: a reply asked
// again whose oldest row comes after what it must reach back to (the rows
// shown, or the first print held) is not taken, and the request is asked
// again for more, up to history::kReaskLimit times.

#include "controls/history/historymark.h"
#include "controls/history/historymarks.h"
#include "controls/history/historyprotocol.h"
#include "controls/history/historyseam.h"

#include <QLoggingCategory>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace halv {

class HistoryReask {
public:
    using LogCategory = const QLoggingCategory& (*)();
    // Sends the request under a new number and returns it; 0 when it is not
    // sent (the end line was an earlier request's).
    using Ask = std::function<uint64_t(const HistoryRequestParams&)>;

    explicit HistoryReask(LogCategory log) : m_log(log) {}

    // seams: those of the record's watches; params: its request; ended: the
    // reply that ended (its newest row, and how it was asked again). False
    // when no seam lost a line and the reply reached back: the held lines
    // are the caller's to apply. True when it asked again, or (ask gave 0)
    // nothing changed.
    bool AfterLoss(const std::vector<HistorySeam*>& seams, const HistoryRequestParams& params,
                   const HistoryMarks::Ended& ended, HistoryMarks& marks, const Ask& ask);
    // A gap at the seam (HistoryGap: missing trades between the history's
    // newest row, mark, and the watch): the record stays or goes back to
    // loading and asks again; the new reply's rows join after mark, and the
    // lines held meanwhile after those it holds (a seam past its bound lets
    // its lines go: the reply holds them). False when it did not ask (ask gave 0).
    bool AfterGap(const std::vector<HistorySeam*>& seams, const HistoryRequestParams& params,
                  const HistoryMark& mark, uint64_t missing, HistoryMarks& marks, const Ask& ask);
    // The step at a history's end line that both request threads take: a
    // first reply whose watch began after it asks again for the gap (AfterGap),
    // a seam that lost lines asks again (AfterLoss); a reply taken tells the
    // seams' gaps its rows are shown. False when the reply is the caller's to
    // apply with the held lines.
    bool AtEnd(const std::vector<HistorySeam*>& seams, const HistoryRequestParams& params,
               const HistoryMarks::Ended& ended, HistoryMarks& marks, const Ask& ask);
    // Histories asked again; from any thread.
    uint64_t Count() const { return m_count.load(); }
    // Of them, those asked again for a gap at the seam.
    uint64_t Gaps() const { return m_gaps.load(); }

private:
    const LogCategory m_log;
    std::atomic<uint64_t> m_count{0}, m_gaps{0};
};

} // namespace halv
