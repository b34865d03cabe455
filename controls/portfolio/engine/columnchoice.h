#pragma once

// What a column page of the properties holds, without its lists: the
// displayed columns in order (on the summary page each with a mark whether
// the Totals row sums it), the other columns of the window's default list,
// the Sort by choices, and when the page's check box may be ticked.

#include <QString>
#include <QStringList>
#include <vector>

namespace halv::portfolio {

class CColumnChoice {
public:
    struct Entry {
        QString name;
        bool hasTotal = false;
    };
    // Which entries to select after a move: in Displayed, and the one place in
    // Available (-1 for none).
    struct Selection {
        std::vector<int> displayed;
        int available = -1;
    };

    // summary: the page of the summary list; defaults: the window's default
    // columns of that list.
    CColumnChoice(bool summary, const QStringList& defaults);

    // Displays the columns in order and offers the default columns that are
    // not displayed; they become the Sort by choices.
    void Fill(const QStringList& columns);
    // Fills from the defaults; Sort by gains the columns it lacked.
    void Restore();
    // Selected Available places to the end of Displayed, in Available's order,
    // unless displayed already.
    Selection Add(std::vector<int> available);
    // Selected Displayed places back to Available.
    Selection Remove(std::vector<int> displayed);
    // Each selected place one up (from the top) or down (from the bottom); a
    // selected first (last) entry goes round to the other end instead and is
    // then the only selection. The places selected afterwards.
    std::vector<int> Up(std::vector<int> selected);
    std::vector<int> Down(std::vector<int> selected);

    const QStringList& Available() const { return m_available; }
    const std::vector<Entry>& Displayed() const { return m_displayed; }
    QStringList DisplayedNames() const;
    const QStringList& SortChoices() const { return m_sortChoices; }
    bool IsSummary() const { return m_summary; }
    bool IsEmpty() const { return m_displayed.empty(); }
    bool AnyTotal() const;

    // Whether the Totals row sums the summary column.
    static bool HasTotal(const QString& name);
    // Whether the check box may be ticked: some displayed column; on the
    // summary page one with a total, on the detail page a sort by "Date"
    // ascending (the running balance needs date order).
    bool CheckEnabled(const QString& sortKey, bool ascending) const;

private:
    void AddSortChoice(const QString& name);
    void SortAvailable();

    bool m_summary;
    QStringList m_defaults;
    QStringList m_available;
    std::vector<Entry> m_displayed;
    QStringList m_sortChoices;
};

} // namespace halv::portfolio
