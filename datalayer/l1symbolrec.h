#pragma once

// One symbol of the level-1 store: its quote, fundamentals, regional quotes
// (each with its own windows) and, when the store keeps trades, the newest
// trades.

#include "datalayer/fundamentalrec.h"
#include "datalayer/quoterec.h"
#include "datalayer/regquotedata.h"
#include "datalayer/symbolrec.h"
#include "datalayer/timeandsalesrec.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halv {

// A regional quote with the windows that watch its regional symbol.
struct sL1Regional {
    sRegQuoteData quote;
    std::vector<Hwnd> windows;
};

class CL1SymbolRec : public CSymbolRec {
public:
    // A negative capacity keeps no trades, as 0 does.
    CL1SymbolRec(std::string symbol, int tradeCapacity);
    ~CL1SymbolRec() override;

    // The quote for symbol: the record's own for a plain symbol, the regional
    // quote as a quote for a regional one. out is left alone for a regional
    // symbol without a regional quote yet.
    void GetQuote(sQuoteRec& out, std::string_view symbol) const;
    // A default quote carrying the regional quote's symbol, region text, bid,
    // ask, sizes and display codes, and the record's reserved price and date.
    void RegionalToQuote(const sRegQuoteData& regional, sQuoteRec& out) const;
    bool HasData() const { return m_fundamentalsReceived || m_quoteReceived; }

    // Takes q as the quote (q may be the record's own quote, updated in
    // place), keeps a trade when the message contents hold "C", and posts
    // the paint message to the record's windows and to those of each of its
    // regional quotes: a regional symbol shows the record's values too
    // (its reserved price; a watch list row its whole quote).
    void ApplyQuote(const sQuoteRec& q, const PaintPoster& post);
    void ApplyFundamentals(const sFundamentalRec& f, const PaintPoster& post);
    // A new trade at the front; the oldest go beyond the capacity.
    void AddTrade(std::string_view time, double price, int64_t size, double bid, double ask);

    // Replaces the regional quote of r's symbol, keeping its windows, or
    // appends r; then tells that quote's windows.
    void UpdateRegional(const sRegQuoteData& r, const PaintPoster& post);
    // Adds the window to the regional quote of symbol (once), or makes a
    // default regional quote for it with only this window.
    void AddRegionalWindow(Hwnd window, std::string_view symbol);
    // Removes the window's first occurrence; false when the symbol has no
    // regional quote.
    bool RemoveRegionalWindow(Hwnd window, std::string_view symbol);
    void PostRegional(std::string_view symbol, const PaintPoster& post) const;
    const sL1Regional* FindRegional(std::string_view symbol) const;
    bool AnyRegionalWindow() const;
    // A window holds the symbol itself or one of its regional quotes.
    bool Watched() const { return HasWindows() || AnyRegionalWindow(); }
    const std::vector<sL1Regional>& Regionals() const;

    const sQuoteRec& Quote() const { return m_quote; }
    // For the socket, which parses a line straight into the stored quote.
    sQuoteRec& QuoteForUpdate() { return m_quote; }
    const sFundamentalRec& Fundamentals() const { return m_fundamentals; }
    bool FundamentalsReceived() const { return m_fundamentalsReceived; }
    bool QuoteReceived() const { return m_quoteReceived; }

    int TradeCapacity() const { return m_tradeCapacity; }
    int TradeCount() const { return m_extras ? static_cast<int>(m_extras->tradeCount) : 0; }
    // 0 is the newest.
    const sTimeAndSalesRec& Trade(int index) const;
    // Newest first.
    std::vector<sTimeAndSalesRec> Trades() const;

private:
    // Most symbols have no regional quotes and keep no trades: these are
    // allocated with the first one.
    struct sExtras {
        std::vector<sL1Regional> regionals;
        // Trades in a ring, oldest overwritten: tradeHead is the newest.
        std::vector<sTimeAndSalesRec> trades;
        size_t tradeHead = 0;
        size_t tradeCount = 0;
    };

    sL1Regional* FindRegionalForUpdate(std::string_view symbol);
    void PostEveryRegional(const PaintPoster& post) const;
    sExtras& Extras();

    std::unique_ptr<sExtras> m_extras;
    int m_tradeCapacity;
    bool m_fundamentalsReceived = false;
    bool m_quoteReceived = false;
    sFundamentalRec m_fundamentals;
    sQuoteRec m_quote;
};

} // namespace halv
