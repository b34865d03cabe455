#pragma once

#include "nyrolink/feedrandom.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nyro {

struct QuoteState;

// One market maker's two-sided quote in a book.
struct MakerQuote {
    std::string id;            // at most 4 characters: clients cut longer ids
    double bid = 0, ask = 0;
    int bidSize = 0, askSize = 0;
    int64_t bidTimeUs = 0, askTimeUs = 0;
    char condition = 'O';      // 'L' marks a closed position
    bool bidQuoted = true, askQuoted = true;
};

// The depth book of one instrument: several market makers per side whose
// best bid and best ask are always the level-1 bid and ask. Makers keep their
// prices until the inside passes them, so one level-1 move re-quotes only a
// few makers. Spread books may quote 0 or below, keep their last price on a
// side they pull and have no closed makers; other books never quote a price
// of 0 or below, send 0 for a pulled side and have one closed maker ('L')
// that quotes no ask. A side not quoted is sent as not quoted, so no client
// takes a 0 for a price level. Its own random stream keeps level-1 streams
// unchanged.
class DepthBook {
public:
    // symbolKey: MarketEngine::symbolKey of its instrument, which keys its draws.
    DepthBook(uint64_t seed, uint64_t symbolKey, bool spread, double tick, int sizeLot);

    // Follows the level-1 quote. update: the instrument moved, so makers may
    // also re-quote or pull a side on their own; otherwise only what the
    // inside forces changes. Returns the makers that changed.
    std::vector<int> follow(const QuoteState& s, int64_t nowUs, bool update);

    const std::vector<MakerQuote>& makers() const { return makers_; }
    bool spread() const { return spread_; }

    // "<kind>,<sym>,<mmid>,<bid>,<ask>,<bid size>,<ask size>,<bid time>,
    // <date YYYY-MM-DD>,<condition hex>,<ask time>,<bid quoted>,<ask quoted>,"
    void appendLine(std::string& out, char kind, std::string_view symbol, const MakerQuote& m,
                    std::string_view date, int decimals) const;

    // The name a maker id stands for; empty for an id no maker uses.
    static std::string_view makerName(std::string_view id);

private:
    void init(const QuoteState& s, int64_t nowUs);
    void followBid(const QuoteState& s, int64_t nowUs, bool update, std::vector<bool>& changed);
    void followAsk(const QuoteState& s, int64_t nowUs, bool update, std::vector<bool>& changed);
    // The moves both sides make alike; quoted, price, size and timeUs name the side.
    template <class Pull, class QuoteAt>
    void requoteOne(bool MakerQuote::*quoted, Pull& pull, QuoteAt& quoteAt, std::vector<bool>& changed);
    void standAtInside(bool bidSide, double inside, int level1Size, int64_t nowUs, std::vector<bool>& changed);
    double round(double v) const;
    bool same(double a, double b) const;
    int lotSize();
    bool active(const MakerQuote& m) const { return m.condition != 'L'; }

    FeedRandom rng_;
    bool spread_;
    double tick_;
    int sizeLot_;
    bool ready_ = false;
    std::vector<MakerQuote> makers_;
};

} // namespace nyro
