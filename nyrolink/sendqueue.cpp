#include "sendqueue.h"

#include "sendbudget.h"

#include <QTcpSocket>
#include <algorithm>

namespace nyro {

namespace {
constexpr size_t kChunk = 64 * 1024;
constexpr size_t kChunkRoom = kChunk + 4096;
// Enough for one full-speed batch of updates, so that streaming reuses warm
// memory instead of mapping new pages for every chunk.
constexpr size_t kMaxSpare = 2;
}

SendQueue::~SendQueue()
{
    if (budget_) {
        budget_->remove(this);
        budget_->shrink(queued_);
    }
}

void SendQueue::setBudget(std::shared_ptr<SendBudget> budget)
{
    if (budget_) {
        budget_->remove(this);
        budget_->shrink(queued_);
    }
    budget_ = std::move(budget);
    if (budget_) {
        budget_->add(this);
        budget_->grow(queued_);
    }
}

void SendQueue::collectSpares()
{
    // The socket releases chunks in the order it got them.
    while (!lent_.empty() && lent_.front().isDetached()) {
        if (spare_.size() < kMaxSpare)
            spare_.push_back(std::move(lent_.front()));
        lent_.pop_front();
    }
}

QByteArray SendQueue::freshChunk(size_t firstText)
{
    collectSpares();
    if (!spare_.empty() && firstText <= kChunkRoom) {
        QByteArray b = std::move(spare_.back());
        spare_.pop_back();
        b.resize(0); // keeps the capacity of an unshared array
        return b;
    }
    QByteArray b;
    b.reserve(qsizetype(std::max(kChunkRoom, firstText)));
    return b;
}

void SendQueue::push(std::string_view text, bool droppable)
{
    if (text.empty())
        return;
    if (chunks_.empty() || chunks_.back().droppable != droppable || size_t(chunks_.back().text.size()) >= kChunk)
        chunks_.push_back({freshChunk(text.size()), droppable});
    chunks_.back().text.append(text.data(), qsizetype(text.size()));
    queued_ += text.size();
    if (budget_)
        budget_->grow(text.size());
    if (queued_ > cap_)
        dropOldestTo(cap_);
}

void SendQueue::dropOldestTo(size_t target)
{
    // Oldest droppable chunks first; the one being filled stays.
    for (auto it = chunks_.begin(); queued_ > target && it != chunks_.end();) {
        if (it->droppable && std::next(it) != chunks_.end()) {
            dropped_ += uint64_t(std::count(it->text.begin(), it->text.end(), '\n'));
            queued_ -= size_t(it->text.size());
            if (budget_)
                budget_->shrink(size_t(it->text.size()));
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
        queued_ -= size_t(c.text.size());
        if (budget_)
            budget_->shrink(size_t(c.text.size()));
        if (size_t(c.text.size()) >= kChunk) {
            // A full chunk is shared with the socket's buffer, not copied.
            socket->write(c.text);
            lent_.push_back(std::move(c.text));
        } else {
            // A small one is copied, so a slow reader's buffer never holds
            // mostly empty chunks.
            socket->write(c.text.constData(), c.text.size());
            if (spare_.size() < kMaxSpare && size_t(c.text.capacity()) >= kChunkRoom)
                spare_.push_back(std::move(c.text));
        }
        chunks_.pop_front();
    }
    collectSpares();
}

} // namespace nyro
