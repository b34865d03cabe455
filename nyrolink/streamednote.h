#pragma once

#include "nyrolink/partednote.h"

#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nyro {

// What a session's runs streamed, and since when, kept in the registry for
// the next start. The head value names the session ("date,seed"); the
// entries ("SYMBOL:us") go in parts (see PartedNote), written in small
// steps, not whole at every tick.
class StreamedNote {
public:
    static constexpr int kPartEntries = PartedNote::kPartEntries;
    static constexpr int64_t kWriteEveryMs = PartedNote::kWriteEveryMs;
    using Starts = std::vector<std::pair<std::string, int64_t>>;

    StreamedNote();

    // A new note for head, none streamed yet: the parts of any before go.
    // False when the registry refused.
    bool begin(const QString& head) { return note_.begin(head); }
    // The note kept for head: every entry of the head value and the parts,
    // into starts (bad counts the entries that are no symbol and time).
    // False, and nothing kept, when the note is another session's or none.
    bool read(const QString& head, Starts* starts, int* bad);
    // Noted, and written by the next writeDue.
    void add(const std::string& symbol, int64_t us);
    // Writes the parts that changed when the last write is kWriteEveryMs or
    // more behind nowMs (a monotonic clock), or at once with force. False
    // when the registry refused; they are written again at the next.
    bool writeDue(int64_t nowMs, bool force = false) { return note_.writeDue(nowMs, force); }
    bool pending() const { return note_.pending(); }

    // The head of a day's note of a market: "date,seed".
    static QString headOf(int64_t day, uint64_t seed);
    // The whole note as one value: "head,SYMBOL:us,...".
    static QString text(const QString& head, const Starts& starts);
    // "head,SYMBOL:us,..." into starts (bad counts the entries that are no
    // symbol and time); false when text has another head.
    static bool parse(const QString& text, const QString& head, Starts* starts, int* bad);

private:
    static QString entryOf(const std::string& symbol, int64_t us); // "SYMBOL:us"
    // The entries into starts, bad counting those that are no symbol and time.
    static void startsOf(const std::vector<QString>& entries, Starts* starts, int* bad);

    PartedNote note_;
};

} // namespace nyro
