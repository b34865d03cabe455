#include "nyrolink/linesplitter.h"

#include <algorithm>
#include <cstring>

namespace nyro {

// The cutter's capacity holds the line, its end and a NUL.
LineSplitter::LineSplitter(size_t maxLine) : lines_(int(maxLine) + 2, halv::LineCutter::EmptyLines::Drop) {}

void LineSplitter::feed(std::string_view data, const std::function<void(std::string_view)>& onLine,
                        const std::function<void()>& onOverlong)
{
    std::uint64_t overlong = lines_.OverlongLines();
    lines_.Feed(data.data(), data.size(), [&](const char* line, size_t length) {
        for (; overlong < lines_.OverlongLines(); ++overlong)
            onOverlong(); // reported before the lines that follow it
        std::string_view text(line, length);
        if (std::memchr(line, '\0', length)) {
            withoutNuls_.assign(line, length);
            withoutNuls_.erase(std::remove(withoutNuls_.begin(), withoutNuls_.end(), '\0'), withoutNuls_.end());
            text = withoutNuls_;
        }
        if (!text.empty())
            onLine(text);
        return true;
    });
    for (; overlong < lines_.OverlongLines(); ++overlong)
        onOverlong();
}

} // namespace nyro
