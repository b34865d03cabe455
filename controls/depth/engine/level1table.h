#pragma once

// The level-1 strip's 77 columns (41 of the quote, 36 of the fundamentals)
// and how each value becomes a cell text and a colour. A pure function of
// the two records, so the pane and the printed report show the same row.

#include "datalayer/fundamentalrec.h"
#include "datalayer/quoterec.h"

#include <QString>
#include <array>
#include <string_view>
#include <vector>

namespace halv::depth {

enum class Level1Kind { Text, Price, Number, Count, Tick, Date, Ratio, Message, Blank };

struct Level1Column {
    const char* header;
    const char* format; // printf form of the value; empty for a blank column
    Level1Kind kind;
};

struct Level1Cell {
    QString text;
    int color = -1; // colour index the cell takes; -1: it keeps the one it has
    bool operator==(const Level1Cell&) const = default;
};

class CLevel1Table {
public:
    static constexpr int kQuoteColumns = 41;
    static constexpr int kColumns = 77;
    static constexpr int kTickColumn = 14;
    // No cell text is longer.
    static constexpr int kMaxText = 255;
    static constexpr int kKeepColor = -1;

    static const std::array<Level1Column, kColumns>& Columns();
    static bool LeftAligned(Level1Kind kind) { return kind == Level1Kind::Text || kind == Level1Kind::Blank; }

    // Column c of the row for this quote and these fundamentals.
    static Level1Cell Format(int column, const sQuoteRec& quote, const sFundamentalRec& fundamentals);
    static std::vector<Level1Cell> FormatRow(const sQuoteRec& quote, const sFundamentalRec& fundamentals);

    // The colour index of a value by its change state: Down Tick, Up Tick
    // or Open.
    static int StateColor(int state);
    // "Message Contents" in words, last character first ("Ch": "HIGH/TRADE").
    static QString MessageWords(std::string_view contents);
    // Tick marks as arrows: '+' up, '-' down, '.' a dot.
    static QString TickArrows(std::string_view ticks);
    // Feed text as one line of at most kMaxText characters.
    static QString CellText(std::string_view text);
    static QString CellText(QString text);
};

} // namespace halv::depth
