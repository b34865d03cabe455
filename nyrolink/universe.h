#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <tuple>
#include <utility>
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
    bool expired = false;     // a contract past its expiry: no longer listed, its place kept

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
// Option strikes are the exception: each day lays them around the price the
// centre gives for their underlying on the weekday before (its base price
// without one), so a chain is laid around the money. A contract one day
// laid stays listed until it expires: the list of a date is every contract
// the days before it laid that has not expired by then, so a start on a
// date and a run that went on into it list the same. Today's contracts
// come first, in the places they always had, then those earlier days laid;
// a larger market than the usual one adds its equities after all of them,
// so every other instrument keeps its index, and as many however many
// strikes the days before laid.
class Universe {
public:
    // The close of an underlying on a day (days since 1970): what the next
    // day lays its strikes around. Asked after every underlying is in the list.
    using StrikeCentre = std::function<double(const Instrument& underlying, int64_t day)>;

    explicit Universe(int64_t sessionDays, int minSymbols = 0, const StrikeCentre& centre = {});

    // Longer than any contract stays listed (a January series is laid from
    // the January a year before its expiry): the days before a date whose
    // contracts may still be listed on it.
    static constexpr int64_t kListedReachDays = 400;
    // The list moves on to a later date: the contracts the days up to it lay
    // join at the end, those expired before it are no longer listed, and
    // every instrument keeps its index. Returns how many joined; a date not
    // after the list's changes nothing.
    int listOn(int64_t day, const StrikeCentre& centre);
    // Listed on the list's date (not expired).
    bool listed(int index) const { return !items_[size_t(index)].expired; }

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
    int addOrFind(Instrument&& in); // the place of one already listed
    void addNamedEquities();
    void addIndices();
    void addGeneratedEquities(int count, uint64_t salt = 0x1111);
    void addFunds(int mutuals, int money);
    // What one day lays, each of it not yet expired on the list's date.
    void layFutures(int64_t day);
    void layOptions(int64_t day, const StrikeCentre& centre);
    void layFutureOptions(int64_t day, const StrikeCentre& centre);
    // Every day from first to last lays its contracts, futures first.
    void layDays(int64_t first, int64_t last, const StrikeCentre& centre);
    void addRegionals();
    void addPreferreds();
    // An underlying's options in chain order: by expiry, strike, call first.
    void sortOptions();
    bool expiresBefore(const Instrument& in, int64_t day) const;
    // False when the underlying's strikes were last laid from the same
    // lowest strike by the same step for the same expiries: nothing new.
    // Both sides of a strike not listed yet: series holds the name to
    // begin with and what every option of the series shares.
    void addOptionPair(int underlying, const Instrument& series, double strike,
                       const std::function<std::string(bool call)>& symbolOf);
    bool layNew(int underlying, double firstStrike, double step, int64_t series);
    // False when the strike of that expiry was laid for the underlying before.
    bool layStrike(int underlying, int64_t expiry, double strike);
    void endLaying(); // lets go of what the laying remembered

    int64_t sessionDays_;
    std::vector<int> optionable_; // the equities with options
    // While laying: what layNew saw last, the strikes laid, the last quarterly contracts laid.
    std::unordered_map<int, std::tuple<double, double, int64_t>> laid_;
    std::unordered_set<uint64_t> laidStrikes_;
    std::vector<std::pair<std::string, int64_t>> laidQuarterlies_;
    std::vector<Instrument> items_;
    std::unordered_map<std::string, int> bySymbol_;
};

} // namespace nyro
