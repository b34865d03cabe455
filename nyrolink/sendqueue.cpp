#include "sendqueue.h"

#include <QTcpSocket>
#include <algorithm>

namespace nyro {

namespace {
constexpr size_t kChunk = 64 * 1024;
}

void SendQueue::push(std::string_view text, bool droppable)
{
    if (text.empty())
        return;
    if (chunks_.empty() || chunks_.back().droppable != droppable || chunks_.back().text.size() >= kChunk) {
        chunks_.push_back({std::string(), droppable});
        chunks_.back().text.reserve(std::min(kChunk + 4096, std::max(text.size(), size_t(4096))));
    }
    chunks_.back().text.append(text);
    queued_ += text.size();
    if (queued_ > cap_)
        trim();
}

void SendQueue::trim()
{
    // Oldest droppable chunks first; the one being filled stays.
    for (auto it = chunks_.begin(); queued_ > cap_ && it != chunks_.end();) {
        if (it->droppable && std::next(it) != chunks_.end()) {
            dropped_ += uint64_t(std::count(it->text.begin(), it->text.end(), '\n'));
            queued_ -= it->text.size();
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

bool SendQueue::canTakeMore(const QTcpSocket* socket) const
{
    return queued_ < 4 * kChunk && socket->bytesToWrite() < kSocketHighWater;
}

void SendQueue::flush(QTcpSocket* socket)
{
    while (!chunks_.empty() && socket->bytesToWrite() < kSocketHighWater) {
        Chunk& c = chunks_.front();
        socket->write(c.text.data(), qint64(c.text.size()));
        queued_ -= c.text.size();
        chunks_.pop_front();
    }
}

} // namespace nyro
