#include "quoteboard/core/settings.h"

#include "quoteboard/core/columnmap.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/quoteboardlog.h"
#include "quoteboard/core/rowtextmap.h"
#include "quoteboard/core/valuetext.h"

#include <algorithm>
#include <utility>

namespace halv {

using namespace qb;

namespace {

bool InTable(int row, int column)
{
    return row >= 0 && row <= kMaxRow && column >= 0 && column <= kMaxColumn;
}

QString Flag(bool on)
{
    return Text(on ? kTrue : kFalse);
}

QString AlignmentText(int alignment)
{
    return Text(alignment == kCenter ? kAlignCenter : alignment == kRight ? kAlignRight : kAlignLeft);
}

int AlignmentOf(QStringView text)
{
    if (text == Text(kAlignCenter))
        return kCenter;
    if (text == Text(kAlignRight))
        return kRight;
    return kLeft;
}

// The fields in their file order, each as text, with a flag that says
// whether it equals the base's.
QStringList FieldTexts(const CSettings::SETTINGS& s)
{
    auto color = [](uint32_t c) { return QString::number(static_cast<int32_t>(c)); };
    return {color(s.background), color(s.foreground), color(s.upBackground), color(s.upForeground),
            color(s.downBackground), color(s.downForeground), color(s.annotationBackground),
            color(s.annotationForeground), s.fontFace, Flag(s.bold), Flag(s.italic),
            QString::number(s.pointSize), AlignmentText(s.alignment), QString::number(s.precision),
            Flag(s.useExchangeFormatting)};
}

void ReadField(CSettings::SETTINGS& s, int index, QStringView field)
{
    const auto color = [&] { return static_cast<uint32_t>(ItemInt(field)); };
    const bool on = field == Text(kTrue);
    switch (index) {
    case 0: s.background = color(); break;
    case 1: s.foreground = color(); break;
    case 2: s.upBackground = color(); break;
    case 3: s.upForeground = color(); break;
    case 4: s.downBackground = color(); break;
    case 5: s.downForeground = color(); break;
    case 6: s.annotationBackground = color(); break;
    case 7: s.annotationForeground = color(); break;
    case 8: s.fontFace = field.toString(); break;
    case 9: s.bold = on; break;
    case 10: s.italic = on; break;
    case 11: s.pointSize = ItemInt(field); break;
    case 12: s.alignment = AlignmentOf(field); break;
    case 13: s.precision = std::clamp(ItemInt(field), 0, kMaxPrecision); break;
    case 14: s.useExchangeFormatting = on; break;
    default: break;
    }
}

constexpr int kFieldCount = 15;

} // namespace

CSettings::SETTINGS CSettings::SETTINGS::Defaults()
{
    SETTINGS s;
    s.background = kDefaultBackground;
    s.foreground = kDefaultForeground;
    s.upBackground = kDefaultUpBackground;
    s.upForeground = kDefaultUpForeground;
    s.downBackground = kDefaultDownBackground;
    s.downForeground = kDefaultDownForeground;
    s.annotationBackground = kDefaultAnnotationBackground;
    s.annotationForeground = kDefaultAnnotationForeground;
    s.fontFace = Text(kDefaultFontFace);
    s.bold = false;
    s.italic = false;
    s.useExchangeFormatting = true;
    s.pointSize = kDefaultPointSize;
    s.alignment = kLeft;
    s.precision = kDefaultPrecision;
    return s;
}

CSettings::CSettings(const CColumnMap* columns, const CRowTextMap* comments)
    : m_columns(columns), m_comments(comments), m_logPixelsY(kDefaultLogPixelsY)
{
    SetDefaults();
}

CSettings::~CSettings() = default;

void CSettings::SetTables(const CColumnMap* columns, const CRowTextMap* comments)
{
    m_columns = columns;
    m_comments = comments;
}

const CSettings::SETTINGS* CSettings::GetEntry(int row, int column) const
{
    if (row < 0 || row > m_maxRow || column < 0 || size_t(row) >= m_cells.size())
        return nullptr;
    const Row& r = m_cells[size_t(row)];
    return size_t(column) < r.size() ? r[size_t(column)].get() : nullptr;
}

const CSettings::SETTINGS& CSettings::Global() const
{
    static const SETTINGS defaults = SETTINGS::Defaults();
    const SETTINGS* global = GetEntry(0, 0);
    return global ? *global : defaults;
}

const CSettings::SETTINGS& CSettings::ColumnBase(int column) const
{
    const SETTINGS* entry = column >= 1 ? GetEntry(0, column) : nullptr;
    return entry ? *entry : Global();
}

const CSettings::SETTINGS& CSettings::WriteBase(int row, int column) const
{
    return row == 0 || column == 0 ? Global() : ColumnBase(column);
}

std::pair<uint32_t, uint32_t> CSettings::GetColors(int row, int column, int kind) const
{
    const SETTINGS* entry = GetEntry(row, column);
    const SETTINGS& s = entry ? *entry : ColumnBase(column);
    switch (kind) {
    case kNormal:
    case kNormalToo: return {s.background, s.foreground};
    case kRising: return {s.upBackground, s.upForeground};
    case kFalling: return {s.downBackground, s.downForeground};
    default: return {s.annotationBackground, s.annotationForeground};
    }
}

CSettings::FontInfo CSettings::GetFont(int row, int column) const
{
    const SETTINGS* entry = GetEntry(row, column);
    const SETTINGS& s = entry ? *entry : ColumnBase(column);
    return {s.fontFace, s.pointSize, s.bold, s.italic};
}

std::pair<bool, int> CSettings::GetAlignment(int row, int column) const
{
    if (const SETTINGS* entry = GetEntry(row, column))
        return {true, entry->alignment};
    if (const SETTINGS* entry = column >= 1 ? GetEntry(0, column) : nullptr)
        return {true, entry->alignment};
    return {false, Global().alignment};
}

int CSettings::GetPrecision(int row, int column) const
{
    if (const SETTINGS* entry = GetEntry(row, column))
        return entry->precision;
    if (const SETTINGS* entry = GetEntry(0, column))
        return entry->precision;
    if (!m_useGridPrecision)
        return m_columns ? m_columns->GetPrecisionAt(column) : 0;
    return Global().precision;
}

bool CSettings::GetUseExchangeFormatting(int row, int column) const
{
    const SETTINGS* entry = GetEntry(row, column);
    return (entry ? *entry : ColumnBase(column)).useExchangeFormatting;
}

int CSettings::GetRowHeight(int row)
{
    if (row < 0)
        return 0;
    if (size_t(row) >= m_rowHeights.size()) {
        // Only the new rows: the grid asks row by row as it grows.
        m_gridRows = std::max(m_gridRows, row + 1);
        const size_t from = m_rowHeights.size();
        m_rowHeights.resize(size_t(std::max({m_gridRows, m_maxRow + 1, 1})));
        for (size_t r = from; r < m_rowHeights.size(); ++r)
            m_rowHeights[r] = ComputeRowHeight(int(r));
    }
    return std::max(m_rowHeights[size_t(row)], 0);
}

void CSettings::SetEntry(int row, int column, const SETTINGS& settings)
{
    if (!InTable(row, column))
        return;
    if (m_cells.size() <= size_t(row))
        m_cells.resize(size_t(row) + 1);
    Row& r = m_cells[size_t(row)];
    if (r.size() <= size_t(column))
        r.resize(size_t(column) + 1);
    if (r[size_t(column)])
        *r[size_t(column)] = settings;
    else
        r[size_t(column)] = std::make_unique<SETTINGS>(settings);
    m_maxRow = std::max(m_maxRow, row);
    m_maxColumn = std::max(m_maxColumn, column);
}

void CSettings::UpdateBounds()
{
    for (size_t i = 1; i < m_cells.size(); ++i) {
        Row& r = m_cells[i];
        while (!r.empty() && !r.back())
            r.pop_back();
    }
    while (!m_cells.empty() && m_cells.size() > 1 && m_cells.back().empty())
        m_cells.pop_back();
    m_maxRow = int(m_cells.size()) - 1;
    m_maxColumn = -1;
    for (const Row& r : m_cells)
        m_maxColumn = std::max(m_maxColumn, int(r.size()) - 1);
    if (m_maxColumn < 0 && m_cells.size() == 1 && m_cells[0].empty()) {
        m_cells.clear();
        m_maxRow = -1;
    }
}

void CSettings::RemoveEntry(int row, int column, bool recomputeHeight)
{
    if (!GetEntry(row, column))
        return;
    m_cells[size_t(row)][size_t(column)].reset();
    if (row != 0)
        UpdateBounds();
    if (recomputeHeight)
        RecomputeRowHeight(row);
}

void CSettings::RemoveRow(int row, bool recomputeHeight)
{
    if (row < 0 || size_t(row) >= m_cells.size())
        return;
    m_cells[size_t(row)].clear();
    UpdateBounds();
    if (recomputeHeight)
        RecomputeRowHeight(row);
}

void CSettings::RemoveAll()
{
    m_cells.clear();
    m_rowHeights.clear();
    m_maxRow = m_maxColumn = -1;
}

void CSettings::SetDefaults()
{
    SetEntry(0, 0, SETTINGS::Defaults());
}

void CSettings::SetDefaultColors(int kind, uint32_t background, uint32_t foreground)
{
    SETTINGS s = Global();
    switch (kind) {
    case kNormal:
    case kNormalToo: s.background = background; s.foreground = foreground; break;
    case kRising: s.upBackground = background; s.upForeground = foreground; break;
    case kFalling: s.downBackground = background; s.downForeground = foreground; break;
    default: s.annotationBackground = background; s.annotationForeground = foreground; break;
    }
    SetEntry(0, 0, s);
}

bool CSettings::IsCommentRow(int row) const
{
    return m_comments && m_comments->HasText(row);
}

void CSettings::ShiftRows(int row, bool insert, int count)
{
    if (row < 1 || count <= 0 || m_maxRow < row)
        return;
    // Column 0 entries stay; columns 1 and up move with their rows.
    auto moveCells = [](Row& to, Row& from) {
        const size_t width = std::max(to.size(), from.size());
        to.resize(width);
        for (size_t c = 1; c < width; ++c)
            to[c] = c < from.size() ? std::move(from[c]) : nullptr;
        for (size_t c = 1; c < from.size(); ++c)
            from[c].reset();
    };
    if (insert) {
        const int last = std::min(m_maxRow + count, kMaxRow);
        m_cells.resize(size_t(last) + 1);
        for (int r = m_maxRow; r >= row; --r) {
            if (r + count <= kMaxRow)
                moveCells(m_cells[size_t(r + count)], m_cells[size_t(r)]);
            else
                for (size_t c = 1; c < m_cells[size_t(r)].size(); ++c)
                    m_cells[size_t(r)][c].reset();
        }
    } else {
        // Rows row to row + count - 1 go; the rows after them close up.
        for (int r = row; r <= m_maxRow; ++r) {
            Row empty;
            moveCells(m_cells[size_t(r)], r + count <= m_maxRow ? m_cells[size_t(r + count)] : empty);
        }
    }
    UpdateBounds();
    RecomputeRowHeights();
}

void CSettings::ShiftColumns(int column, bool insert)
{
    if (column < 1)
        return;
    for (size_t r = 0; r < m_cells.size(); ++r) {
        Row& cells = m_cells[r];
        std::unique_ptr<SETTINGS> kept;
        const bool comment = column == 1 && r >= 1 && IsCommentRow(int(r));
        if (comment && cells.size() > 1)
            kept = std::move(cells[1]);
        if (insert && size_t(column) < cells.size()) {
            cells.insert(cells.begin() + column, nullptr);
            if (cells.size() > size_t(kMaxColumn) + 1)
                cells.pop_back();
        } else if (!insert && size_t(column) < cells.size()) {
            cells.erase(cells.begin() + column);
        }
        if (comment && kept) {
            if (cells.size() < 2)
                cells.resize(2);
            cells[1] = std::move(kept);
        }
    }
    UpdateBounds();
}

void CSettings::MoveRow(int from, int to)
{
    if (from == to || from < 1 || to < 1 || to > kMaxRow)
        return;
    Row taken;
    if (size_t(from) < m_cells.size())
        taken = std::exchange(m_cells[size_t(from)], Row());
    ShiftRows(from, false, 1);
    ShiftRows(to, true, 1);
    if (!taken.empty()) {
        if (m_cells.size() <= size_t(to))
            m_cells.resize(size_t(to) + 1);
        Row& target = m_cells[size_t(to)];
        target.resize(std::max(target.size(), taken.size()));
        for (size_t c = 0; c < taken.size(); ++c)
            if (taken[c])
                target[c] = std::move(taken[c]);
    }
    UpdateBounds();
    RecomputeRowHeights();
}

void CSettings::MoveColumn(int from, int to)
{
    if (from == to || from < 1 || to < 1 || to > kMaxColumn)
        return;
    for (size_t r = 0; r < m_cells.size(); ++r) {
        Row& cells = m_cells[r];
        const bool comment = r >= 1 && IsCommentRow(int(r));
        std::unique_ptr<SETTINGS> kept;
        if (comment && cells.size() > 1)
            kept = std::move(cells[1]);
        std::unique_ptr<SETTINGS> moving;
        if (size_t(from) < cells.size()) {
            moving = std::move(cells[size_t(from)]);
            cells.erase(cells.begin() + from);
        }
        if (cells.size() < size_t(to))
            cells.resize(size_t(to));
        cells.insert(cells.begin() + to, std::move(moving));
        if (comment && kept) {
            if (cells.size() < 2)
                cells.resize(2);
            cells[1] = std::move(kept);
        }
    }
    UpdateBounds();
}

void CSettings::ReorderRows(const std::vector<int>& order)
{
    std::vector<Row> old(m_cells.size());
    for (size_t r = 1; r < m_cells.size(); ++r)
        old[r] = std::move(m_cells[r]);
    const size_t listed = std::min(order.size(), size_t(kMaxRow));
    std::vector<Row> sorted(std::max(m_cells.size(), listed + 1));
    sorted[0] = std::move(m_cells[0]);
    std::vector<bool> taken(old.size(), false);
    for (size_t i = 0; i < listed; ++i) {
        const int from = order[i];
        if (from >= 1 && size_t(from) < old.size() && !taken[size_t(from)]) {
            sorted[i + 1] = std::move(old[size_t(from)]);
            taken[size_t(from)] = true;
        }
    }
    // Rows beyond the order that it does not list stay where they were.
    for (size_t r = listed + 1; r < old.size(); ++r)
        if (!taken[r])
            sorted[r] = std::move(old[r]);
    m_cells = std::move(sorted);
    UpdateBounds();
    RecomputeRowHeights();
}

int CSettings::PixelHeight(int pointSize) const
{
    return int((int64_t(pointSize) * m_logPixelsY + kPointsPerInch / 2) / kPointsPerInch);
}

int CSettings::ComputeRowHeight(int row) const
{
    const int header = PixelHeight(Global().pointSize) + kRowHeightPadding;
    if (row == 0 || size_t(row) >= m_cells.size())
        return header;
    int largest = -1;
    const Row& cells = m_cells[size_t(row)];
    for (size_t c = 1; c < cells.size(); ++c)
        if (cells[c])
            largest = std::max(largest, PixelHeight(cells[c]->pointSize));
    return largest < 0 ? header : largest + kRowHeightPadding;
}

void CSettings::RecomputeRowHeight(int row)
{
    if (row < 0)
        return;
    if (size_t(row) >= m_rowHeights.size()) {
        RecomputeRowHeights();
        return;
    }
    m_rowHeights[size_t(row)] = ComputeRowHeight(row);
}

void CSettings::RecomputeRowHeights()
{
    const size_t rows = size_t(std::max({m_gridRows, m_maxRow + 1, 1}));
    m_rowHeights.assign(rows, 0);
    for (size_t r = 0; r < rows; ++r)
        m_rowHeights[r] = ComputeRowHeight(int(r));
}

QString CSettings::WriteFormatting() const
{
    QString text;
    for (size_t r = 0; r < m_cells.size(); ++r) {
        const Row& cells = m_cells[r];
        for (size_t c = 0; c < cells.size(); ++c) {
            const SETTINGS* entry = cells[c].get();
            if (!entry)
                continue;
            const bool global = r == 0 && c == 0;
            const SETTINGS& base = WriteBase(int(r), int(c));
            if (!global && c != 0 && *entry == base)
                continue;
            const QStringList fields = FieldTexts(*entry);
            const QStringList baseFields = FieldTexts(base);
            text += QStringLiteral("%1,%2:").arg(r).arg(c);
            for (int i = 0; i < kFieldCount; ++i) {
                if (global || fields[i] != baseFields[i])
                    text += fields[i];
                text += QLatin1Char(',');
            }
            text += QLatin1Char(';');
        }
    }
    return text;
}

void CSettings::ReadFormatting(QStringView text)
{
    int skipped = 0;
    while (!text.isEmpty()) {
        QStringView entry = TakeItem(text, QLatin1Char(';'));
        const qsizetype comma = entry.indexOf(QLatin1Char(','));
        const qsizetype colon = entry.indexOf(QLatin1Char(':'), comma + 1);
        const int row = comma < 0 ? -1 : ItemInt(entry.left(comma));
        const int column = colon < 0 ? -1 : ItemInt(entry.mid(comma + 1, colon - comma - 1));
        if (!InTable(row, column)) {
            skipped += !entry.isEmpty();
            continue;
        }
        SETTINGS s = ColumnBase(column);
        QStringView fields = entry.mid(colon + 1);
        for (int i = 0; i < kFieldCount && !fields.isEmpty(); ++i) {
            const QStringView field = TakeItem(fields, QLatin1Char(','));
            if (!field.isEmpty())
                ReadField(s, i, field);
        }
        SetEntry(row, column, s);
    }
    LogSkippedItems("Formatting", skipped);
}

} // namespace halv
