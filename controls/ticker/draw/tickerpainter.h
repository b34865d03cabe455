#pragma once

// Draws the strip: the ticks on screen, newest first, each in a cell of the
// layout's width, onto a bitmap twice the strip's width that is copied to
// the strip in one block from the scroll offset, so scrolling never flickers.

#include "controls/ticker/engine/tickerlayout.h"
#include "controls/ticker/engine/ustick.h"

#include <QColor>
#include <QFont>
#include <QPixmap>

#include <array>
#include <deque>

class QPainter;

namespace halv::ticker {

struct TickerColors {
    QColor back, symbol, volume, up, down, neutral;
    // From the settings' COLORREFs (0x00BBGGRR); neutral is the symbol colour.
    static TickerColors FromColorRefs(quint32 back, quint32 symbol, quint32 volume, quint32 up, quint32 down);
};

class CTickerPainter {
public:
    enum Slot { PriceFont, FractionFont, SizeFont, SymbolFont, ChangeFont, SlotCount };

    CTickerPainter();

    // Points the font slots at the large or the small set, takes the
    // layout's cell width, gap and offset and measures the symbol font.
    void SetLayout(const TickerLayout& layout);
    const TickerLayout& Layout() const { return m_layout; }
    int CharWidth() const { return m_charWidth; }
    int LineHeight() const { return m_lineHeight; }
    int CellPixels() const { return m_layout.cellChars * m_charWidth; }
    const QFont& Font(Slot slot) const { return m_slots[size_t(slot)]; }

    // The strip of area's size, scrolled to offset, in direction 1 (left to
    // right) or 2 (right to left).
    void Draw(QPainter& painter, QSize area, const std::deque<USTick>& ticks, int offset, int direction,
              const TickerColors& colors);

private:
    void DrawCell(QPainter& painter, int x, const USTick& tick, const std::array<int, 5>& lineY,
                  const TickerColors& colors);

    TickerLayout m_layout;
    std::array<QFont, SlotCount> m_large;
    std::array<QFont, SlotCount> m_small;
    std::array<QFont, SlotCount> m_slots;
    int m_charWidth = 1;
    int m_lineHeight = 1;
    QPixmap m_bitmap;
};

} // namespace halv::ticker
