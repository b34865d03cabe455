/*
 * Names past days by their date and makes such a day's market again when its trades are first
 * asked for. The engine and history source are built together from the note, and stay until
 * release() drops them, so later symbols of the same day come from the same engine. The note
 * itself is kept, which lets the next request build them afresh.
 */
#include "nyrolink/servedday.h"

#include "nyrolink/historysource.h"
#include "nyrolink/marketengine.h"
#include "nyrolink/sendbudget.h"
#include "nyrolink/sessionclock.h"

#include "feedwire/suiteconstants.h"

namespace nyro {

int ServedDay::slotOf(int64_t day)
{
    int y = 0, m = 0, d = 0;
    SessionClock::civilFromDays(day, y, m, d);
    return (y * 100 + m) * 100 + d;
}

std::optional<int64_t> ServedDay::dayOfSlot(int slot)
{
    // 20240615 splits into 2024, 6 and 15. A small number such as 5 has year 0 and is refused,
    // which tells the undated slots from dates.
    const int y = slot / 10000, m = slot / 100 % 100, d = slot % 100;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    const int64_t day = SessionClock::daysFromCivil(y, m, d);
    if (slotOf(day) != slot)
        return std::nullopt; // the 31st of a shorter month
    return day;
}

QString ServedDay::sessionValue(int slot)
{
    return halv::kDemoPastSessionValue + QString::number(slot);
}

QString ServedDay::streamedValue(int slot)
{
    return halv::kDemoPastStreamedValue + QString::number(slot);
}

ServedDay::ServedDay(Note note, int minSymbols, int rate, size_t historyBytes, std::shared_ptr<SendBudget> budget)
    : note_(std::move(note)), minSymbols_(minSymbols), rate_(rate), historyBytes_(historyBytes),
      budget_(std::move(budget))
{
}

ServedDay::~ServedDay()
{
    release();
}

void ServedDay::release()
{
    if (engine_)
        engine_->setMemoryBudget(nullptr); // the budget outlives us: what we kept is given back
    // The history source holds to the engine it was built on, so it goes first.
    history_.reset();
    engine_.reset();
}

void ServedDay::make()
{
    int y = 0, m = 0, d = 0;
    SessionClock::civilFromDays(note_.run.sessionDay, y, m, d);
    // As a restart at the day's last moment: every run of it is behind.
    engine_ = std::make_unique<MarketEngine>(note_.run.seed, SessionClock(y, m, d, ExchangeClock::kEndOfDayUs),
                                             minSymbols_);
    engine_->setHistoryBytes(historyBytes_);
    engine_->setMemoryBudget(budget_);
    history_ = std::make_unique<HistorySource>(*engine_, note_.run.seed, 1);
    history_->planEngine();
    // A negative start counts as 0. The starts are passed by address from note_, which this object
    // owns alongside the engine.
    engine_->resumeSession(std::max<int64_t>(0, note_.run.fromUs), note_.run.paces, rate_, &note_.starts);
    engine_->makeAfreshBefore(note_.run.cutUs, note_.run.cuts);
}

const TickHistory* ServedDay::trades(const std::string& symbol)
{
    if (!engine_)
        make();
    // A negative index means the symbol is not in that day's universe. The address returned is of
    // the engine's own trades, so it must not be used after release().
    const int index = engine_->universe().find(symbol);
    return index < 0 ? nullptr : &engine_->tradesUpToNow(index);
}

} // namespace nyro
