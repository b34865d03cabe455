/*
 * Keeps a watch list's columns in two orders at once: m_byId owns the records, and m_byPosition
 * points to them in grid order. Element i of m_byId has id i and element p of m_byPosition has
 * position p; Add, Move and Remove restore both rules before they return. Hiding a built-in column
 * sets its width to 0, while hiding a user's column removes it and renumbers the ids above it.
 * Read and ApplyNameList turn stored text into calls of Show and SetWidthAt.
 */
#include "quoteboard/core/columnmap.h"

#include "quoteboard/core/columncatalog.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/valuetext.h"

namespace halv {

using namespace qb;

CColumnMap::CColumnMap()
{
    Initialise();
}

void CColumnMap::Initialise()
{
    Clear();
    Add(Text(kRowNumbersName), kRowNumbersWidth);
    for (int id = kFirstQuoteId; id <= kLatestHeadlineId; ++id) {
        const bool catalogued = id < kFirstQuoteId + kQuoteCatalogRows
            || (id >= kFirstFundamentalId && id < kFirstFundamentalId + kFundamentalCatalogRows)
            || id >= kAlertsId;
        if (catalogued)
            Add(BuiltInColumnName(id), kCatalogWidth);
    }
    // Must be set before the hiding below: HideAt removes a column whose id is above this one, so
    // with the initial -1 it would delete the built-in columns.
    m_lastBuiltInId = GetCount() - 1;
    for (int p = 1; p < GetCount(); ++p)
        HideAt(p);
}

void CColumnMap::Clear()
{
    m_byPosition.clear();
    m_byId.clear();
}

sColumnInfo* CColumnMap::AtId(int id) const
{
    return id >= 0 && id < GetCount() ? m_byId[size_t(id)].get() : nullptr;
}

sColumnInfo* CColumnMap::AtPosition(int position) const
{
    return position >= 0 && position < int(m_byPosition.size()) ? m_byPosition[size_t(position)] : nullptr;
}

int CColumnMap::GetIdAt(int position) const
{
    const sColumnInfo* c = AtPosition(position);
    return c ? c->id : -1;
}

int CColumnMap::GetPosition(int id) const
{
    const sColumnInfo* c = AtId(id);
    return c ? c->position : -1;
}

QString CColumnMap::GetNameAt(int position) const
{
    const sColumnInfo* c = AtPosition(position);
    return c ? c->name : QString();
}

QString CColumnMap::GetName(int id) const
{
    const sColumnInfo* c = AtId(id);
    return c ? c->name : QString();
}

int CColumnMap::GetPrecision(int id) const
{
    const sColumnInfo* c = AtId(id);
    return c ? c->precision : 0;
}

int CColumnMap::GetPrecisionAt(int position) const
{
    const sColumnInfo* c = AtPosition(position);
    return c ? c->precision : 0;
}

int CColumnMap::FindId(const QString& name) const
{
    for (int id = GetCount() - 1; id >= 1; --id)
        if (m_byId[size_t(id)]->name == name)
            return id;
    return -1;
}

bool CColumnMap::Contains(const QString& name) const
{
    // FindId's -1 for an unknown name passes through GetPosition as -1 again, so the one
    // comparison covers that case too.
    return !name.isEmpty() && GetPosition(FindId(name)) >= 0;
}

void CColumnMap::Add(const QString& name, int width)
{
    auto c = std::make_unique<sColumnInfo>();
    c->id = GetCount();
    c->position = int(m_byPosition.size());
    c->name = name;
    c->precision = m_dataInfo.PrecisionOf(name);
    // A column without a name starts hidden, and its restoreWidth of 0 keeps it so when its width
    // is given back.
    c->width = c->restoreWidth = name.isEmpty() ? 0 : width;
    m_byPosition.push_back(c.get());
    m_byId.push_back(std::move(c));
}

void CColumnMap::Show(const QString& name, int position)
{
    if (!Contains(name))
        Add(name, kUserColumnWidth);
    Move(GetPosition(FindId(name)), position);
}

void CColumnMap::Move(int from, int to)
{
    sColumnInfo* moved = AtPosition(from);
    if (!moved)
        return;
    // Moving a hidden column shows it again. This comes before the early return below, so it also
    // holds for a map with a single column.
    if (moved->width < 1)
        moved->width = moved->restoreWidth;
    if (GetCount() < 2)
        return;
    to = std::clamp(to, 0, GetCount() - 1);
    // The columns between the two places close the gap. From 2 to 5, positions 3, 4 and 5 become
    // 2, 3 and 4; from 5 to 2, positions 2, 3 and 4 become 3, 4 and 5.
    for (const auto& c : m_byId) {
        if (c.get() == moved)
            continue;
        if (c->position > from && c->position <= to)
            --c->position;
        else if (c->position >= to && c->position < from)
            ++c->position;
    }
    moved->position = to;
    RebuildByPosition();
}

void CColumnMap::RebuildByPosition()
{
    // Positions are a permutation of 0 to count - 1 here, so every slot is overwritten and no old
    // pointer stays behind.
    for (const auto& c : m_byId)
        m_byPosition[size_t(c->position)] = c.get();
}

void CColumnMap::HideAt(int position)
{
    sColumnInfo* c = AtPosition(position);
    if (!c)
        return;
    if (c->id > m_lastBuiltInId)
        Remove(c->id);
    else if (c->width > 0)
        c->width = 0;
}

bool CColumnMap::Remove(int id)
{
    sColumnInfo* gone = AtId(id);
    if (!gone)
        return false;
    // The position is copied because erasing from m_byId destroys the record. Ids and positions
    // above the gap drop by one, so ids of user columns held elsewhere go stale after a removal.
    const int position = gone->position;
    for (const auto& c : m_byId) {
        if (c->position > position)
            --c->position;
        if (c->id > id)
            --c->id;
    }
    m_byPosition.erase(m_byPosition.begin() + position);
    m_byId.erase(m_byId.begin() + id);
    return true;
}

int CColumnMap::GetLastShownPosition() const
{
    for (int p = int(m_byPosition.size()) - 1; p >= 0; --p)
        if (m_byPosition[size_t(p)]->width > 0)
            return p;
    return -1;
}

int CColumnMap::GetWidthAt(int position) const
{
    const sColumnInfo* c = AtPosition(position);
    return c ? c->width : 0;
}

int CColumnMap::GetWidth(int id) const
{
    const sColumnInfo* c = AtId(id);
    return c ? c->width : 0;
}

void CColumnMap::SetWidthAt(int position, int width)
{
    if (sColumnInfo* c = AtPosition(position))
        c->width = width == -1 ? c->restoreWidth : width;
}

QString CColumnMap::Write() const
{
    QString text;
    const int last = GetLastShownPosition();
    for (int p = 0; p <= last; ++p) {
        const int w = GetWidthAt(p) * kWidthScale;
        if (w <= 0)
            continue;
        text += p == 0 ? Text(kRowNumbersKey) : GetNameAt(p);
        text += QLatin1Char(':');
        text += QString::number(w);
        text += QLatin1Char(';');
    }
    return text;
}

void CColumnMap::Read(QStringView text)
{
    int q = 1;
    int skipped = 0;
    while (!text.isEmpty()) {
        QStringView item = TakeItem(text, QLatin1Char(';'));
        const QString name = TakeItem(item, QLatin1Char(':')).toString();
        // Integer division drops the remainder: with a scale of ten, 755 gives 75 and 9 gives 0. A
        // width of 0 skips a named column but hides the row numbers.
        const int width = ItemInt(item) / kWidthScale;
        if (name.isEmpty()) {
            ++skipped;
            continue;
        }
        if (name == Text(kRowNumbersKey)) {
            SetWidthAt(0, std::max(width, 0));
        } else if (width > 0) {
            // Show first, since only then is the named column at q; the stored width then replaces
            // the one Show may have restored. q advances for shown columns only, so they stand
            // without gaps from position 1.
            Show(name, q);
            SetWidthAt(q, width);
            ++q;
        }
    }
    LogSkippedItems("Columns", skipped);
}

void CColumnMap::ApplyNameList(QStringView text)
{
    int q = 1;
    int skipped = 0;
    while (!text.isEmpty()) {
        const QString name = TakeItem(text, QLatin1Char(';')).toString();
        // "Columns=" cannot hold a name with ":" (an older list's may).
        if (name.contains(QLatin1Char(':'))) {
            ++skipped;
            continue;
        }
        Show(name, q);
        if (GetWidthAt(q) < 1)
            SetWidthAt(q, -1);
        ++q;
    }
    LogSkippedItems("Columns", skipped);
}

} // namespace halv
