/*
 * Lays out the report as a flat list of lines, each with its page and position, before anything is
 * drawn. One running position is shared by both parts, so the detail part continues on the page
 * where the summary ended if there is room.
 */
#include "controls/portfolio/engine/reportplan.h"

#include <algorithm>

namespace halv::portfolio {

std::vector<ReportLine> CReportPlan::Plan(int summaryRows, bool totals, int detailRows, bool opening, int limit)
{
    // A limit too small for any line would never settle; a page takes at
    // least one line.
    limit = std::max(limit, kFirstPosition);
    std::vector<ReportLine> lines;
    int page = 0;
    int position = kFirstPosition;
    // Here below is the distance from the previous line, so 2 leaves one blank line. With limit
    // 10, a line at 8 followed by one 3 below would land on 11, so it goes to position 2 of the
    // next page and the gap is dropped.
    auto place = [&](ReportLine::Kind kind, int index, int below) {
        position += below;
        if (position > limit) {
            ++page;
            position = kFirstPosition;
        }
        lines.push_back({kind, index, page, position});
    };
    bool any = false;
    if (summaryRows > 0) {
        place(ReportLine::SummaryHeading, 0, 0);
        place(ReportLine::SummaryHeader, 0, 2);
        for (int row = 0; row < summaryRows; ++row)
            place(ReportLine::SummaryRow, row, 1);
        if (totals)
            place(ReportLine::Totals, 0, 2);
        any = true;
    }
    if (detailRows > 0) {
        place(ReportLine::DetailHeading, 0, any ? 3 : 0);
        place(ReportLine::DetailHeader, 0, 2);
        if (opening)
            place(ReportLine::Opening, 0, 1);
        for (int row = 0; row < detailRows; ++row)
            place(ReportLine::DetailRow, row, 1);
    }
    return lines;
}

// Pages never decrease along the list, so the last line has the highest.
int CReportPlan::PageCount(const std::vector<ReportLine>& lines)
{
    return lines.empty() ? 0 : lines.back().page + 1;
}

} // namespace halv::portfolio
