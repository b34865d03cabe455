#pragma once

#include "nyrolink/historysource.h"
#include "nyrolink/servedday.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nyro {

class SendBudget;
class TickHistory;

// The weekdays the feed served before today, as far back as its history
// reaches (HistorySource::firstServedDay), each made again as it was served
// when asked. A run that notes its days (a live one) keeps each in the
// registry in its date's slot and holds only the dates: a day's note, which
// may list tens of thousands of instruments, is read when the day is made,
// so thousands of days in reach cost a few bytes each. A run that notes
// nothing (or whose note the registry refused) holds its notes, the oldest
// going when they list more than kHeldEntries together.
class ServedDays {
public:
    // Days made at once: each is a market of its own, whose instruments
    // the memory budget does not count, only their trades.
    static constexpr int kDaysMade = 5;
    // The slots an earlier layout kept its days in: a weekday's number
    // modulo kOldSlots, plus one (and before it one slot with no number).
    static constexpr int kOldSlots = HistorySource::kMinuteBarTradingDays;
    // The instruments and paces that held notes list, all together.
    static constexpr size_t kHeldEntries = size_t(1) << 18;

    // What a day is made with (see ServedDay), and whose market it is.
    struct Making {
        uint64_t seed = 1;
        int minSymbols = 0;
        int rate = 0;
        size_t historyBytes = 0;
        std::shared_ptr<SendBudget> budget;
    };
    // noted: the days are noted in the registry, and read from it.
    ServedDays(Making making, bool noted);
    ~ServedDays();
    ServedDays(const ServedDays&) = delete;
    ServedDays& operator=(const ServedDays&) = delete;

    // At a start: the days from first to before today whose slots the
    // registry holds. The notes of days before first go; those an earlier
    // layout kept move to their date's slot.
    void read(int64_t first, int64_t today);
    // The day served, kept in place of any of the same day, and noted; a
    // day before the first in reach is not.
    void keep(ServedDay::Note note);
    // The days before first go, with their notes.
    void forgetBefore(int64_t first);
    // The trades that day's session served the symbol; null for a day not
    // kept, or a symbol that day did not list.
    const TickHistory* trades(int64_t day, const std::string& symbol);
    // The days kept, oldest first.
    std::vector<int64_t> days() const;

private:
    struct Day {
        int64_t day;
        bool warned = false; // its note's faults were told
    };
    std::vector<Day>::iterator at(int64_t day); // where the day is, or would go
    std::vector<Day>::iterator find(int64_t day);
    void insert(int64_t day);
    // The note of a day kept: held, or read from its slot; nullopt when the
    // slot holds no day of this market's.
    std::optional<ServedDay::Note> noteOf(Day& day);
    // Notes the day in its slot; false when the registry refused.
    bool write(int64_t day, const QString& runText, const QString& startsText);
    void hold(int64_t day, ServedDay::Note note);
    void forget(int64_t day);
    // Moves a day an earlier layout kept (slot 0: the one with no number) to
    // its date's slot, or lets it go when out of reach; dated holds the
    // days in their slots.
    void adopt(int slot, int64_t first, std::vector<int64_t>& dated);
    static QString read(const QString& name);
    static void erase(int slot);
    static size_t entriesOf(const ServedDay::Note& note);

    Making making_;
    bool noted_;
    int64_t first_;
    std::vector<Day> days_; // by day
    std::map<int64_t, ServedDay::Note> held_;
    size_t heldEntries_ = 0;
    // The days made, the one asked last last; at most kDaysMade.
    std::vector<std::unique_ptr<ServedDay>> made_;
    bool writeWarned_ = false;
};

} // namespace nyro
