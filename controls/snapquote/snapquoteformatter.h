#pragma once

// The snap quote's display logic without a widget: it keeps the window's
// last quote and fundamentals lines, formats each value by its kind,
// colours it by direction, and yields only the cell writes that change what
// the grid shows (a cache of each cell's text and colours).

#include "controls/snapquote/snapquoteconstants.h"
#include "controls/snapquote/snapquotefieldtable.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace halv::snapquote {

// One grid call set for one cell; only what changed is present.
struct SnapQuoteCellWrite {
    int row = 0;
    int column = 0;
    std::optional<std::uint32_t> background;
    std::optional<std::uint32_t> foreground;
    std::optional<QString> text;
};

// What a line did besides cell writes.
struct SnapQuoteLineEffects {
    int trendBitmap = 0;           // 0, or the new trend button bitmap
    std::optional<QString> status; // the status text to show
};

struct SnapQuoteColors {
    std::uint32_t background = kDefaultBackground;
    std::uint32_t foreground = kDefaultForeground;
    std::uint32_t upward = kDefaultUpward;
    std::uint32_t downward = kDefaultDownward;
};

class CSnapQuoteFormatter {
public:
    using PriceFormatter = std::function<QString(double value, int code)>;
    using MarketNamer = std::function<QString(unsigned code)>;

    static constexpr int kMaxDecimals = 15;
    static constexpr int kMaxTicks = 10;
    static constexpr int kMaxQuoteValues = 48;
    static constexpr int kMinQuoteValues = 4;

    // Without a price formatter prices show as received even with exchange
    // formatting; without a market namer market ids show empty.
    explicit CSnapQuoteFormatter(PriceFormatter formatPrice = {}, MarketNamer marketName = {});

    void SetSymbol(const QString& symbol) { m_symbol = symbol; }
    const QString& Symbol() const { return m_symbol; }
    void SetRawPrices(bool raw) { m_rawPrices = raw; }
    bool RawPrices() const { return m_rawPrices; }
    void SetColors(const SnapQuoteColors& colors) { m_colors = colors; }
    const SnapQuoteColors& Colors() const { return m_colors; }
    void SetFractionCode(int code) { m_fractionCode = code; }
    int FractionCode() const { return m_fractionCode; }
    int DecimalPrecision() const { return m_decimalPrecision; }
    const QString& TickHistory() const { return m_tickHistory; }

    // A new symbol: direction, ticks, line modes and kept values start over.
    void Reset();

    // The position map from the feed's field-name reply; returns the cells
    // that show tick arrows and so need the "Symbol" face.
    std::vector<std::pair<int, int>> RemapFieldPositions(const QString& names);
    int PositionRow(int position) const;

    // One 'P', 'Q' or 'F' line; writes are appended to out.
    SnapQuoteLineEffects OnFeedLine(const QString& line, std::vector<SnapQuoteCellWrite>& out);

    // One value through the cache; direction 1 up, 2 down (tick trend only).
    void SetCell(int row, int column, int kind, const QString& value, int direction,
                 std::vector<SnapQuoteCellWrite>& out);
    // The cache's view of a cell, for cells written outside SetCell.
    const QString& CachedText(int row, int column) const;

    static QString MonthName(const QString& number);

private:
    struct CacheEntry {
        std::uint32_t foreground = 0;
        std::uint32_t background = 0;
        QString text;
    };

    void FormatQuote(int mode, std::vector<SnapQuoteCellWrite>& out, SnapQuoteLineEffects& fx);
    void FormatFundamentals(std::vector<SnapQuoteCellWrite>& out, SnapQuoteLineEffects& fx);
    QString SignedDecimal(double value) const;
    void Refuse(std::string_view what);
    int Precision() const;

    PriceFormatter m_formatPrice;
    MarketNamer m_marketName;
    QString m_symbol;
    SnapQuoteColors m_colors;
    bool m_rawPrices = true;
    bool m_update = true;
    int m_fractionCode = 0;
    int m_decimalPrecision = 0;
    int m_lastChangeDirection = 0;
    QString m_tickHistory;
    uint64_t m_refused = 0; // values refused as no market gives them
    QStringList m_quoteValues;
    QStringList m_fundamentalValues;
    std::array<int, kFieldCount> m_positions;
    std::array<CacheEntry, kGridRows * kGridColumns> m_cache;
};

} // namespace halv::snapquote
