#include "datalayer/l1fieldtables.h"
#include "datalayer/quotefield.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

using namespace halv;

namespace {

std::string UpdateLine(size_t pos, const std::string& field)
{
    std::string line = "Q,";
    for (size_t i = 0; i < kL1UpdateFieldCount; ++i)
        line += (i == pos ? field : std::string()) + ',';
    return line;
}

// Signs, digit runs of every length around the short forms' limits, points
// and the characters that end a number early.
std::string NumberText(std::mt19937& random)
{
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string text;
    if (pick(4) == 0)
        text += "-+"[pick(2)];
    const int whole = pick(12);
    for (int i = 0; i < whole; ++i)
        text += static_cast<char>('0' + pick(10));
    if (pick(2) == 0) {
        text += '.';
        const int fraction = pick(11);
        for (int i = 0; i < fraction; ++i)
            text += static_cast<char>('0' + pick(10));
    }
    if (pick(8) == 0)
        text += "e5x-."[pick(5)];
    return text;
}

} // namespace

// A number that runs right up to its comma is read in place; the same
// number with a space behind it goes through the field's own conversion.
// Both must give the same member, for every numeric kind.
TEST(ParseFieldsInPlace, NumbersReadInPlaceMatchTheFieldConversion)
{
    // 1 hex, 3 percent, 4 count, 7 price, 9 int, 63 trade price.
    const size_t positions[] = {1, 3, 4, 7, 9, 63};
    std::mt19937 random(20240105);
    for (int n = 0; n < 20000; ++n) {
        const std::string text = NumberText(random);
        for (size_t pos : positions) {
            SCOPED_TRACE("pos " + std::to_string(pos) + " field '" + text + "'");
            sQuoteRec inPlace;
            sQuoteRec converted;
            // A value first, so that the change state has something to follow.
            ParseFields(UpdateLine(pos, "5"), L1UpdateTable(), inPlace);
            ParseFields(UpdateLine(pos, "5"), L1UpdateTable(), converted);
            ParseFields(UpdateLine(pos, text), L1UpdateTable(), inPlace);
            ParseFields(UpdateLine(pos, text + " "), L1UpdateTable(), converted);
            ASSERT_EQ(inPlace, converted);
            ASSERT_EQ(std::signbit(inPlace.bid.value), std::signbit(converted.bid.value));
        }
    }
}
