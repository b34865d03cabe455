#include "nyrolink/streamednote.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QStringList>

namespace nyro {

namespace {

QString partName(size_t index)
{
    return halv::kDemoStreamedPartValue + QString::number(qulonglong(index + 1));
}

QString readValue(const QString& name)
{
    return halv::RegistryStore::readString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, name);
}

// The entries of text after its head "date,seed"; false when text has another head.
bool readEntries(const QString& text, const QString& head, StreamedNote::Starts* starts, int* bad,
                 QString* entries, int* count)
{
    if (text.size() < head.size() || !text.startsWith(head) ||
        (text.size() > head.size() && text[head.size()] != QLatin1Char(',')))
        return false;
    const QStringList parts = text.mid(head.size()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& entry : parts) {
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const qlonglong us = colon > 0 ? entry.mid(colon + 1).toLongLong(&ok) : 0;
        if (!ok || us < 0) {
            ++*bad;
            continue;
        }
        starts->emplace_back(entry.left(colon).toStdString(), int64_t(us));
        if (entries) {
            *entries += QLatin1Char(',') + entry;
            ++*count;
        }
    }
    return true;
}

} // namespace

bool StreamedNote::begin(const QString& head)
{
    head_ = head;
    parts_.clear();
    partEntries_.clear();
    dirtyFrom_ = 0;
    // The head first: parts of another head are never read with it.
    bool ok = halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey,
                                               halv::kDemoStreamedValue, head) == halv::kRegSuccess;
    for (size_t i = 0;; ++i) {
        const auto status =
            halv::RegistryStore::deleteValue(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, partName(i));
        if (status == halv::kRegNotFound)
            break;
        if (status != halv::kRegSuccess) {
            ok = false;
            break;
        }
    }
    return ok;
}

bool StreamedNote::read(const QString& head, Starts* starts, int* bad)
{
    Starts found;
    int wrong = 0;
    if (!readEntries(readValue(halv::kDemoStreamedValue), head, &found, &wrong, nullptr, nullptr))
        return false; // another day's or another market's, or none
    head_ = head;
    parts_.clear();
    partEntries_.clear();
    // The parts in order, up to the first missing or of another head (left
    // by a run that ended before it noted its first of this session).
    for (size_t i = 0;; ++i) {
        QString entries;
        int count = 0;
        if (!readEntries(readValue(partName(i)), head, &found, &wrong, &entries, &count))
            break;
        parts_.push_back(entries);
        partEntries_.push_back(count);
    }
    dirtyFrom_ = parts_.size();
    starts->insert(starts->end(), found.begin(), found.end());
    *bad += wrong;
    return true;
}

void StreamedNote::add(const std::string& symbol, int64_t us)
{
    if (parts_.empty() || partEntries_.back() >= kPartEntries) {
        parts_.emplace_back();
        partEntries_.push_back(0);
    }
    parts_.back() += QLatin1Char(',') + QString::fromStdString(symbol) + QLatin1Char(':') + QString::number(us);
    ++partEntries_.back();
    dirtyFrom_ = std::min(dirtyFrom_, parts_.size() - 1);
}

bool StreamedNote::writeDue(int64_t nowMs, bool force)
{
    if (!pending() || (!force && lastWriteMs_ >= 0 && nowMs - lastWriteMs_ < kWriteEveryMs))
        return true;
    lastWriteMs_ = nowMs;
    for (; dirtyFrom_ < parts_.size(); ++dirtyFrom_) {
        if (halv::RegistryStore::writeString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey, partName(dirtyFrom_),
                                             head_ + parts_[dirtyFrom_]) != halv::kRegSuccess)
            return false;
    }
    return true;
}

} // namespace nyro
