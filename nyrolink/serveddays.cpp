/*
 * Keeps the list of past days that can be shown again, backed by registry values where noting is
 * on and by memory where it is off or a write failed. At start read() sorts out the stored slots,
 * and keep() adds a day once it has been served. trades() looks for a day already made, then for
 * its note, and makes the day from that. A day whose note turns out unusable leaves the list, so
 * later requests for it get null at once.
 */
#include "nyrolink/serveddays.h"

#include "nyrolink/nyrolinklog.h"
#include "nyrolink/sendbudget.h"
#include "nyrolink/streamednote.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <algorithm>
#include <limits>

namespace nyro {

namespace {
const char* const kNoDay = "registry value \"%s\" holds no day served before; its past is drawn anew";

// The slot a value name gives after prefix: 0 for none, -1 for another name.
int slotIn(const QString& name, const QString& prefix)
{
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return -1;
    // What follows the prefix must print back exactly as it was read: "7" is slot 7, while "07"
    // and "+7" belong to some other name and give -1.
    const QString rest = name.mid(prefix.size());
    if (rest.isEmpty())
        return 0;
    bool ok = false;
    const int slot = rest.toInt(&ok);
    return ok && slot > 0 && QString::number(slot) == rest ? slot : -1;
}
} // namespace

// With the lowest possible first day, keep() refuses nothing until read() or forgetBefore() sets
// the real bound.
ServedDays::ServedDays(Making making, bool noted)
    : making_(std::move(making)), noted_(noted), first_(std::numeric_limits<int64_t>::min())
{
}

ServedDays::~ServedDays() = default;

QString ServedDays::read(const QString& name)
{
    return halv::RegistryStore::readString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, name);
}

void ServedDays::erase(int slot)
{
    // Both values go together, so no list of instruments is left behind without its run.
    for (const QString& name : {ServedDay::sessionValue(slot), ServedDay::streamedValue(slot)})
        halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, name);
}

void ServedDays::read(int64_t first, int64_t today)
{
    // The bound is set even when nothing is noted, since keep() checks against it in either case.
    first_ = first;
    if (!noted_)
        return;
    // The names alone: what a slot holds is read when its day is made.
    std::vector<int64_t> dated;
    std::vector<int> gone, old;
    for (const QString& name :
         halv::RegistryStore::valueNames(halv::RegRoot::CurrentUser, halv::kFeedStartupKey)) {
        // The run's name is tried first. A slot known only by its streamed value can be cleared
        // away when too old, but is not listed as a day, since it has no run to make it from.
        const int session = slotIn(name, halv::kDemoPastSessionValue);
        const int slot = session >= 0 ? session : slotIn(name, halv::kDemoPastStreamedValue);
        if (slot < 0)
            continue;
        if (const auto day = ServedDay::dayOfSlot(slot)) {
            if (*day < first)
                gone.push_back(slot);
            else if (session >= 0)
                dated.push_back(*day);
        } else if (session >= 0 && slot <= kOldSlots) {
            // Slot 0, the name without a number, comes here too.
            old.push_back(slot);
        }
    }
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end()); // a slot's two values name it twice
    for (const int slot : gone)
        erase(slot);
    // adopt() searches this list by halves and inserts in place, so it must be sorted before the
    // old slots are taken over.
    std::sort(dated.begin(), dated.end());
    for (const int slot : old)
        adopt(slot, first, dated);
    // Today and later days, and weekends, stay out of the list though their values remain.
    // insert() passes over a day already there.
    for (const int64_t day : dated)
        if (day < today && HistorySource::isWeekday(day))
            insert(day);
}

