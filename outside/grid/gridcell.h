#pragma once

// One cell of a grid. Cells live by value in their row, 40 bytes each, so a
// watch list of 750,000 cells stays small: colours and fonts are indices into
// the grid's tables, format, state and margin are packed bits. A subclass
// changes behaviour, not size: it keeps to the base's members (with 16 bits
// of its own in Extra()) and declares HALV_GRID_CELL(Class) so the grid can
// move it between rows and turn a cell into it at run time.

#include "outside/grid/griddefs.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <new>
#include <utility>

class QFontMetrics;
class QPainter;

namespace halv {

class CGridCtrl;

class CGridCell {
public:
    CGridCell() = default;
    CGridCell(CGridCell&&) noexcept = default;
    CGridCell& operator=(CGridCell&&) noexcept = default;
    CGridCell(const CGridCell&) = default;
    CGridCell& operator=(const CGridCell&) = default;
    virtual ~CGridCell() = default;

    // Moves this cell, keeping its type, into raw storage of its size.
    virtual CGridCell* MoveInto(void* storage) noexcept { return new (storage) CGridCell(std::move(*this)); }
    virtual const char* ClassName() const { return "CGridCell"; }

    // Draws into rect (the cell less its grid line); false when nothing drawn.
    virtual bool Draw(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect, bool eraseBk);
    // Prints into rect, in the grid's own pixels on the page.
    virtual bool PrintCell(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect);
    // The size the cell asks for when columns and rows fit their contents.
    virtual QSize GetCellExtent(CGridCtrl& grid, int row, int col);
    // An in-place edit of this cell ended (the grid stores the text after).
    virtual void OnEndEdit();

    // The one-line text to draw in width pixels: shortened at its end with
    // an ellipsis when it does not fit and the format asks for it, and
    // always when it is not left-aligned, so that a right-aligned number
    // never silently loses its leading digits to the cell's edge.
    static QString FitText(const QString& text, unsigned format, const QFontMetrics& metrics, int width);

    const QString& GetText() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }
    void SetText(QString&& text) { m_text = std::move(text); }

    unsigned GetState() const { return unsigned(field(kStateShift, kStateBits)); }
    void SetState(unsigned state) { setField(kStateShift, kStateBits, state); }
    bool IsReadOnly() const { return GetState() & GVIS_READONLY; }
    bool IsEditing() const { return GetState() & GVIS_EDITING; }

    // DT_* flags; false from HasFormat while the cell uses its region's.
    bool HasFormat() const { return field(kFormatShift, kFormatBits) != 0; }
    unsigned GetFormat() const;
    void SetFormat(unsigned format);
    // -1 while the cell uses its region's margin.
    int GetMargin() const { return int(field(kMarginShift, kMarginBits)) - 1; }
    void SetMargin(int margin);

    // Indices into the grid's colour and font tables; 0 is the default.
    int BackIndex() const { return int(field(kBackShift, kIndexBits)); }
    int TextIndex() const { return int(field(kTextShift, kIndexBits)); }
    int FontIndex() const { return int(field(kFontShift, kIndexBits)); }
    void SetBackIndex(int i) { setField(kBackShift, kIndexBits, unsigned(i)); }
    void SetTextIndex(int i) { setField(kTextShift, kIndexBits, unsigned(i)); }
    void SetFontIndex(int i) { setField(kFontShift, kIndexBits, unsigned(i)); }

    // The base's text, colours, font, format, margin and state, for a cell
    // to copy another's look; a subclass's own bits stay behind.
    void CopyLook(const CGridCell& other)
    {
        m_text = other.m_text;
        m_bits = other.m_bits & ~(quint64(0xFFFF) << kExtraShift);
    }
    // Back to a new cell's look, keeping nothing.
    void Reset() { m_text.clear(); m_bits = 0; }

    static constexpr int kIndexBits = 10;
    static constexpr int kMaxIndex = (1 << kIndexBits) - 1;
    static constexpr int kMaxMargin = 14;

protected:
    // Sixteen bits that belong to the subclass.
    unsigned Extra() const { return unsigned(field(kExtraShift, 16)); }
    void SetExtra(unsigned value) { setField(kExtraShift, 16, value); }

    // The base drawing: background, text and the header's marks, with the
    // colours given; shared by Draw and PrintCell.
    void DrawContents(QPainter& painter, CGridCtrl& grid, int row, int col, QRect rect, bool eraseBk,
                      bool printing);

private:
    static constexpr int kBackShift = 0;
    static constexpr int kTextShift = 10;
    static constexpr int kFontShift = 20;
    static constexpr int kFormatShift = 30;
    static constexpr int kFormatBits = 8;
    static constexpr int kStateShift = 38;
    static constexpr int kStateBits = 6;
    static constexpr int kMarginShift = 44;
    static constexpr int kMarginBits = 4;
    static constexpr int kExtraShift = 48;

    quint64 field(int shift, int bits) const { return (m_bits >> shift) & ((quint64(1) << bits) - 1); }
    void setField(int shift, int bits, quint64 value)
    {
        const quint64 mask = ((quint64(1) << bits) - 1) << shift;
        m_bits = (m_bits & ~mask) | ((value << shift) & mask);
    }

    QString m_text;
    quint64 m_bits = 0;
};

} // namespace halv

// Inside a subclass of CGridCell: what the grid needs to keep the type.
#define HALV_GRID_CELL(Class)                                                                           \
public:                                                                                                 \
    halv::CGridCell* MoveInto(void* storage) noexcept override { return new (storage) Class(std::move(*this)); } \
    const char* ClassName() const override { return #Class; }                                        \
                                                                                                        \
private:
