/*
 * Keeps a growing list of text entries in the registry, split over a head value and numbered
 * parts, each beginning with the head it belongs to. A list is started by begin, replaced by
 * rewrite or taken up again by read. After that add changes memory only, and writeDue stores the
 * parts touched since.
 */
#include "nyrolink/partednote.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QStringList>

#include <algorithm>

namespace nyro {

PartedNote::PartedNote(QString headValue, QString partValue)
    : headValue_(std::move(headValue)), partValue_(std::move(partValue))
{
}

// Parts count from 1 in the registry: index 0 has the name ending in 1.
QString PartedNote::partName(size_t index) const
{
    return partValue_ + QString::number(qulonglong(index + 1));
}

QString PartedNote::readValue(const QString& name) const
{
    return halv::RegistryStore::readString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, name);
}

// The head must be the whole text or be followed by a comma: with head "a1", "a1,x,,y" gives x and
// y, while "a12,x" is refused and adds nothing.
bool PartedNote::entriesOf(const QString& text, const QString& head, std::vector<QString>* entries)
{
    if (text.size() < head.size() || !text.startsWith(head) ||
        (text.size() > head.size() && text[head.size()] != QLatin1Char(',')))
        return false;
    const QStringList parts = text.mid(head.size()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    entries->insert(entries->end(), parts.begin(), parts.end());
    return true;
}

void PartedNote::reset(const QString& head)
{
    head_ = head;
    parts_.clear();
    partEntries_.clear();
    dirtyFrom_ = 0;
}

bool PartedNote::writeHead(const QString& head)
{
    return halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, headValue_, head) ==
           halv::kRegSuccess;
}

bool PartedNote::dropPartsFrom(size_t index)
{
    // The first missing name ends the loop, so this relies on parts being numbered without gaps.
    for (size_t i = index;; ++i) {
        const auto status =
            halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, partName(i));
        if (status == halv::kRegNotFound)
            return true;
        if (status != halv::kRegSuccess)
            return false;
    }
}

bool PartedNote::begin(const QString& head)
{
    reset(head);
    // The head first: parts of another head are never read with it.
    const bool headWritten = writeHead(head);
    return dropPartsFrom(0) && headWritten;
}

bool PartedNote::rewrite(const QString& head, const std::vector<QString>& entries)
{
    reset(head);
    for (const QString& entry : entries)
        add(entry);
    // Parts past the new count are left from a longer list; read would take them in if they carry
    // the same head.
    return writeHead(head) && writeDue(0, true) && dropPartsFrom(parts_.size());
}

bool PartedNote::read(const QString& head, std::vector<QString>* entries)
{
    std::vector<QString> found;
    if (!entriesOf(readValue(headValue_), head, &found))
        return false; // of another head, or none
    reset(head);
    // The parts in order, up to the first missing or of another head (left
    // by a run that ended before it noted its first entry of this head).
    for (size_t i = 0;; ++i) {
        const size_t from = found.size();
        if (!entriesOf(readValue(partName(i)), head, &found))
            break;
        QString text;
        for (size_t k = from; k < found.size(); ++k)
            text += QLatin1Char(',') + found[k];
        // Kept without the head, as add builds it; writeDue puts the head in front.
        parts_.push_back(text);
        partEntries_.push_back(int(found.size() - from));
    }
    dirtyFrom_ = parts_.size();
    entries->insert(entries->end(), found.begin(), found.end());
    return true;
}

void PartedNote::add(const QString& entry)
{
    if (parts_.empty() || partEntries_.back() >= kPartEntries) {
        parts_.emplace_back();
        partEntries_.push_back(0);
    }
    parts_.back() += QLatin1Char(',') + entry;
    ++partEntries_.back();
    // The minimum keeps an earlier part still waiting: with part 1 unwritten and part 2 changed,
    // writing starts at 1.
    dirtyFrom_ = std::min(dirtyFrom_, parts_.size() - 1);
}

bool PartedNote::writeDue(int64_t nowMs, bool force)
{
    // True here also means not due yet, not that everything is stored.
    if (!pending() || (!force && lastWriteMs_ >= 0 && nowMs - lastWriteMs_ < kWriteEveryMs))
        return true;
    // Set before writing, so a failed write also waits out the interval unless forced; dirtyFrom_
    // then still points at the part that failed.
    lastWriteMs_ = nowMs;
    for (; dirtyFrom_ < parts_.size(); ++dirtyFrom_) {
        if (halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, partName(dirtyFrom_),
                                             head_ + parts_[dirtyFrom_]) != halv::kRegSuccess)
            return false;
    }
    return true;
}

} // namespace nyro
