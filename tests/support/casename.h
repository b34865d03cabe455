#pragma once

// Names the rows of a parameterised test after their `name` member, so a
// failing row says which it is and runs alone (--gtest_filter=*/TheName):
//   INSTANTIATE_TEST_SUITE_P(Rows, Suite, ::testing::ValuesIn(kCases), halvtest::CaseName());
// Names are letters, digits and '_' only, as GoogleTest wants them.

#include <gtest/gtest.h>

#include <string>

namespace halvtest {

struct CaseName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const
    {
        return std::string(info.param.name);
    }
};

} // namespace halvtest
