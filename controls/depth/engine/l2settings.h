#pragma once

// Everything the user sets in one market depth window: 25 colour pairs, the
// list font, the pane and decoration switches, the book views' sort choices
// and the sticky links. Kept under the LevelTwo key; a missing or unreadable
// value takes its default.

#include <QColor>
#include <QFont>
#include <QString>
#include <array>
#include <cstdint>

namespace halv::depth {

// Platform colour values: 0x00BBGGRR.
using ColorRef = uint32_t;
constexpr ColorRef Rgb(int r, int g, int b) { return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16); }
QColor ToQColor(ColorRef c);

// Row and pane colour pairs.
enum L2ColorIndex : int {
    kColorTier1 = 0, // tiers 1 to 20 are 0 to 19
    kColorClose = 20,
    kColorOpen = 21,
    kColorMarked = 22,
    kColorUpTick = 23,
    kColorDownTick = 24,
    kColorCount = 25,
};

struct L2Font {
    int height = 100; // tenths of a point
    int weight = 400; // 400 or 700
    bool italic = false;
    QString face = QStringLiteral("Courier New"); // at most 31 characters
    QFont toQFont() const;
};

class CL2Settings {
public:
    static constexpr int kFaceMax = 31;

    CL2Settings();
    virtual ~CL2Settings() = default;

    std::array<ColorRef, kColorCount> m_foreground{};
    std::array<ColorRef, kColorCount> m_background{};
    L2Font m_font;

    bool DisplayBidAsk = true;
    bool DisplayLevel2Grid = false;
    bool DisplayLevel1Grid = false;
    bool DisplayTimeAndSalesGrid = false;
    bool DisplayLevelOne = true;
    bool DisplayMMIDHighlight = true;
    bool DisplayPriceBar = true;
    bool DisplaySizeBar = true;
    bool DisplayTimeAndSales = true;
    bool TierSortOrder = false; // ascending
    bool TierSortType = false;  // by time
    bool MMIDSortOrder = false; // ascending
    bool GrayOut = true;
    bool StickyLinkSnapQuote = true;
    bool StickyLinkTimeAndSales = true;
    bool StickyLinkChart = true;
    bool StickyLinkNews = true;

    static void SetDefaultColors(std::array<ColorRef, kColorCount>& background,
                                 std::array<ColorRef, kColorCount>& foreground);

    void LoadDisplay();
    void SaveDisplay() const;
    void LoadColors();
    void SaveColors() const;
    void LoadFont();
    void SaveFont() const;

    // The three loads, as a frame does when it is built.
    void LoadAll();
    void SaveAll() const;

    QColor Foreground(int index) const { return ToQColor(m_foreground[size_t(index)]); }
    QColor Background(int index) const { return ToQColor(m_background[size_t(index)]); }

    // "TierColors": pieces "background,foreground" joined by 0x05.
    static QString FormatTierColors(const std::array<ColorRef, kColorCount>& background,
                                    const std::array<ColorRef, kColorCount>& foreground);
    // Applies at most 20 pieces; tiers without one keep what they have.
    static void ParseTierColors(const QString& text, std::array<ColorRef, kColorCount>& background,
                                std::array<ColorRef, kColorCount>& foreground);
};

} // namespace halv::depth
