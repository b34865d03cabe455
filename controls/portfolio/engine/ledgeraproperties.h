#pragma once

// The settings the properties sheet edits, taken from a portfolio and put
// back into it on OK. What changed is found by comparing with the
// portfolio, so that the window rebuilds only what it has to.

#include <QString>
#include <QStringList>

namespace halv::portfolio {

class CPortfolio;

class CLedgeraProperties {
public:
    // One list's columns, its sort and its check box (show totals for the
    // summary list, show cash balance for the detail list).
    struct ListView {
        QStringList columns;
        QString sortKey;
        bool ascending = true;
        bool check = true;
        bool operator==(const ListView&) const = default;
    };
    struct Changes {
        bool fractional = false, treeColor = false, summaryColor = false, detailColor = false;
        bool summary = false, detail = false;
        bool AnyColor() const { return fractional || treeColor || summaryColor || detailColor; }
    };

    static CLedgeraProperties Read(const CPortfolio& portfolio);
    // Stores what differs (with the file texts of the flags and the sort
    // flag of the sort column), keeps the page and marks nothing itself.
    Changes ApplyTo(CPortfolio& portfolio) const;

    bool fractional = false;
    unsigned treeColor = 0, summaryColor = 0, detailColor = 0;
    ListView summary, detail;
    int lastPage = 0;
};

} // namespace halv::portfolio
