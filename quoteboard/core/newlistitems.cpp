/*
 * Cleans and checks the name of a new list, and holds its rows in order while they are edited.
 * Typed text goes through ItemText before Add stores it, whereas SetItems takes rows as they are.
 * The editing calls answer with a row index, so the caller can move its selection along with the
 * change.
 */
#include "quoteboard/core/newlistitems.h"

#include "platform/folders.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/valuetext.h"

namespace halv {

QString CNewListItems::FilterName(const QString& name, int* caret)
{
    const QString forbidden = qb::Text(qb::kListNameForbidden);
    QString kept;
    int newCaret = caret ? *caret : 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (forbidden.contains(name.at(i))) {
            // i counts the unfiltered name, so it is compared with the caret as given, not with
            // newCaret. For "a:b" with the caret at 3 the name becomes "ab" and the caret 2.
            if (caret && i < *caret)
                --newCaret;
            continue;
        }
        kept.append(name.at(i));
    }
    if (caret)
        *caret = qBound(0, newCaret, int(kept.size()));
    return kept;
}

bool CNewListItems::NameRefused(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return true;
    const QString wanted = name + qb::Text(qb::kListFileSuffix);
    const QStringList existing = Folders::filesWithExtension(folder, qb::Text(qb::kListFileSuffix));
    for (const QString& file : existing) {
        // Case is ignored, so "Tech" is refused beside "TECH.wat".
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString CNewListItems::ItemText(const QString& typed, Kind kind)
{
    QString item = typed;
    if (kind == kSymbol) {
        // Only one mark is taken off: "##X" becomes "#X".
        if (item.startsWith(QLatin1Char(qb::kAnnotationMark)))
            item.remove(0, 1);
        // "ibm" becomes "IBM", but "BRKb" has capitals and stays as typed.
        if (item == item.toLower())
            item = item.toUpper();
    } else if (!item.startsWith(QLatin1Char(qb::kAnnotationMark))) {
        item.prepend(QLatin1Char(qb::kAnnotationMark));
    }
    return item;
}

int CNewListItems::Add(const QString& typed, Kind kind)
{
    if (typed.isEmpty())
        return -1;
    const QString item = ItemText(typed, kind);
    // A lone "#" typed as a symbol is empty by now and makes no row.
    if (item.isEmpty())
        return -1;
    m_items.append(item);
    return int(m_items.size()) - 1;
}

int CNewListItems::MoveUp(int index)
{
    const int count = int(m_items.size());
    if (index < 0 || index >= count)
        return index;
    const int to = index == 0 ? count - 1 : index - 1;
    // The row is taken out and put back in, so the others keep their order: moving A up in A, B, C
    // gives B, C, A.
    m_items.move(index, to);
    return to;
}

int CNewListItems::MoveDown(int index)
{
    const int count = int(m_items.size());
    if (index < 0 || index >= count)
        return index;
    const int to = index == count - 1 ? 0 : index + 1;
    m_items.move(index, to);
    return to;
}

int CNewListItems::Remove(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return -1;
    m_items.removeAt(index);
    if (m_items.isEmpty())
        return -1;
    // The list box loses its selection with the row; the last row takes it.
    return int(m_items.size()) - 1;
}

} // namespace halv
