#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nyro {

// Every field a P or Q line can carry.
enum class Field : uint8_t {
    Symbol, ExchangeId, Change, PercentChange, TotalVolume, High, Low, Bid, Ask, BidSize, AskSize, Tick,
    Range, OpenInterest, Open, Close, Spread, Settle, Delay, RestrictedCode, NetAssetValue, AverageMaturity,
    PERatio, SevenDayYield, PercentOffAverageVolume, BidChange, AskChange, ChangeFromOpen, MarketOpen,
    Volatility, MarketCapitalization, FractionDisplayCode, DecimalPrecision, DaysToExpiration,
    PreviousDayVolume, OpenRange1, CloseRange1, OpenRange2, CloseRange2, NumberOfTradesToday, BidTime,
    AskTime, VWAP, TickID, FinancialStatusIndicator, SettlementDate, BidMarketCenter, AskMarketCenter,
    AvailableRegions, MessageContents, MostRecentTradeConditions, MostRecentTrade, MostRecentTradeSize,
    MostRecentTradeTime, MostRecentTradeMarketCenter, MostRecentTradeDate, ExtendedTrade, ExtendedTradeSize,
    ExtendedTradeTime, ExtendedTradeMarketCenter, ExtendedTradeDate, ExtendedTradingChange,
    ExtendedTradingDifference, Last, LastSize, LastTime, LastMarketCenter, LastDate,
    // Fields of the default layout only.
    IncrementalVolume, BidTick, LastTradeTime, Strike, MarketCenter, LastTradeDate, Reserved, ExpirationDate,
    RegionalVolume, NetAssetValue2,
    Unknown, // a selected name the feed does not know: always empty
};

// The field order of one connection: the default layout until the client
// selects its own with "S,SELECT UPDATE FIELDS,".
class FieldLayout {
public:
    FieldLayout(); // the default layout

    // Builds a layout from the text after "S,SELECT UPDATE FIELDS,". Names are
    // exact; unknown names keep their place as empty fields. Symbol always
    // comes first, as every client expects the symbol at index 2. The names
    // that would let a P or Q line, or the line naming them, pass what the
    // clients keep are left out, with all after them; asked, when given, is
    // set to the fields the text names (Symbol once), so fields().size()
    // below it tells of a cut.
    static FieldLayout fromSelection(std::string_view names, size_t* asked = nullptr);
    // "S,UPDATE FIELDS CUT,<kept>,<asked>" without the line end: a system line
    // the clients pass over, for those who look.
    static std::string cutLine(size_t kept, size_t asked);

    const std::vector<Field>& fields() const { return fields_; }
    const std::vector<std::string>& names() const { return names_; }
    // "S,CURRENT UPDATE FIELDNAMES,<name>,...,<name>" without the line end.
    std::string currentFieldNamesLine() const;
    bool operator==(const FieldLayout& o) const { return names_ == o.names_; }

    static std::string_view nameOf(Field f);
    static Field fieldOf(std::string_view name);
    static const std::vector<Field>& defaultFields();
    static const std::vector<Field>& l1UpdateFields(); // the data layer's 68

    static constexpr size_t kMostFields = 256; // more than any client selects

private:
    std::vector<Field> fields_;
    std::vector<std::string> names_;
};

} // namespace nyro
