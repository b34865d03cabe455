#pragma once

// A watch list's cell formatting: a sparse table of entries for the whole list
// (0, 0), for a column (0, c) and for single cells (r, c); the nearest
// existing entry wins. Follows rows and columns as the grid changes, derives
// the row heights and reads and writes the "Formatting=" value.

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace halv {

class CColumnMap;
class CRowTextMap;

class CSettings {
public:
    struct SETTINGS {
        uint32_t background = 0;
        uint32_t foreground = 0;
        uint32_t upBackground = 0;
        uint32_t upForeground = 0;
        uint32_t downBackground = 0;
        uint32_t downForeground = 0;
        uint32_t annotationBackground = 0;
        uint32_t annotationForeground = 0;
        QString fontFace;
        bool bold = false;
        bool italic = false;
        bool useExchangeFormatting = false;
        int pointSize = 0;
        int alignment = 0; // 0 left, 1 centre, 2 right
        int precision = 0; // 0 to 6

        bool operator==(const SETTINGS&) const = default;
        static SETTINGS Defaults();
    };

    // Colour pairs the grid asks for.
    enum ColorKind : int { kNormal = 0, kFalling = 1, kNormalToo = 2, kRising = 3, kComment = 4 };

    struct FontInfo {
        QString face;
        int pointSize = 0;
        bool bold = false;
        bool italic = false;
    };

    // columns gives a column's own precision by grid position; comments tells
    // comment rows, whose formatting lives in their column 1 entry.
    CSettings(const CColumnMap* columns = nullptr, const CRowTextMap* comments = nullptr);
    virtual ~CSettings();

    void SetTables(const CColumnMap* columns, const CRowTextMap* comments);
    // The screen's vertical pixels per inch, for the row heights.
    void SetLogPixelsY(int pixelsPerInch) { m_logPixelsY = pixelsPerInch; }
    void SetGridRowCount(int rows) { m_gridRows = rows; }

    const SETTINGS* GetEntry(int row, int column) const;
    std::pair<uint32_t, uint32_t> GetColors(int row, int column, int kind) const;
    FontInfo GetFont(int row, int column) const;
    // found is false when only the global entry had one.
    std::pair<bool, int> GetAlignment(int row, int column) const;
    int GetPrecision(int row, int column) const;
    bool GetUseExchangeFormatting(int row, int column) const;
    int GetRowHeight(int row);

    void SetEntry(int row, int column, const SETTINGS& settings);
    void RemoveEntry(int row, int column, bool recomputeHeight);
    void RemoveRow(int row, bool recomputeHeight);
    void RemoveAll();
    void SetDefaults();
    void SetDefaultColors(int kind, uint32_t background, uint32_t foreground);

    void ShiftRows(int row, bool insert, int count);
    void ShiftColumns(int column, bool insert);
    void MoveRow(int from, int to);
    void MoveColumn(int from, int to);
    // New row i + 1 takes the entries of old row order[i].
    void ReorderRows(const std::vector<int>& order);
    void RecomputeRowHeights();

    int MaxRow() const { return m_maxRow; }
    int MaxColumn() const { return m_maxColumn; }
    bool UseGridPrecision() const { return m_useGridPrecision; }
    void SetUseGridPrecision(bool on) { m_useGridPrecision = on; }

    QString WriteFormatting() const;
    void ReadFormatting(QStringView text);

private:
    using Row = std::vector<std::unique_ptr<SETTINGS>>;

    const SETTINGS& Global() const;
    // (0, column) when it exists, else the global entry.
    const SETTINGS& ColumnBase(int column) const;
    // What an entry at (row, column) is written against.
    const SETTINGS& WriteBase(int row, int column) const;
    bool IsCommentRow(int row) const;
    int PixelHeight(int pointSize) const;
    int ComputeRowHeight(int row) const;
    void RecomputeRowHeight(int row);
    void UpdateBounds();

    std::vector<int> m_rowHeights;
    std::vector<Row> m_cells;
    int m_maxRow = -1;
    int m_maxColumn = -1;
    bool m_useGridPrecision = false;
    const CColumnMap* m_columns = nullptr;
    const CRowTextMap* m_comments = nullptr;
    int m_logPixelsY;
    int m_gridRows = 0;
};

} // namespace halv
