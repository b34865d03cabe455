/*
 * Turns headlines into lines of text and back, so that a note can carry them from one run to the
 * next. rewrite encodes the whole list with entryOf and hands it to the note under a head; read
 * fetches the entries for a head and checks them one by one with headlineOf.
 */
#include "nyrolink/headlinenote.h"

#include "nyrolink/sessionclock.h"
#include "nyrolink/storyservice.h"

#include "feedwire/suiteconstants.h"

#include <QStringList>
#include <QUrl>

namespace nyro {

HeadlineNote::HeadlineNote() : note_(halv::kDemoNewsValue, halv::kDemoNewsPartValue) {}

QString HeadlineNote::entryOf(const Headline& h)
{
    QByteArray symbols;
    for (size_t i = 0; i < h.symbols.size(); ++i) {
        if (i)
            symbols += ':';
        symbols += QByteArray::fromStdString(h.symbols[i]);
    }
    // Five fields joined by colons. The symbols' own colons are percent-encoded, so A and B become
    // "A%3AB" and the entry still splits into exactly five parts; headlineOf must therefore split
    // before it decodes.
    return QString::number(h.storyId) + QLatin1Char(':') + QString::number(h.day) + QLatin1Char(':') +
           QString::number(h.timeUs) + QLatin1Char(':') + QString::fromLatin1(QUrl::toPercentEncoding(symbols)) +
           QLatin1Char(':') + QString::fromLatin1(QUrl::toPercentEncoding(QByteArray::fromStdString(h.text)));
}

bool HeadlineNote::headlineOf(const QString& entry, Headline* h)
{
    const QStringList f = entry.split(QLatin1Char(':'));
    if (f.size() != 5)
        return false;
    bool idOk = false, dayOk = false, timeOk = false;
    h->storyId = f[0].toLongLong(&idOk);
    h->day = f[1].toLongLong(&dayOk);
    h->timeUs = f[2].toLongLong(&timeOk);
    // The time must lie within one day. On failure h may be partly filled, and read discards it.
    if (!idOk || !dayOk || !timeOk || h->storyId <= 0 || h->day < 0 || h->timeUs < 0 || h->timeUs >= SessionClock::kDayUs)
        return false;
    const std::string symbols = QByteArray::fromPercentEncoding(f[3].toLatin1()).toStdString();
    if (!StoryService::splitSymbols(symbols, &h->symbols))
        return false;
    h->text = QByteArray::fromPercentEncoding(f[4].toLatin1()).toStdString();
    // A text that would break the line it is sent in, or pass the line the clients keep.
    return !h->text.empty() && h->text.find_first_of("\r\n") == std::string::npos &&
           h->text.size() <= size_t(halv::kMaxFeedLineBytes);
}

bool HeadlineNote::rewrite(const QString& head, const std::vector<Headline>& headlines)
{
    std::vector<QString> entries;
    entries.reserve(headlines.size());
    for (const Headline& h : headlines)
        entries.push_back(entryOf(h));
    return note_.rewrite(head, entries);
}

bool HeadlineNote::read(const QString& head, std::vector<Headline>* headlines, int* bad)
{
    std::vector<QString> entries;
    if (!note_.read(head, &entries))
        return false;
    // A bad entry is counted and passed over without losing the rest. Results are appended and bad
    // is added to, so the caller sets both up beforehand.
    for (const QString& entry : entries) {
        Headline h;
        if (headlineOf(entry, &h))
            headlines->push_back(std::move(h));
        else
            ++*bad;
    }
    return true;
}

} // namespace nyro
