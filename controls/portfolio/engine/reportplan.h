#pragma once

// The printed report's lines: which page each goes on and where, counted
// in line heights below the page's top margin, where the page header sits.
// The count includes the blank lines between the parts, so that a page
// never holds more than its limit of line heights.

#include <vector>

namespace halv::portfolio {

struct ReportLine {
    enum Kind { SummaryHeading, SummaryHeader, SummaryRow, Totals, DetailHeading, DetailHeader, Opening, DetailRow };
    Kind kind;
    int index; // the row of its list (rows), else 0
    int page;  // from 0
    int position;
};

class CReportPlan {
public:
    // The first line under the page header.
    static constexpr int kFirstPosition = 2;

    // limit: the last position a page takes (53 portrait, 39 landscape).
    static std::vector<ReportLine> Plan(int summaryRows, bool totals, int detailRows, bool opening, int limit);
    static int PageCount(const std::vector<ReportLine>& lines);
};

} // namespace halv::portfolio
