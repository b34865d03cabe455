#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace nyro {

// A note kept in the registry for the next start, of entries that hold no
// comma. The head value names what it is of; the entries go in parts of at
// most kPartEntries, each part a value of its own (partValue and its
// number from 1) that begins with the head. A write takes only the parts
// that changed, and comes at most once each kWriteEveryMs: a note of tens of
// thousands of entries is written in small steps, not whole at every change.
// A head value that holds entries itself, as earlier versions wrote it
// whole, is read too.
class PartedNote {
public:
    static constexpr int kPartEntries = 256;
    static constexpr int64_t kWriteEveryMs = 1000;

    PartedNote(QString headValue, QString partValue);

    // A new note for head, without entries: the parts of any before go.
    // False when the registry refused.
    bool begin(const QString& head);
    // The note kept for head: every entry of the head value and the parts,
    // in order, into entries. False, and nothing kept, when the note is of
    // another head or none.
    bool read(const QString& head, std::vector<QString>* entries);
    // The note for head becomes entries, written at once: the parts over
    // the ones before, then those left over go. A stop between two writes
    // leaves a note that holds each entry at least once. False when the
    // registry refused.
    bool rewrite(const QString& head, const std::vector<QString>& entries);
    // Noted, and written by the next writeDue; entry holds no comma.
    void add(const QString& entry);
    // Writes the parts that changed when the last write is kWriteEveryMs or
    // more behind nowMs (a monotonic clock), or at once with force. False
    // when the registry refused; they are written again at the next.
    bool writeDue(int64_t nowMs, bool force = false);
    bool pending() const { return dirtyFrom_ < parts_.size(); }

    // The entries of text after its head; false when text has another head.
    static bool entriesOf(const QString& text, const QString& head, std::vector<QString>* entries);

private:
    void reset(const QString& head); // for head, no parts yet
    bool writeHead(const QString& head);
    // Deletes the part values from index on, up to the first missing; false when the registry refused.
    bool dropPartsFrom(size_t index);
    QString partName(size_t index) const;
    QString readValue(const QString& name) const;

    QString headValue_, partValue_;
    QString head_;
    std::vector<QString> parts_; // each ",entry" after entry
    std::vector<int> partEntries_;
    size_t dirtyFrom_ = 0; // the first part not written as it stands
    int64_t lastWriteMs_ = -1;
};

} // namespace nyro
