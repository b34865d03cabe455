/*
 * Turns pairs of symbol and start time into text entries and back. add formats one entry and hands
 * it to note_, which keeps it until a write is due. read and parse differ only in where the
 * entries come from; both go through startsOf, so stored parts and a single text get the same
 * checks.
 */
#include "nyrolink/streamednote.h"

#include "nyrolink/sessionclock.h"

#include "feedwire/suiteconstants.h"

namespace nyro {

StreamedNote::StreamedNote() : note_(halv::kDemoStreamedValue, halv::kDemoStreamedPartValue) {}

void StreamedNote::startsOf(const std::vector<QString>& entries, Starts* starts, int* bad)
{
    for (const QString& entry : entries) {
        // Splits at the last colon, so a symbol may hold one itself: "A:B:50" gives "A:B" and 50.
        // An entry with no colon, no symbol, no whole number or a negative time is counted and
        // passed over; starts and bad are added to, never reset.
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const qlonglong us = colon > 0 ? entry.mid(colon + 1).toLongLong(&ok) : 0;
        if (!ok || us < 0) {
            ++*bad;
            continue;
        }
        starts->emplace_back(entry.left(colon).toStdString(), int64_t(us));
    }
}

bool StreamedNote::parse(const QString& text, const QString& head, Starts* starts, int* bad)
{
    std::vector<QString> entries;
    if (!PartedNote::entriesOf(text, head, &entries))
        return false; // another day's or another market's, or none
    startsOf(entries, starts, bad);
    return true;
}

bool StreamedNote::read(const QString& head, Starts* starts, int* bad)
{
    std::vector<QString> entries;
    if (!note_.read(head, &entries))
        return false; // another day's or another market's, or none
    startsOf(entries, starts, bad);
    return true;
}

QString StreamedNote::headOf(int64_t day, uint64_t seed)
{
    int y = 0, m = 0, d = 0;
    SessionClock::civilFromDays(day, y, m, d);
    // The zero padding gives a session one fixed spelling, as in "2024-03-05,7".
    return QStringLiteral("%1-%2-%3,%4")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(seed);
}

QString StreamedNote::entryOf(const std::string& symbol, int64_t us)
{
    return QString::fromStdString(symbol) + QLatin1Char(':') + QString::number(us);
}

QString StreamedNote::text(const QString& head, const Starts& starts)
{
    QString text = head;
    for (const auto& [symbol, us] : starts)
        text += QLatin1Char(',') + entryOf(symbol, us);
    return text;
}

void StreamedNote::add(const std::string& symbol, int64_t us)
{
    note_.add(entryOf(symbol, us));
}

} // namespace nyro
