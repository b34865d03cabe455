#include "linesplitter.h"

namespace nyro {

void LineSplitter::feed(std::string_view data, const std::function<void(std::string_view)>& onLine,
                        const std::function<void()>& onOverlong)
{
    for (char c : data) {
        if (c == '\r' || c == '\n') {
            if (!skipping_ && !pending_.empty())
                onLine(pending_);
            pending_.clear();
            skipping_ = false;
            continue;
        }
        if (c == '\0' || skipping_)
            continue;
        if (pending_.size() >= max_) {
            pending_.clear();
            skipping_ = true;
            onOverlong();
            continue;
        }
        pending_ += c;
    }
}

} // namespace nyro
