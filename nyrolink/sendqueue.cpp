#include "nyrolink/sendqueue.h"

#include "nyrolink/sendbudget.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>

namespace nyro {

namespace {
// Room past a full chunk, so a line that starts below kChunk always fits.
constexpr size_t kChunkRoom = SendQueue::kChunk + 4096;
// A streaming client writes out the chunk it fills and takes it back as a
// spare; one is enough to reuse warm memory instead of mapping new pages.
constexpr size_t kMaxSpare = 1;
// Chunks handed to the kernel in one call.
constexpr int kChunksPerWrite = 16;
} // namespace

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

void SendQueue::startChunk(size_t firstText, bool droppable)
{
    if (!spare_.empty() && firstText <= spare_.back().capacity) {
        chunks_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    } else {
        Chunk c;
        c.capacity = std::max(kChunkRoom, firstText);
        c.data.reset(new char[c.capacity]);
        chunks_.push_back(std::move(c));
    }
    chunks_.back().size = 0;
    chunks_.back().droppable = droppable;
}

void SendQueue::release(Chunk&& c)
{
    if (spare_.size() < kMaxSpare && c.capacity == kChunkRoom)
        spare_.push_back(std::move(c));
}

void SendQueue::forget(size_t bytes)
{
    queued_ -= bytes;
    if (budget_)
        budget_->shrink(bytes);
}

void SendQueue::push(std::string_view text, bool droppable)
{
    if (text.empty())
        return;
    if (chunks_.empty() || chunks_.back().droppable != droppable || chunks_.back().size >= kChunk ||
        chunks_.back().capacity - chunks_.back().size < text.size())
        startChunk(text.size(), droppable);
    Chunk& c = chunks_.back();
    std::memcpy(c.data.get() + c.size, text.data(), text.size());
    c.size += text.size();
    queued_ += text.size();
    if (budget_)
        budget_->grow(text.size());
    if (queued_ > cap_)
        dropOldestTo(cap_);
}

void SendQueue::dropOldestTo(size_t target)
{
    // Oldest droppable chunks first. The one being filled stays, and so does
    // one partly written: the client has the start of its first line.
    for (auto it = chunks_.begin(); queued_ > target && it != chunks_.end();) {
        const bool partlyWritten = it == chunks_.begin() && frontSent_ > 0;
        if (it->droppable && !partlyWritten && std::next(it) != chunks_.end()) {
            dropped_ += uint64_t(std::count(it->data.get(), it->data.get() + it->size, '\n'));
            forget(it->size);
            release(std::move(*it));
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

SendQueue::WriteResult SendQueue::writeTo(int fd)
{
    while (!chunks_.empty()) {
        iovec iov[kChunksPerWrite];
        int n = 0;
        size_t offered = 0;
        for (auto it = chunks_.begin(); it != chunks_.end() && n < kChunksPerWrite; ++it, ++n) {
            const size_t skip = n == 0 ? frontSent_ : 0;
            iov[n].iov_base = it->data.get() + skip;
            iov[n].iov_len = it->size - skip;
            offered += iov[n].iov_len;
        }
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = size_t(n);
        const ssize_t written = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? WriteResult::Blocked : WriteResult::Failed;
        }
        forget(size_t(written));
        for (size_t left = size_t(written); left > 0;) {
            Chunk& front = chunks_.front();
            const size_t rest = front.size - frontSent_;
            if (left < rest) {
                frontSent_ += left;
                break;
            }
            left -= rest;
            frontSent_ = 0;
            release(std::move(front));
            chunks_.pop_front();
        }
        // A short write means the socket is full; asking again would only
        // hear so.
        if (size_t(written) < offered)
            return WriteResult::Blocked;
    }
    return WriteResult::Drained;
}

} // namespace nyro
