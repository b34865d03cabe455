#pragma once

#include "nyrolink/headlinedesk.h"
#include "nyrolink/partednote.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace nyro {

// The headlines the feed kept, noted in the registry for the next start, so
// a story id names the same story (its symbols, time and text) after a
// restart. Each headline is one entry of a PartedNote, its symbols and text
// percent-encoded; the head names the market (the seed).
class HeadlineNote {
public:
    HeadlineNote();

    // The note for head becomes these headlines, written at once. False
    // when the registry refused.
    bool rewrite(const QString& head, const std::vector<Headline>& headlines);
    // The headlines kept for head, in the order noted; bad counts the
    // entries that are no headline. False when the note is of another head or none.
    bool read(const QString& head, std::vector<Headline>* headlines, int* bad);
    // Noted, and written by the next writeDue.
    void add(const Headline& h) { note_.add(entryOf(h)); }
    // See PartedNote::writeDue.
    bool writeDue(int64_t nowMs, bool force = false) { return note_.writeDue(nowMs, force); }

    // "id:day:us:symbols:text", symbols and text percent-encoded.
    static QString entryOf(const Headline& h);
    // False for an entry that is no headline the feed could have served.
    static bool headlineOf(const QString& entry, Headline* h);

private:
    PartedNote note_;
};

} // namespace nyro
