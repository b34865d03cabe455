#pragma once

// The recent symbols of a symbol prompt: REG_SZ values "SQ0" .. "SQ19", most
// recent first, under the key of the prompt's kind. The chart and the time and
// sales prompts share the chart's history; the snap quote prompt uses the
// snap quote's.

#include <QString>
#include <QStringList>

class RecentSymbols {
public:
    static constexpr int kMaxSymbols = 20;
    static constexpr int kMaxLength = 10; // a longer stored value ends the list

    // Recent-symbol kinds of the prompts.
    enum Kind { Chart = 1, SnapQuote = 2, TimeAndSales = 3, MarketDepth = 11, OptionChains = 16 };

    // The key the kind's values live under.
    static QString KeyOf(int kind);

    // From "SQ0" upward, up to the first value that is missing or too long.
    static QStringList Load(int kind);
    // Puts symbol first, without a second copy, keeping at most 20, and
    // writes the list back from "SQ0". Returns the new list.
    static QStringList Add(int kind, const QString& symbol);
};