// Moves a run from an undated slot to the slot of its own date. The old values are deleted only
// once the day is out of range, already held under its date, or written there, so a failed write
// leaves them for another start. If two old slots hold the same day, the first one moved stands
// and the second is just deleted.
void ServedDays::adopt(int slot, int64_t first, std::vector<int64_t>& dated)
{
    const QString session = slot ? ServedDay::sessionValue(slot) : halv::kDemoPastSessionValue;
    const QString streamed = slot ? ServedDay::streamedValue(slot) : halv::kDemoPastStreamedValue;
    const QString text = read(session);
    ExchangeClock::DemoRun run;
    if (!ExchangeClock::DemoRun::parse(text, &run) || !run.valid) {
        qCWarning(lcNyrolink, kNoDay, qPrintable(session));
        return; // kept as it is
    }
    const int64_t day = run.sessionDay;
    // A day its date's slot holds already was noted there later.
    ExchangeClock::DemoRun there;
    // The order matters: write() is reached only when the day is in range and its dated slot does
    // not hold it, so a dated run is not overwritten by an older one.
    const bool moved = day < first ||
                       (ExchangeClock::DemoRun::parse(read(ServedDay::sessionValue(ServedDay::slotOf(day))), &there) &&
                        there.valid && there.sessionDay == day) ||
                       write(day, text, read(streamed));
    if (!moved)
        return;
    for (const QString& name : {session, streamed})
        halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, name);
    // Inserting at the lower bound keeps the list sorted for the next old slot.
    if (day >= first && !std::binary_search(dated.begin(), dated.end(), day))
        dated.insert(std::lower_bound(dated.begin(), dated.end(), day), day);
}

bool ServedDays::write(int64_t day, const QString& runText, const QString& startsText)
{
    // The instruments first: a stop between the two leaves them without the
    // day's run, and a start reads no day from a slot without its run.
    const int slot = ServedDay::slotOf(day);
    const auto a = halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey,
                                                    ServedDay::streamedValue(slot), startsText);
    // When the first write fails the second is not tried, and its error stands for both.
    const auto b = a == halv::kRegSuccess
                       ? halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey,
                                                          ServedDay::sessionValue(slot), runText)
                       : a;
    if (b == halv::kRegSuccess)
        return true;
    if (!writeWarned_) {
        writeWarned_ = true;
        qCWarning(lcNyrolink, "the day served could not be noted in the registry; a later start draws it anew");
    }
    return false;
}

std::vector<ServedDays::Day>::iterator ServedDays::at(int64_t day)
{
    // The first day not before the one asked, which is also where it would be inserted. This
    // relies on days_ staying sorted, so days should enter it through insert() alone.
    return std::lower_bound(days_.begin(), days_.end(), day, [](const Day& d, int64_t when) { return d.day < when; });
}

std::vector<ServedDays::Day>::iterator ServedDays::find(int64_t day)
{
    const auto it = at(day);
    return it != days_.end() && it->day == day ? it : days_.end();
}

void ServedDays::insert(int64_t day)
{
    if (const auto it = at(day); it == days_.end() || it->day != day)
        days_.insert(it, Day{day});
}

std::vector<int64_t> ServedDays::days() const
{
    std::vector<int64_t> out;
    out.reserve(days_.size());
    for (const Day& d : days_)
        out.push_back(d.day);
    return out;
}

void ServedDays::keep(ServedDay::Note note)
{
    const int64_t day = note.run.sessionDay;
    if (day < first_)
        return;
    // This must come before insert(), because it also takes the day off the list.
    forget(day); // served anew: what was made of it goes
    insert(day);
    // A day written to the registry needs no copy in memory; noteOf() reads it back when asked.
    // Otherwise the note is held here.
    if (noted_ && write(day, note.run.text(),
                        StreamedNote::text(StreamedNote::headOf(day, making_.seed), note.starts)))
        return;
    hold(day, std::move(note));
}

size_t ServedDays::entriesOf(const ServedDay::Note& note)
{
    // One for the day itself, plus its instruments and paces: 500 instruments and 20 paces count
    // as 521.
    return 1 + note.starts.size() + note.run.paces.size();
}

void ServedDays::hold(int64_t day, ServedDay::Note note)
{
    // The day must not be held already, or its old entries would stay in the count. keep() sees to
    // that by forgetting it first.
    heldEntries_ += entriesOf(note);
    held_[day] = std::move(note);
    // The day just served stays, however much it lists.
    while (heldEntries_ > kHeldEntries && held_.size() > 1)
        forget(held_.begin()->first);
}

