/*
 * Keeps the records in a map and the closed handles in a set, both behind one mutex, so another
 * thread sees the two change together. Showing a window takes its handle out of the closed set,
 * closing moves it there, and destruction drops it from both. Queries return copies, which later
 * changes don't touch.
 */
#include "platform/captiontable.h"

namespace halv {

void CaptionTable::put(const WindowRecord& record)
{
    std::lock_guard lock(mutex_);
    records_[record.handle] = record;
    closed_.erase(record.handle);
}

void CaptionTable::close(Hwnd handle)
{
    std::lock_guard lock(mutex_);
    records_.erase(handle);
    closed_.insert(handle);
}

void CaptionTable::remove(Hwnd handle)
{
    std::lock_guard lock(mutex_);
    records_.erase(handle);
    closed_.erase(handle);
}

std::optional<WindowRecord> CaptionTable::find(const QString& caption) const
{
    if (caption.isEmpty())
        return std::nullopt;
    std::lock_guard lock(mutex_);
    // The map runs in ascending handle order: if 3 and 7 share a caption, 3 is returned.
    for (const auto& [handle, record] : records_) {
        if (record.caption == caption)
            return record;
    }
    return std::nullopt;
}

std::optional<WindowRecord> CaptionTable::get(Hwnd handle) const
{
    std::lock_guard lock(mutex_);
    const auto it = records_.find(handle);
    if (it == records_.end())
        return std::nullopt;
    return it->second;
}

bool CaptionTable::isClosed(Hwnd handle) const
{
    std::lock_guard lock(mutex_);
    return closed_.count(handle) != 0;
}

QList<WindowRecord> CaptionTable::all() const
{
    std::lock_guard lock(mutex_);
    QList<WindowRecord> list;
    list.reserve(qsizetype(records_.size()));
    for (const auto& [handle, record] : records_)
        list.append(record);
    return list;
}

} // namespace halv
