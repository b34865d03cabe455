/*
 * Keeps what is known of one symbol and tells the windows that show it. New data is stored first
 * and the paint messages are posted afterwards, so a window that reads the record on such a
 * message finds the new values. Regional quotes and trades share one block that is allocated on
 * first use, and readers must cope with its absence. Regional quotes are found by a linear search
 * on their symbol, while trades sit in a ring that is read backwards from its newest entry.
 */
#include "datalayer/l1symbolrec.h"

#include <algorithm>
#include <utility>

namespace halv {

// The capacity is clamped here because AddTrade casts it to size_t, where a negative number would
// become a huge one.
CL1SymbolRec::CL1SymbolRec(std::string symbol, int tradeCapacity)
    : CSymbolRec(kLevel1, std::move(symbol)), m_tradeCapacity(std::max(tradeCapacity, 0))
{
}

CL1SymbolRec::~CL1SymbolRec() = default;

void CL1SymbolRec::GetQuote(sQuoteRec& out, std::string_view symbol) const
{
    // A double dash anywhere in the symbol marks it as a regional one.
    if (symbol.find("--") == std::string_view::npos) {
        out = m_quote;
        return;
    }
    if (const sL1Regional* regional = FindRegional(symbol))
        RegionalToQuote(regional->quote, out);
}

void CL1SymbolRec::RegionalToQuote(const sRegQuoteData& regional, sQuoteRec& out) const
{
    // Starting from a default quote keeps members that a regional quote lacks from holding values
    // of an earlier call.
    out = sQuoteRec();
    out.symbol = regional.symbol;
    out.statusText = regional.regionText;
    out.bid = regional.bid;
    out.ask = regional.ask;
    out.bidSize = regional.bidSize;
    out.askSize = regional.askSize;
    out.fractionDisplayCode = regional.fractionDisplayCode;
    out.decimalPrecision = regional.decimalPrecision;
    out.reservedPrice = m_quote.reservedPrice;
    out.reservedDate = m_quote.reservedDate;
}

void CL1SymbolRec::ApplyQuote(const sQuoteRec& q, const PaintPoster& post)
{
    if (&q != &m_quote)
        m_quote = q;
    // The trade is built from the extended trade members together with the bid and ask of the same
    // quote, so this has to follow the copy above.
    if (m_quote.messageContents.value.view().find('C') != std::string_view::npos)
        AddTrade(m_quote.extendedTradeTime.value, m_quote.extendedTrade.value, m_quote.extendedTradeSize.value,
                 m_quote.bid.value, m_quote.ask.value);
    m_quoteReceived = true;
    PostPaint(post);
    PostEveryRegional(post);
}

void CL1SymbolRec::ApplyFundamentals(const sFundamentalRec& f, const PaintPoster& post)
{
    if (&f != &m_fundamentals)
        m_fundamentals = f;
    m_fundamentalsReceived = true;
    PostPaint(post);
    PostEveryRegional(post);
}

CL1SymbolRec::sExtras& CL1SymbolRec::Extras()
{
    if (!m_extras)
        m_extras = std::make_unique<sExtras>();
    return *m_extras;
}

const std::vector<sL1Regional>& CL1SymbolRec::Regionals() const
{
    // A shared empty list lets callers loop over the result without allocating the extras for a
    // symbol that has none.
    static const std::vector<sL1Regional> none;
    return m_extras ? m_extras->regionals : none;
}

void CL1SymbolRec::AddTrade(std::string_view time, double price, int64_t size, double bid, double ask)
{
    const auto capacity = static_cast<size_t>(m_tradeCapacity);
    if (capacity < 1)
        return;
    sTimeAndSalesRec trade;
    // Numbers start at 1 and go on from the newest trade. This is read before the ring moves,
    // while Trade(0) is still the previous trade.
    trade.sequence = TradeCount() == 0 ? 1 : Trade(0).sequence + 1;
    trade.SetTime(time);
    trade.price = price;
    trade.size = size;
    trade.bid = bid;
    trade.ask = ask;
    sExtras& extras = Extras();
    // The ring grows by appending until it is full, then the head steps on to the oldest slot and
    // overwrites it. With a capacity of 3, trades 1 to 3 fill slots 0 to 2, and trade 4 goes to
    // slot (2 + 1) % 3 = 0.
    if (extras.trades.size() < capacity) {
        extras.trades.push_back(trade);
        extras.tradeHead = extras.trades.size() - 1;
    } else {
        extras.tradeHead = (extras.tradeHead + 1) % capacity;
        extras.trades[extras.tradeHead] = trade;
    }
    extras.tradeCount = std::min(extras.tradeCount + 1, capacity);
}

// The index must be from 0 to TradeCount() - 1. Without trades there may be no extras to read, and
// n would be 0 in the remainder.
const sTimeAndSalesRec& CL1SymbolRec::Trade(int index) const
{
    const std::vector<sTimeAndSalesRec>& trades = m_extras->trades;
    const size_t n = trades.size();
    // Adding n first keeps the unsigned difference from wrapping below zero. With 3 slots and the
    // head at 0, index 1 gives (0 + 3 - 1) % 3 = 2, the slot written just before.
    return trades[(m_extras->tradeHead + n - static_cast<size_t>(index)) % n];
}

std::vector<sTimeAndSalesRec> CL1SymbolRec::Trades() const
{
    std::vector<sTimeAndSalesRec> out;
    out.reserve(static_cast<size_t>(TradeCount()));
    for (int i = 0; i < TradeCount(); ++i)
        out.push_back(Trade(i));
    return out;
}

const sL1Regional* CL1SymbolRec::FindRegional(std::string_view symbol) const
{
    for (const sL1Regional& regional : Regionals())
        if (regional.quote.symbol.value == symbol)
            return &regional;
    return nullptr;
}

// The pointer goes into a vector, so it is good only until a regional quote is appended.
sL1Regional* CL1SymbolRec::FindRegionalForUpdate(std::string_view symbol)
{
    return const_cast<sL1Regional*>(FindRegional(symbol));
}

bool CL1SymbolRec::AnyRegionalWindow() const
{
    const std::vector<sL1Regional>& regionals = Regionals();
    return std::any_of(regionals.begin(), regionals.end(),
                       [](const sL1Regional& r) { return !r.windows.empty(); });
}

void CL1SymbolRec::UpdateRegional(const sRegQuoteData& r, const PaintPoster& post)
{
    if (sL1Regional* regional = FindRegionalForUpdate(r.symbol.value))
        regional->quote = r;
    else
        Extras().regionals.push_back(sL1Regional{r, {}});
    PostRegional(r.symbol.value, post);
}

void CL1SymbolRec::AddRegionalWindow(Hwnd window, std::string_view symbol)
{
    if (sL1Regional* regional = FindRegionalForUpdate(symbol)) {
        if (std::find(regional->windows.begin(), regional->windows.end(), window) == regional->windows.end())
            regional->windows.push_back(window);
        return;
    }
    // A window may register before any regional data has come. The entry then holds only the
    // symbol, which is how UpdateRegional finds it later and fills it without losing the window.
    sL1Regional regional;
    regional.quote.symbol.value.assign(symbol);
    regional.windows.push_back(window);
    Extras().regionals.push_back(std::move(regional));
}

bool CL1SymbolRec::RemoveRegionalWindow(Hwnd window, std::string_view symbol)
{
    sL1Regional* regional = FindRegionalForUpdate(symbol);
    if (!regional)
        return false;
    auto it = std::find(regional->windows.begin(), regional->windows.end(), window);
    if (it != regional->windows.end())
        regional->windows.erase(it);
    // True says that the regional quote exists, even if the window was not in its list. The entry
    // stays when its last window goes, so its quote is kept.
    return true;
}

void CL1SymbolRec::PostEveryRegional(const PaintPoster& post) const
{
    if (!m_extras)
        return;
    const MsgId msg = PaintMessage();
    for (const sL1Regional& regional : m_extras->regionals) {
        if (regional.windows.empty())
            continue;
        // The message carries a hash of the regional symbol, not of the record's own, so that a
        // window can tell which symbol is meant.
        const auto hash = static_cast<LParam>(HashSymbol(regional.quote.symbol.value.view()));
        for (Hwnd window : regional.windows)
            post(window, msg, static_cast<WParam>(kind()), hash);
    }
}

void CL1SymbolRec::PostRegional(std::string_view symbol, const PaintPoster& post) const
{
    const sL1Regional* regional = FindRegional(symbol);
    if (!regional)
        return;
    const MsgId msg = PaintMessage();
    const auto hash = static_cast<LParam>(HashSymbol(symbol));
    for (Hwnd window : regional->windows)
        post(window, msg, static_cast<WParam>(kind()), hash);
}

} // namespace halv
