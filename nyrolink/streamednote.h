#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nyro {

// What a session's runs streamed, and since when, kept in the registry for
// the next start. The head value names the session ("date,seed"); the
// entries go in parts of at most kPartEntries, each part a value of its own
// that begins with the head. A write takes only the parts that changed, and
// comes at most once each kWriteEveryMs: a note of tens of thousands of
// symbols is written in small steps, not whole at every tick. A head value
// that holds entries itself, as earlier versions wrote it whole, is read too.
class StreamedNote {
public:
    static constexpr int kPartEntries = 256;
    static constexpr int64_t kWriteEveryMs = 1000;
    using Starts = std::vector<std::pair<std::string, int64_t>>;

    // A new note for head, none streamed yet: the parts of any before go.
    // False when the registry refused.
    bool begin(const QString& head);
    // The note kept for head: every entry of the head value and the parts,
    // into starts (bad counts the entries that are no symbol and time).
    // False, and nothing kept, when the note is another session's or none.
    bool read(const QString& head, Starts* starts, int* bad);
    // Noted, and written by the next writeDue.
    void add(const std::string& symbol, int64_t us);
    // Writes the parts that changed when the last write is kWriteEveryMs or
    // more behind nowMs (a monotonic clock), or at once with force. False
    // when the registry refused; they are written again at the next.
    bool writeDue(int64_t nowMs, bool force = false);
    bool pending() const { return dirtyFrom_ < parts_.size(); }

private:
    QString head_;
    std::vector<QString> parts_; // each ",SYMBOL:us" entry after entry
    std::vector<int> partEntries_;
    size_t dirtyFrom_ = 0; // the first part not written as it stands
    int64_t lastWriteMs_ = -1;
};

} // namespace nyro
