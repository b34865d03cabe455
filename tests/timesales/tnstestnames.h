#pragma once

// Fixed market and condition names for request-thread tests: market n is
// "M<n>", condition n is "C<n>".

#include "controls/timesales/engine/tnsnamesource.h"

#include <array>
#include <string>

class TestNames : public halv::timesales::CTNSNameSource {
public:
    TestNames()
    {
        for (size_t i = 0; i < m_markets.size(); ++i)
            m_markets[i] = "M" + std::to_string(i);
    }
    std::string_view MarketName(long id) override
    {
        return id >= 0 && id < 256 ? std::string_view(m_markets[size_t(id)]) : std::string_view();
    }
    std::string ConditionName(unsigned code) override { return "C" + std::to_string(code); }

private:
    std::array<std::string, 256> m_markets;
};
