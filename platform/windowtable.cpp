#include "platform/windowtable.h"

namespace halv {

void WindowTable::put(const WindowRecord& record)
{
    std::lock_guard lock(mutex_);
    records_[record.handle] = record;
}

void WindowTable::remove(quint64 handle)
{
    std::lock_guard lock(mutex_);
    records_.erase(handle);
}

std::optional<WindowRecord> WindowTable::find(const QString& caption) const
{
    if (caption.isEmpty())
        return std::nullopt;
    std::lock_guard lock(mutex_);
    for (const auto& [handle, record] : records_) {
        if (record.caption == caption)
            return record;
    }
    return std::nullopt;
}

std::optional<WindowRecord> WindowTable::get(quint64 handle) const
{
    std::lock_guard lock(mutex_);
    const auto it = records_.find(handle);
    if (it == records_.end())
        return std::nullopt;
    return it->second;
}

QList<WindowRecord> WindowTable::all() const
{
    std::lock_guard lock(mutex_);
    QList<WindowRecord> list;
    list.reserve(qsizetype(records_.size()));
    for (const auto& [handle, record] : records_)
        list.append(record);
    return list;
}

} // namespace halv
