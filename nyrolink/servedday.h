#pragma once

#include "nyrolink/exchangeclock.h"
#include "nyrolink/historysource.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nyro {

class MarketEngine;
class SendBudget;
class TickHistory;

// A past day the feed served, made again as its runs served it: each
// instrument's session under its tick ids, from what the runs noted (the
// paces, the instruments streamed and since when), as a restart within the
// day makes it. So the day asked after midnight, or after a restart on a
// later day, is the one its clients were shown. Made lazily, an instrument
// when first asked for; its trades stay within the history bound and count
// into the memory budget, as the session's do.
//
// The registry keeps each weekday served in a slot of its own, named by
// its date (ServedDays keeps them as far back as the history reaches).
class ServedDay {
public:
    struct Note {
        // The day, where its runs began to stream, the seed, the paces and
        // their cuts (DemoRun's own fields).
        ExchangeClock::DemoRun run;
        // The instruments streamed, by symbol, with the time each joined its grid.
        std::vector<std::pair<std::string, int64_t>> starts;
    };

    // The slot of a day: its date as yyyymmdd, which no other day takes,
    // whatever span is kept, and no slot of the earlier layout (a weekday's
    // number modulo ServedDays::kOldSlots, plus one) is.
    static int slotOf(int64_t day);
    // The day of a slot; nullopt for one that is no date.
    static std::optional<int64_t> dayOfSlot(int slot);
    // The registry values of a slot: the day's run, and its instruments
    // streamed ("date,seed,SYMBOL:us,...").
    static QString sessionValue(int slot);
    static QString streamedValue(int slot);

    ServedDay(Note note, int minSymbols, int rate, size_t historyBytes, std::shared_ptr<SendBudget> budget);
    ~ServedDay();
    ServedDay(const ServedDay&) = delete;
    ServedDay& operator=(const ServedDay&) = delete;

    int64_t day() const { return note_.run.sessionDay; }
    const Note& note() const { return note_; }
    // The day's trades of the symbol to its end; null when that day did
    // not list it.
    const TickHistory* trades(const std::string& symbol);
    // What was made goes, to be made again when next asked.
    void release();

private:
    void make();

    Note note_;
    int minSymbols_;
    int rate_;
    size_t historyBytes_;
    std::shared_ptr<SendBudget> budget_;
    std::unique_ptr<MarketEngine> engine_;
    std::unique_ptr<HistorySource> history_;
};

} // namespace nyro
