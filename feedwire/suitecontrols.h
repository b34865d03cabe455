#pragma once

// The suite's own controls, as every host knows them: the ProgID a popup
// creates, the command id (20000 + the bar's application code) a popup is
// opened under, the bar's popup caption, the help topic, the name the popup
// keeps its place under, and the dispatch id that tells the control it sizes
// its window. Spelled here only; windows that open a linked control take the
// ProgID, command id and topic from here and word their own captions.

#include <QString>
#include <array>
#include <cstddef>

namespace halv {

enum class SuiteControl { TimeAndSales, Portfolio, MarketDepth, OptionChains, Ticker, SnapQuote, Chart };

class SuiteControls {
public:
    struct Entry {
        SuiteControl control;
        const char* progId;
        unsigned commandId;
        const char* caption;      // the bar's popup caption
        const char* helpTopic;
        const char* positionName; // empty: the popup's caption
        int resizeDispId;         // 0: the control has no such property
    };

    static constexpr unsigned kFirstCommand = 20000;

    static constexpr std::array<Entry, 7> kEntries{{
        {SuiteControl::TimeAndSales, "Brisko.BrxTimeAndSales.1", 20003, "Time & Sales", "timesale", "Time & Sales", 2},
        {SuiteControl::Portfolio, "Brisko.Ledgera.1", 20005, "Ledgera", "portfolio", "", 0},
        {SuiteControl::MarketDepth, "Halv.LevelTwo.1", 20011, "NASDAQ Level II", "L2", "NASDAQ Level II", 2},
        {SuiteControl::OptionChains, "Brisko.BrxOptionChains.1", 20016, "Option Chains", "chains", "Option Chains", 2},
        {SuiteControl::Ticker, "Brisko.BrxTicker.1", 20066, "Ticker - ", "ticker", "Ticker", 5},
        {SuiteControl::SnapQuote, "Brisko.SnapQuote.1", 20081, "SnapQuote", "snapquot", "SnapQuote", 2},
        {SuiteControl::Chart, "Brisko.Chart.1", 20083, "Chart", "chart", "Chart", 2},
    }};

    static constexpr const Entry& entry(SuiteControl control) { return kEntries[static_cast<std::size_t>(control)]; }
    static constexpr unsigned commandId(SuiteControl control) { return entry(control).commandId; }
    static QString progId(SuiteControl control) { return QString::fromLatin1(entry(control).progId); }
    static QString caption(SuiteControl control) { return QString::fromLatin1(entry(control).caption); }
    static QString helpTopic(SuiteControl control) { return QString::fromLatin1(entry(control).helpTopic); }

    // The entry opened under a command id, or null.
    static const Entry* findCommand(unsigned commandId);
};

} // namespace halv
