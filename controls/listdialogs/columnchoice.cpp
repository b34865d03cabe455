/*
 * Edits two ordered name lists by row index. Init splits the names between them, Add and Remove
 * carry names across through the shared Move, and Up and Down reorder the right list. Indexes out
 * of range are ignored, and the caller must show the returned selection, since the indexes it
 * passed in no longer fit the lists.
 */
#include "controls/listdialogs/columnchoice.h"

#include <algorithm>

namespace halv {

void CColumnChoice::Init(const QStringList& available, const QStringList& shown)
{
    m_left = available;
    m_right = shown;
    for (const QString& name : shown)
        for (int i = 0; i < m_left.size(); ++i)
            if (m_left[i].compare(name, Qt::CaseInsensitive) == 0) {
                // Stops at the first match, since removing it shifts the rows behind it. The shown
                // list keeps its own spelling of the name.
                m_left.removeAt(i);
                break;
            }
}

QList<int> CColumnChoice::Move(QStringList& from, QStringList& to, QList<int> selection)
{
    // Sorted and without duplicates, so names arrive in list order and none is taken twice: 3,1,1
    // becomes 1,3.
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    QStringList moved;
    for (int i : selection)
        if (i >= 0 && i < from.size())
            moved << from[i];
    if (moved.isEmpty())
        return {};
    to << moved;
    // Removed by index, from the back: a name that begins another leaves on its own.
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        if (*it >= 0 && *it < from.size())
            from.removeAt(*it);
    // Only the last name moved is selected, however many went across.
    return {int(to.size()) - 1};
}

QList<int> CColumnChoice::Add(QList<int> leftSelection)
{
    return Move(m_left, m_right, std::move(leftSelection));
}

QList<int> CColumnChoice::Remove(QList<int> rightSelection)
{
    return Move(m_right, m_left, std::move(rightSelection));
}

QList<int> CColumnChoice::Up(QList<int> selection)
{
    QList<bool> selected(m_right.size(), false);
    for (int i : selection)
        if (i >= 0 && i < m_right.size())
            selected[i] = true;
    for (int i = 0; i < m_right.size(); ++i) {
        if (!selected[i])
            continue;
        if (i == 0) {
            // Rotating the top entry to the bottom already lifts the others by one, so the walk
            // must stop. With A B C D and rows 0 and 2 selected, the result is B C D A with rows 1
            // and 3.
            m_right.move(0, m_right.size() - 1);
            selected.move(0, selected.size() - 1);
            break;
        }
        // The entry lands on a row already visited, so it moves just once, and a selected block
        // keeps its order.
        m_right.swapItemsAt(i - 1, i);
        selected.swapItemsAt(i - 1, i);
    }
    QList<int> out;
    for (int i = 0; i < selected.size(); ++i)
        if (selected[i])
            out << i;
    return out;
}

QList<int> CColumnChoice::Down(QList<int> selection)
{
    QList<bool> selected(m_right.size(), false);
    for (int i : selection)
        if (i >= 0 && i < m_right.size())
            selected[i] = true;
    const int last = int(m_right.size()) - 1;
    // Walks from the bottom so that a selected block moves down without its entries overtaking
    // each other. An empty list gives last = -1 and skips the loop.
    for (int i = last; i >= 0; --i) {
        if (!selected[i])
            continue;
        if (i == last) {
            m_right.move(last, 0);
            selected.move(last, 0);
            break;
        }
        m_right.swapItemsAt(i, i + 1);
        selected.swapItemsAt(i, i + 1);
    }
    QList<int> out;
    for (int i = 0; i < selected.size(); ++i)
        if (selected[i])
            out << i;
    return out;
}

} // namespace halv
