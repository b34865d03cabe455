/*
 * Moves column names between m_displayed, whose order the user sets, and m_available, which is
 * kept sorted. Fill() or Restore() loads both lists; Add(), Remove(), Up() and Down() then take
 * selected places, drop those out of range, change the lists and return the places to select next.
 * Places refer to the lists as they were before the call, so a caller must use the returned ones
 * afterwards. m_sortChoices only grows: a column that is no longer displayed can still be sorted
 * by.
 */
#include "controls/portfolio/engine/columnchoice.h"

#include "controls/portfolio/engine/portfolioconstants.h"

#include <algorithm>

namespace halv::portfolio {

CColumnChoice::CColumnChoice(bool summary, const QStringList& defaults) : m_summary(summary), m_defaults(defaults) {}

// Names the exceptions only, so a column name unknown here counts as having a total.
bool CColumnChoice::HasTotal(const QString& name)
{
    return name != kSymbolColumn && name != kCostBasisColumn && name != kCurrentPriceColumn;
}

// Ignores case, so "date" and "Date" sort as equals and may end up in either order.
void CColumnChoice::SortAvailable()
{
    std::sort(m_available.begin(), m_available.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
}

void CColumnChoice::AddSortChoice(const QString& name)
{
    if (!m_sortChoices.contains(name))
        m_sortChoices.append(name);
}

// Replaces both lists but adds to m_sortChoices. Empty names are skipped.
void CColumnChoice::Fill(const QStringList& columns)
{
    m_displayed.clear();
    m_available.clear();
    for (const QString& name : columns) {
        if (name.isEmpty())
            continue;
        m_displayed.push_back({name, m_summary && HasTotal(name)});
        AddSortChoice(name);
    }
    const QStringList shown = DisplayedNames();
    for (const QString& name : m_defaults)
        if (!name.isEmpty() && !shown.contains(name) && !m_available.contains(name))
            m_available.append(name);
    SortAvailable();
}

void CColumnChoice::Restore()
{
    Fill(m_defaults);
}

// Sorted, distinct places make the order of the clicks irrelevant and let the arithmetic below
// count removed entries.
CColumnChoice::Selection CColumnChoice::Add(std::vector<int> available)
{
    std::sort(available.begin(), available.end());
    available.erase(std::unique(available.begin(), available.end()), available.end());
    std::erase_if(available, [&](int at) { return at < 0 || at >= m_available.size(); });
    Selection selection;
    if (available.empty())
        return selection;
    for (int at : available) {
        const QString& name = m_available[at];
        const bool shown = std::any_of(m_displayed.begin(), m_displayed.end(),
                                       [&](const Entry& e) { return e.name.startsWith(name); });
        if (shown)
            continue;
        m_displayed.push_back({name, m_summary && HasTotal(name)});
        AddSortChoice(name);
    }
    // Removes from the back, so the smaller places still to come stay valid. It waits until the
    // loop above is done, as that reads m_available by the old places.
    for (auto it = available.rbegin(); it != available.rend(); ++it)
        m_available.removeAt(*it);
    if (!m_displayed.empty())
        selection.displayed = {int(m_displayed.size()) - 1};
    // Selects the entry that followed the last one taken. With places 1 and 3 of five, 3 - 2 + 1 =
    // 2, where old place 4 now stands; the minimum covers a selection that reached the end.
    if (!m_available.isEmpty())
        selection.available = std::min(available.back() - int(available.size()) + 1, int(m_available.size()) - 1);
    return selection;
}

CColumnChoice::Selection CColumnChoice::Remove(std::vector<int> displayed)
{
    std::sort(displayed.begin(), displayed.end());
    displayed.erase(std::unique(displayed.begin(), displayed.end()), displayed.end());
    std::erase_if(displayed, [&](int at) { return at < 0 || at >= int(m_displayed.size()); });
    Selection selection;
    if (displayed.empty())
        return selection;
    // Going from the back, the first name met is the lowest selected one; it is the one selected
    // in Available.
    QString lastMoved;
    for (auto it = displayed.rbegin(); it != displayed.rend(); ++it) {
        // A copy, because the erase below destroys the entry.
        const QString name = m_displayed[std::size_t(*it)].name;
        if (!m_available.contains(name))
            m_available.append(name);
        if (lastMoved.isEmpty())
            lastMoved = name;
        m_displayed.erase(m_displayed.begin() + *it);
    }
    SortAvailable();
    // Looked up after sorting, since sorting moves the name.
    selection.available = int(m_available.indexOf(lastMoved));
    if (!m_displayed.empty()) {
        // The same arithmetic as in Add(): removing places 0 and 1 of four gives 1 - 2 + 1 = 0,
        // the old place 2.
        const int place = displayed.back() - int(displayed.size()) + 1;
        selection.displayed = {std::min(place, int(m_displayed.size()) - 1)};
    }
    return selection;
}

// Works from the top, so a block moves as one: places 1 and 2 of A B C D give B C A D and the new
// places 0 and 1. Each place must be given once, as a repeated one would swap back.
std::vector<int> CColumnChoice::Up(std::vector<int> selected)
{
    std::sort(selected.begin(), selected.end());
    std::erase_if(selected, [&](int at) { return at < 0 || at >= int(m_displayed.size()); });
    std::vector<int> after;
    for (int at : selected) {
        // Place 0 sorts first, so nothing has moved yet: A B C becomes B C A, and the other
        // selected entries are not moved on their own.
        if (at == 0) {
            std::rotate(m_displayed.begin(), m_displayed.begin() + 1, m_displayed.end());
            return {int(m_displayed.size()) - 1};
        }
        std::swap(m_displayed[std::size_t(at)], m_displayed[std::size_t(at - 1)]);
        after.push_back(at - 1);
    }
    return after;
}

// Mirrors Up() from the bottom, so the returned places run from high to low. With the last entry
// selected, A B C becomes C A B.
std::vector<int> CColumnChoice::Down(std::vector<int> selected)
{
    std::sort(selected.begin(), selected.end(), std::greater<>());
    std::erase_if(selected, [&](int at) { return at < 0 || at >= int(m_displayed.size()); });
    std::vector<int> after;
    const int last = int(m_displayed.size()) - 1;
    for (int at : selected) {
        if (at == last) {
            std::rotate(m_displayed.rbegin(), m_displayed.rbegin() + 1, m_displayed.rend());
            return {0};
        }
        std::swap(m_displayed[std::size_t(at)], m_displayed[std::size_t(at + 1)]);
        after.push_back(at + 1);
    }
    return after;
}

QStringList CColumnChoice::DisplayedNames() const
{
    QStringList names;
    for (const Entry& e : m_displayed)
        names.append(e.name);
    return names;
}

// False for any detail page, where no entry is marked.
bool CColumnChoice::AnyTotal() const
{
    return std::any_of(m_displayed.begin(), m_displayed.end(), [](const Entry& e) { return e.hasTotal; });
}

// The sort arguments matter on the detail page only.
bool CColumnChoice::CheckEnabled(const QString& sortKey, bool ascending) const
{
    if (m_displayed.empty())
        return false;
    if (m_summary)
        return AnyTotal();
    return sortKey == kDateColumn && ascending;
}

} // namespace halv::portfolio
