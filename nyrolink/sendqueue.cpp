#include "nyrolink/sendqueue.h"

#include "nyrolink/sendbudget.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <sys/socket.h>
#include <sys/uio.h>

namespace nyro {

namespace {
// Room past a full chunk, so a line that starts below kChunk always fits.
constexpr size_t kChunkRoom = SendQueue::kChunk + 4096;
// A streaming client's written chunk comes back as a spare: warm memory
// instead of new pages. One each: 200 clients' spares are 13 MB already.
constexpr size_t kMaxSpare = 1;
// Chunks handed to the kernel in one call.
constexpr int kChunksPerWrite = 16;

size_t countLines(std::string_view text)
{
    size_t n = 0;
    for (const char *p = text.data(), *end = p + text.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr; ++p)
        ++n;
    return n;
}
} // namespace

SendQueue::~SendQueue()
{
    if (budget_) {
        budget_->remove(this);
        budget_->shrink(queuedBytes());
    }
}

void SendQueue::setBudget(std::shared_ptr<SendBudget> budget)
{
    if (budget_) {
        budget_->remove(this);
        budget_->shrink(queuedBytes());
    }
    {
        std::lock_guard lock(mutex_); // the writer reports to it
        budget_.swap(budget);
    }
    if (budget_) {
        budget_->add(this);
        budget_->grow(queuedBytes());
    }
}

void SendQueue::startChunk(size_t firstText, bool droppable)
{
    Chunk c;
    std::lock_guard lock(mutex_);
    if (filling_)
        filling_->published = filling_->size;
    if (!spare_.empty() && firstText <= spare_.back().capacity) {
        c = std::move(spare_.back());
        spare_.pop_back();
    } else {
        c.capacity = std::max(kChunkRoom, firstText);
        c.data.reset(new char[c.capacity]);
    }
    c.size = c.published = c.lines = 0;
    c.droppable = droppable;
    c.survivor = false;
    c.kept.clear();
    chunks_.push_back(std::move(c));
    filling_ = &chunks_.back();
}

void SendQueue::release(Chunk&& c)
{
    if (spare_.size() < kMaxSpare && c.capacity == kChunkRoom)
        spare_.push_back(std::move(c));
}

void SendQueue::push(std::string_view text, bool droppable)
{
    if (text.empty())
        return;
    if (!filling_ || filling_->droppable != droppable || filling_->size >= kChunk ||
        filling_->capacity - filling_->size < text.size())
        startChunk(text.size(), droppable);
    Chunk& c = *filling_;
    std::memcpy(c.data.get() + c.size, text.data(), text.size());
    c.size += text.size();
    if (droppable)
        c.lines += countLines(text);
    add(pushed_, text.size());
    if (budget_)
        budget_->grow(text.size());
    if (queuedBytes() > cap_)
        dropOldestTo(cap_);
}

void SendQueue::pushKept(std::string_view line)
{
    if (line.empty())
        return;
    push(line, true);
    // Dropping never takes the chunk being filled, which holds it.
    filling_->kept.emplace_back(uint32_t(filling_->size - line.size()), uint32_t(line.size()));
}

size_t SendQueue::keepLines(std::list<Chunk>::iterator it, size_t& place)
{
    size_t bytes = 0;
    for (const auto& span : it->kept)
        bytes += span.second;
    if (bytes == 0)
        return 0;
    // Into the survivor before it when that one has room and is not being
    // written; else a new small one.
    Chunk* into = nullptr;
    if (it != chunks_.begin()) {
        Chunk& prev = *std::prev(it);
        const size_t at = place - 1;
        const bool busy = at < writing_ || (at == 0 && frontSent_ > 0);
        if (prev.survivor && !busy && &prev != filling_ && prev.capacity - prev.size >= bytes)
            into = &prev;
    }
    if (!into) {
        constexpr size_t kSurvivorRoom = 1024; // time lines of half a minute or so
        Chunk c;
        c.capacity = std::max(kSurvivorRoom, bytes);
        c.data.reset(new char[c.capacity]);
        c.survivor = true;
        into = &*chunks_.insert(it, std::move(c));
        ++place;
    }
    for (const auto& [at, length] : it->kept) {
        std::memcpy(into->data.get() + into->size, it->data.get() + at, length);
        into->size += length;
    }
    into->published = into->size;
    return bytes;
}

bool SendQueue::handOver()
{
    if (!filling_ || filling_->published == filling_->size)
        return false;
    std::lock_guard lock(mutex_);
    filling_->published = filling_->size;
    return true;
}

void SendQueue::dropOldestTo(size_t target)
{
    // Oldest droppable chunks first, whole, without looking inside: each
    // knows its line count. The one being filled stays, and so do the ones
    // being written and one partly written: the client has the start of its
    // first line.
    std::lock_guard lock(mutex_);
    size_t place = 0;
    for (auto it = chunks_.begin(); queuedBytes() > target && it != chunks_.end();) {
        const bool busy = place < writing_ || (place == 0 && frontSent_ > 0);
        if (it->droppable && !busy && &*it != filling_) {
            const size_t kept = keepLines(it, place);
            dropped_ += it->lines - it->kept.size();
            add(droppedBytes_, it->size - kept);
            if (budget_)
                budget_->shrink(it->size - kept);
            release(std::move(*it));
            it = chunks_.erase(it);
        } else {
            ++it;
            ++place;
        }
    }
}

SendQueue::WriteResult SendQueue::writeHandedOver(int fd)
{
    for (;;) {
        iovec iov[kChunksPerWrite];
        int n = 0;
        size_t offered = 0;
        {
            std::lock_guard lock(mutex_);
            // A chunk written out while it was being filled, filled no more since.
            if (!chunks_.empty() && &chunks_.front() != filling_ && chunks_.front().published == frontSent_) {
                frontSent_ = 0;
                release(std::move(chunks_.front()));
                chunks_.pop_front();
            }
            for (auto it = chunks_.begin(); it != chunks_.end() && n < kChunksPerWrite; ++it) {
                const size_t skip = it == chunks_.begin() ? frontSent_ : 0;
                if (it->published == skip)
                    break; // the one being filled, with nothing new handed over
                iov[n].iov_base = it->data.get() + skip;
                iov[n].iov_len = it->published - skip;
                offered += iov[n].iov_len;
                ++n;
            }
            writing_ = size_t(n);
        }
        if (n == 0)
            return WriteResult::Drained;
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = size_t(n);
        const ssize_t written = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        std::lock_guard lock(mutex_);
        writing_ = 0;
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? WriteResult::Blocked : WriteResult::Failed;
        }
        sent_.fetch_add(size_t(written), std::memory_order_seq_cst);
        if (budget_)
            budget_->release(size_t(written));
        for (size_t left = size_t(written); left > 0;) {
            Chunk& front = chunks_.front();
            const size_t rest = front.published - frontSent_;
            if (left < rest || &front == filling_) {
                // The chunk being filled stays, written as far as it was handed over.
                frontSent_ += std::min(left, rest);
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
}

} // namespace nyro
