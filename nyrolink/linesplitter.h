#pragma once

#include "feedwire/linecutter.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace nyro {

// Cuts a client's byte stream into lines with the feed's line cutter. Each
// CR or LF ends a line (so LF and CR LF clients both work), empty lines are
// dropped and NUL bytes are ignored. A line longer than the limit is reported
// once and skipped up to its end, so one bad client line costs bounded memory.
class LineSplitter {
public:
    explicit LineSplitter(size_t maxLine = 4096);

    void feed(std::string_view data, const std::function<void(std::string_view)>& onLine,
              const std::function<void()>& onOverlong);

private:
    halv::LineCutter lines_;
    std::string withoutNuls_;
};

} // namespace nyro
