#pragma once

// One symbol's level-2 book: every market maker's entry in nine orders, kept
// sorted as quotes arrive so a view reads any order without sorting.
//   0      every entry by market-maker id
//   1 - 4  ask side, lowest ask first
//   5 - 8  bid side, highest bid first
// Within one price: 1/5 size ascending then newest first, 2/6 size descending
// then newest first, 3/7 oldest first then size descending, 4/8 newest first
// then size descending; the id breaks the last tie. Each side's arrays hold
// every entry, those that quote the side first, so the first CountQuoted rows
// are exactly the quoting makers. Without the spread flag a closed position
// (condition 'L') sorts behind the others, and on the ask side so does an
// ask of 0; spread books (prices may be 0 or below) sort by price alone.

#include "datalayer/l2mmidrec.h"
#include "datalayer/symbolrec.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halv {

class CL1NameResolver;

enum L2BookList : int {
    kL2ByMMID = 0,
    kL2AskBySizeUp = 1,
    kL2AskBySizeDown = 2,
    kL2AskByTimeUp = 3,
    kL2AskByTimeDown = 4,
    kL2BidBySizeUp = 5,
    kL2BidBySizeDown = 6,
    kL2BidByTimeUp = 7,
    kL2BidByTimeDown = 8,
    kL2ListCount = 9,
};

// Market-maker id to name, shared by all books.
using MarketMakerNames = std::map<std::string, std::string, std::less<>>;

class CL2SymbolRec : public CSymbolRec {
public:
    CL2SymbolRec(std::string symbol, bool spread);
    ~CL2SymbolRec() override;
    CL2SymbolRec(const CL2SymbolRec&) = delete;
    CL2SymbolRec& operator=(const CL2SymbolRec&) = delete;

    bool IsSpread() const { return m_spread; }

    // Entry i of a list, or nullptr past its end (or for a bad list or index).
    CL2MMIDRec* GetEntry(int list, int i) const;
    int GetCount(int list) const;
    // Entries that quote the bid side (true) or the ask side (false).
    int CountQuoted(bool bidSide) const;

    // Applies one market maker's quote. A known maker's entry takes the new
    // quote (keeping its names) with the price changes since the last one; a
    // new maker quoting either side becomes an entry and takes its name from
    // names. True when the new entry's name is still unknown, so the caller
    // asks the feed for it. Posts the paint message to the windows.
    // kept (L2QuoteValue bits) names the values refused in entry: a side
    // with a refused price or size stays as the maker last quoted it (price,
    // size and time together); a side with none (a new maker, or one not
    // quoting that side) shows no quote.
    bool UpdateEntry(const CL2MMIDRec& entry, const MarketMakerNames& names,
                     const CL1NameResolver* markets = nullptr, unsigned kept = 0);
    // Gives the entry of that maker its name; false when the book has none.
    bool ApplyName(std::string_view mmid, std::string_view name);

    // Negative when a sorts before b in that list.
    static int Compare(int list, const CL2MMIDRec& a, const CL2MMIDRec& b, bool spread);

private:
    CL2MMIDRec* Find(std::string_view mmid) const;
    void Insert(int list, CL2MMIDRec* entry);
    void Reposition(int list, CL2MMIDRec* entry);

    std::vector<CL2MMIDRec*> m_lists[kL2ListCount];
    std::vector<std::unique_ptr<CL2MMIDRec>> m_owned;
    bool m_spread;
};

} // namespace halv
