// The field bounds of a line are the same with every kernel the processor
// runs, and the same as a plain search for commas up to the first NUL.
#include "datalayer/l1fieldscan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace halv;

namespace {

std::vector<size_t> Commas(std::string_view line, size_t from, CL1FieldScan::Kernel kernel)
{
    std::vector<size_t> out;
    CL1FieldScan scan(line, from, kernel);
    for (size_t at; (at = scan.Next()) != CL1FieldScan::kEnd;)
        out.push_back(at);
    return out;
}

std::vector<size_t> PlainCommas(std::string_view line, size_t from)
{
    std::vector<size_t> out;
    for (size_t i = from; i < line.size() && line[i] != '\0'; ++i)
        if (line[i] == ',')
            out.push_back(i);
    return out;
}

// Lines of every length around the block size, mostly commas and digits,
// now and then a NUL or a byte with the high bit set.
std::vector<std::string> Lines()
{
    std::vector<std::string> lines;
    uint64_t state = 54;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(state >> 33);
    };
    static const char kBytes[] = ",,,,0123456789.-ABC \t\xff";
    for (size_t length = 0; length < 300; ++length)
        for (int copy = 0; copy < 4; ++copy) {
            std::string line;
            for (size_t i = 0; i < length; ++i)
                line += next() % 200 == 0 ? '\0' : kBytes[next() % (sizeof kBytes - 1)];
            lines.push_back(line);
        }
    return lines;
}

} // namespace

TEST(L1FieldScan, EveryKernelFindsThePlainCommas)
{
    using Kernel = CL1FieldScan::Kernel;
    int kernels = 0;
    for (const Kernel kernel : {Kernel::Portable, Kernel::Avx2, Kernel::Avx512}) {
        if (!CL1FieldScan::Supported(kernel))
            continue;
        ++kernels;
        for (const std::string& line : Lines())
            for (size_t from = 0; from <= 3 && from <= line.size(); ++from)
                ASSERT_EQ(Commas(line, from, kernel), PlainCommas(line, from))
                    << "kernel " << int(kernel) << ", from " << from << ", length " << line.size();
    }
    EXPECT_TRUE(CL1FieldScan::Supported(CL1FieldScan::Best()));
    if (kernels == 1)
        GTEST_LOG_(INFO) << "only the portable kernel runs here";
}

TEST(L1FieldScan, ReadsNoBytePastTheLine)
{
    // Each line in a buffer of its own, as long as the line: a sanitized
    // build reports any read past it.
    for (size_t length : {1u, 30u, 63u, 64u, 65u, 127u, 128u, 200u}) {
        auto* buffer = new char[length];
        std::fill(buffer, buffer + length, ',');
        for (const auto kernel :
             {CL1FieldScan::Kernel::Portable, CL1FieldScan::Kernel::Avx2, CL1FieldScan::Kernel::Avx512}) {
            if (CL1FieldScan::Supported(kernel)) {
                EXPECT_EQ(Commas(std::string_view(buffer, length), 0, kernel).size(), length);
            }
        }
        delete[] buffer;
    }
}
