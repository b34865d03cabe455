#include "nyrolink/streamednote.h"

#include "feedwire/suiteconstants.h"

namespace nyro {

StreamedNote::StreamedNote() : note_(halv::kDemoStreamedValue, halv::kDemoStreamedPartValue) {}

void StreamedNote::startsOf(const std::vector<QString>& entries, Starts* starts, int* bad)
{
    for (const QString& entry : entries) {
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

void StreamedNote::add(const std::string& symbol, int64_t us)
{
    note_.add(QString::fromStdString(symbol) + QLatin1Char(':') + QString::number(us));
}

} // namespace nyro
