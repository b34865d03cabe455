#pragma once

// The bars a study reads. Rows outside 0 .. GetBarCount() - 1 read as 0.

#include <cstdint>

namespace halv::chart {

class CStudyBars {
public:
    virtual ~CStudyBars() = default;
    virtual double GetHigh(int row) const = 0;
    virtual double GetLow(int row) const = 0;
    virtual double GetClose(int row) const = 0;
    virtual std::int64_t GetVolume(int row) const = 0;
    virtual int GetBarCount() const = 0;
};

} // namespace halv::chart
