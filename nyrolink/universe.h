#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nyro {

enum class InstrumentKind : uint8_t { Equity, Index, MutualFund, MoneyMarket, Future, Spread, Option, Regional };

// One listed instrument with the fundamentals its F line carries.
struct Instrument {
    std::string symbol;
    std::string name;
    InstrumentKind kind = InstrumentKind::Equity;
    int listedMarket = 0;
    int secType = 0;
    int decimals = 2;
    double basePrice = 10.0;  // previous close
    double volatility = 0.3;  // annual
    double avgVolume = 0;
    bool noRights = false;    // the account may not see this market
    bool preferred = false;   // a preferred issue of a listed company

    // Fundamentals.
    double eps = 0, estEps = 0, growth = 0, divRate = 0, pctHeld = 0, beta = 1;
    double sharesOut = 0;     // shares outstanding
    double assets = 0, liabilities = 0, debt = 0;
    int fiscalYearEnd = 12, sic = 0, naics = 0;
    double shortInterest = 0;

    // Options: underlying, right, strike, expiry (days since 1970), multiplier.
    // Regional listings: underlying is the base listing.
    int underlying = -1;
    bool isCall = false;
    double strike = 0;
    int64_t expiryDays = 0;
    double multiplier = 0;

    // Calendar spreads: the contracts it is the difference of (near - far).
    int nearLeg = -1, farLeg = -1;

    std::vector<int> options;   // option indices of an underlying
    std::vector<int> regionals; // regional listing indices of a base
    std::string root;           // option root / futures root
};

// The simulated market's instrument list. It is fixed for a session date and
// does not depend on the price seed, so symbols and fundamentals are stable.
// Option strikes are the exception: they sit around the price the centre
// gives for their underlying (its base price without one), so a chain is
// laid around the money. Every underlying has as many options whatever
// the centre, and a larger market than the usual one adds equities after
// all the others, so every other instrument keeps its index.
class Universe {
public:
    // Where an underlying's strikes are laid around; asked once per
    // underlying, after every underlying is in the list.
    using StrikeCentre = std::function<double(const Instrument& underlying)>;

    explicit Universe(int64_t sessionDays, int minSymbols = 0, const StrikeCentre& centre = {});

    // Regional listings of one base at most: a quote line names them all.
    static constexpr size_t kMostRegionals = 3;
    // A year's carry of a futures curve: a contract further out trades
    // lower by this much a year to its expiry, so near minus far is positive.
    static constexpr double kFuturesCarry = 0.016;
    // What a contract's price is of its root's level on the day (days since 1970).
    static double carryOf(const Instrument& future, int64_t day);

    const std::vector<Instrument>& instruments() const { return items_; }
    const Instrument& at(int index) const { return items_[size_t(index)]; }
    int size() const { return int(items_.size()); }
    int find(std::string_view symbol) const; // -1 when unknown
    int64_t sessionDays() const { return sessionDays_; }

    // Texts used in option symbols and F lines.
    static std::string optionSymbol(const std::string& root, int64_t expiryDays, bool call, double strike);

private:
    int add(Instrument&& in);
    void addNamedEquities();
    void addIndices();
    void addGeneratedEquities(int count, uint64_t salt = 0x1111);
    void addFunds(int mutuals, int money);
    void addFutures();
    void addOptions(const std::vector<int>& underlyings, const StrikeCentre& centre);
    void addRegionals();
    void addPreferreds();
    void addFutureOptions(const StrikeCentre& centre);

    int64_t sessionDays_;
    std::vector<Instrument> items_;
    std::unordered_map<std::string, int> bySymbol_;
};

} // namespace nyro