void ServedDays::forget(int64_t day)
{
    if (const auto h = held_.find(day); h != held_.end()) {
        heldEntries_ -= entriesOf(h->second);
        held_.erase(h);
    }
    // This destroys the made day, and with it the trades that trades() returned pointers to. The
    // registry values are left alone; erase() is what removes those.
    std::erase_if(made_, [day](const std::unique_ptr<ServedDay>& d) { return d->day() == day; });
    if (const auto it = find(day); it != days_.end())
        days_.erase(it);
}

void ServedDays::forgetBefore(int64_t first)
{
    first_ = first;
    while (!days_.empty() && days_.front().day < first) {
        // Copied out first, since forget() removes the very entry it would be read from.
        const int64_t day = days_.front().day;
        if (noted_)
            erase(ServedDay::slotOf(day));
        forget(day);
    }
}

// Finds what a day is to be made from, and gives nothing when no usable run is found. A bad list
// of instruments does not stop the day: it is then made with no starts.
std::optional<ServedDay::Note> ServedDays::noteOf(Day& day)
{
    // A held note comes before the registry, whose slot may contain only part of a write that
    // failed.
    if (const auto h = held_.find(day.day); h != held_.end())
        return h->second;
    if (!noted_)
        return std::nullopt;
    const int slot = ServedDay::slotOf(day.day);
    ServedDay::Note note;
    // The run must name the same day as its slot and know its seed, or the day made from it would
    // not be the one served.
    if (!ExchangeClock::DemoRun::parse(read(ServedDay::sessionValue(slot)), &note.run) || !note.run.valid ||
        !note.run.seedKnown || note.run.sessionDay != day.day) {
        qCWarning(lcNyrolink, kNoDay, qPrintable(ServedDay::sessionValue(slot)));
        return std::nullopt;
    }
    if (note.run.seed != making_.seed)
        return std::nullopt; // another market's day is no fault
    int bad = 0;
    if (!StreamedNote::parse(read(ServedDay::streamedValue(slot)), StreamedNote::headOf(day.day, making_.seed),
                             &note.starts, &bad))
        note.starts.clear();
    if (bad && !day.warned)
        qCWarning(lcNyrolink, "registry value \"%s\": %d entries are no symbol and time; those are drawn anew",
                  qPrintable(ServedDay::streamedValue(slot)), bad);
    // Set even when all was well. The note is read again each time the day is remade, and its bad
    // entries are reported at the first reading only.
    day.warned = true;
    return note;
}

const TickHistory* ServedDays::trades(int64_t day, const std::string& symbol)
{
    // The days asked last stay made; the one asked longest ago gives its
    // market back. What a caller holds is of the day it asked, not of that one.
    auto made = std::find_if(made_.begin(), made_.end(),
                             [day](const std::unique_ptr<ServedDay>& d) { return d->day() == day; });
    if (made != made_.end()) {
        // The day asked moves to the back, so the front is the one to go: with A, B, C made,
        // asking for A leaves B, C, A.
        std::rotate(made, made + 1, made_.end());
        return made_.back()->trades(symbol);
    }
    const auto kept = find(day);
    if (kept == days_.end())
        return nullptr;
    std::optional<ServedDay::Note> note = noteOf(*kept);
    if (!note) {
        // This erases the entry kept points to, so kept must not be used afterwards.
        forget(day); // drawn anew from now on
        return nullptr;
    }
    made_.push_back(std::make_unique<ServedDay>(std::move(*note), making_.minSymbols, making_.rate,
                                                making_.historyBytes, making_.budget));
    // The new day is at the back, so the one dropped from the front is the day unused the longest;
    // pointers to its trades end with it.
    if (made_.size() > size_t(kDaysMade))
        made_.erase(made_.begin());
    return made_.back()->trades(symbol);
}

} // namespace nyro
