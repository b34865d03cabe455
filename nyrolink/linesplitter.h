#pragma once

#include "feedwire/linecutter.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nyro {

// Cuts a client's byte stream into lines with the feed's line cutter. Each
// CR or LF ends a line (so LF and CR LF clients both work), empty lines are
// dropped and NUL bytes are ignored. A line longer than the limit is reported
// once and skipped up to its end, so one bad client line costs bounded memory.
//
// A line that begins with a prefix given to allowLong may be longer: once it
// fills the cutter it is gathered apart, up to its own limit, and that
// memory is given back when it ends.
class LineSplitter {
public:
    explicit LineSplitter(size_t maxLine = 4096);

    void allowLong(std::string prefix, size_t most);
    // Bytes of a long line gathered so far.
    size_t longBytes() const { return long_.size(); }

    void feed(std::string_view data, const std::function<void(std::string_view)>& onLine,
              const std::function<void()>& onOverlong);

private:
    // The unfinished line in the cutter begins as a long line may: sets longMost_.
    bool keptMayGrow();

    halv::LineCutter lines_;
    std::string withoutNuls_;
    std::vector<std::pair<std::string, size_t>> allowed_;
    std::string long_;
    size_t longMost_ = 0;
    bool inLong_ = false;
    bool skippingLong_ = false; // past its limit, up to its end
};

} // namespace nyro
