/*
 * Turns chunks of bytes, split at arbitrary places, into one callback per whole line. With no
 * prefix allowed the cutter does all the cutting. Otherwise feed switches between filling the
 * cutter and gathering in long_, and that state carries over to the next call. Both ways end in
 * the same deliver step.
 */
#include "nyrolink/linesplitter.h"

#include <algorithm>
#include <cstring>

namespace nyro {

// The cutter's capacity holds the line, its end and a NUL.
LineSplitter::LineSplitter(size_t maxLine) : lines_(int(maxLine) + 2, halv::LineCutter::EmptyLines::Drop) {}

void LineSplitter::allowLong(std::string prefix, size_t most)
{
    allowed_.emplace_back(std::move(prefix), most);
}

bool LineSplitter::keptMayGrow()
{
    const std::string_view kept(lines_.ReceiveAt() - lines_.Kept(), size_t(lines_.Kept()));
    for (const auto& [prefix, most] : allowed_)
        if (kept.substr(0, prefix.size()) == prefix) {
            // The first match in the order of the allowLong calls sets the limit, even if a later
            // prefix also fits.
            longMost_ = most;
            return true;
        }
    return false;
}

void LineSplitter::feed(std::string_view data, const std::function<void(std::string_view)>& onLine,
                        const std::function<void()>& onOverlong)
{
    std::uint64_t overlong = lines_.OverlongLines();
    const auto deliver = [&](const char* line, size_t length) {
        for (; overlong < lines_.OverlongLines(); ++overlong)
            onOverlong(); // reported before the lines that follow it
        // The view points into a buffer that is reused, so onLine must copy what it wants to keep.
        std::string_view text(line, length);
        if (std::memchr(line, '\0', length)) {
            withoutNuls_.assign(line, length);
            withoutNuls_.erase(std::remove(withoutNuls_.begin(), withoutNuls_.end(), '\0'), withoutNuls_.end());
            text = withoutNuls_;
        }
        // A line of NULs alone becomes empty only here, after the cutter let it through.
        if (!text.empty())
            onLine(text);
        return true;
    };
    if (allowed_.empty()) {
        lines_.Feed(data.data(), data.size(), deliver);
    } else {
        while (!data.empty()) {
            if (inLong_) {
                const size_t end = data.find_first_of("\r\n");
                const std::string_view part = data.substr(0, end);
                // With a limit of 100, 90 bytes gathered and 10 more still pass; 11 more drop the
                // line.
                if (!skippingLong_ && long_.size() + part.size() > longMost_) {
                    skippingLong_ = true;
                    std::string().swap(long_);
                    onOverlong();
                }
                if (!skippingLong_)
                    long_.append(part);
                if (end == std::string_view::npos)
                    break;
                // Only one byte of a CR LF goes; the LF left over reaches the cutter as an empty
                // line.
                data.remove_prefix(end + 1);
                if (!skippingLong_)
                    deliver(long_.data(), long_.size());
                inLong_ = skippingLong_ = false;
                std::string().swap(long_);
                continue;
            }
            // The cutter is never filled past a whole line here: a line that
            // fills it and goes on either may grow or is dropped as it would be.
            const int room = lines_.Room();
            if (room == 1 && data.front() != '\r' && data.front() != '\n' && keptMayGrow()) {
                long_.assign(lines_.ReceiveAt() - lines_.Kept(), size_t(lines_.Kept()));
                lines_.Reset();
                inLong_ = true;
                continue;
            }
            // With room for 10 and 50 bytes waiting, 9 are copied, so the check above runs before
            // the last place is taken.
            const size_t n = std::min(data.size(), size_t(room > 1 ? room - 1 : room));
            std::memcpy(lines_.ReceiveAt(), data.data(), n);
            lines_.Cut(int(n), deliver);
            data.remove_prefix(n);
        }
    }
    // Reports overlong lines that no delivered line followed in this call.
    for (; overlong < lines_.OverlongLines(); ++overlong)
        onOverlong();
}

} // namespace nyro
