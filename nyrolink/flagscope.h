#pragma once

#include <utility>

namespace nyro {

// Sets a flag for a scope and puts back what it was.
class FlagScope {
public:
    FlagScope(bool& flag, bool on) : flag_(flag), was_(std::exchange(flag, on)) {}
    ~FlagScope() { flag_ = was_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool was_;
};

} // namespace nyro
