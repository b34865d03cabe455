#include "platform/smalltext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

using namespace halv;

namespace {

struct TextCase {
    const char* name;
    std::string text;
};

const TextCase kTexts[] = {
    {"Empty", ""},
    {"OneCharacter", "C"},
    {"FourteenInline", "09:30:05.00012"},
    {"FifteenInline", "09:30:05.000123"},
    {"FifteenEndingInATabOnTheHeap", "09:30:05.00012\t"},
    {"FifteenEndingInAnFFOnTheHeap", "09:30:05.00012\xff"},
    {"FifteenEndingInNulOnTheHeap", std::string("09:30:05.00012\0", 15)},
    {"SixteenOnTheHeap", "09:30:05.0001234"},
    {"Long", "INTL BUSINESS MACHINES CORP, A COMPANY NAME LONGER THAN ANY BUFFER OF ITS OWN"},
    {"NulInline", std::string("a\0b", 3)},
    {"NulOnTheHeap", std::string("0123456789\0abcdef", 17)},
    {"OnlyNuls", std::string(14, '\0')},
};

class SmallTextCase : public testing::TestWithParam<TextCase> {};

// Up to 14 characters sit inline, and 15 when the last is no control
// character below 15 and not 0xFF.
bool OnHeapFor(const std::string& text)
{
    if (text.size() != SmallText::kInlineCapacity + 1)
        return text.size() > SmallText::kInlineCapacity;
    const auto last = static_cast<unsigned char>(text.back());
    return last <= SmallText::kInlineCapacity || last == 0xFF;
}

std::string CaseName(const testing::TestParamInfo<TextCase>& info)
{
    return info.param.name;
}

} // namespace

TEST_P(SmallTextCase, HoldsCopiesAndMovesItsText)
{
    const std::string& text = GetParam().text;
    const SmallText t(text);
    EXPECT_EQ(t.view(), text);
    EXPECT_EQ(t.size(), text.size());
    EXPECT_EQ(t.empty(), text.empty());
    EXPECT_EQ(t.onHeap(), OnHeapFor(text));
    EXPECT_EQ(t.str(), text);

    SmallText copy(t);
    EXPECT_EQ(copy, t);
    EXPECT_EQ(t.view(), text); // the source keeps its text
    if (t.onHeap()) {
        EXPECT_NE(copy.view().data(), t.view().data()); // a block of its own
    }

    SmallText moved(std::move(copy));
    EXPECT_EQ(moved.view(), text);
    EXPECT_TRUE(copy.empty()); // a moved-from text is empty and usable
    copy = "reused";
    EXPECT_EQ(copy.view(), "reused");

    SmallText assigned("something else entirely, on the heap");
    assigned = t;
    EXPECT_EQ(assigned, t);
    SmallText moveAssigned("x");
    moveAssigned = std::move(assigned);
    EXPECT_EQ(moveAssigned.view(), text);
    EXPECT_TRUE(assigned.empty());

    SmallText self(text);
    const SmallText& alias = self;
    self = alias;
    EXPECT_EQ(self.view(), text);
    self = std::move(self);
    EXPECT_EQ(self.view(), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, SmallTextCase, testing::ValuesIn(kTexts), CaseName);

// Each assignment from one case's text to another's, in both directions:
// inline to heap and back, heap to a longer or shorter heap text, and texts
// taken from the target itself.
TEST(SmallText, EveryAssignmentBetweenTheCases)
{
    for (const TextCase& from : kTexts) {
        for (const TextCase& to : kTexts) {
            SCOPED_TRACE(std::string(from.name) + " -> " + to.name);
            SmallText t(from.text);
            t = to.text;
            EXPECT_EQ(t.view(), to.text);
            EXPECT_EQ(t.onHeap(), OnHeapFor(to.text));
            SmallText other(to.text);
            SmallText target(from.text);
            target = other;
            EXPECT_EQ(target, other);
            SmallText appended(from.text);
            appended += to.text;
            EXPECT_EQ(appended.view(), from.text + to.text);
        }
        SCOPED_TRACE(from.name);
        SmallText t(from.text);
        t = t.view().substr(t.size() / 2); // from its own storage
        EXPECT_EQ(t.view(), from.text.substr(from.text.size() / 2));
        SmallText twice(from.text);
        twice += twice.view();
        EXPECT_EQ(twice.view(), from.text + from.text);
        twice.clear();
        EXPECT_TRUE(twice.empty());
        EXPECT_FALSE(twice.onHeap());
        SmallText emptied(from.text);
        emptied += std::string_view(); // a view with no data at all
        EXPECT_EQ(emptied.view(), from.text);
        emptied = std::string_view();
        EXPECT_TRUE(emptied.empty());
    }
}

TEST(SmallText, ComparesByText)
{
    EXPECT_EQ(SmallText("abc"), "abc");
    EXPECT_NE(SmallText("abc"), "abd");
    EXPECT_NE(SmallText("abc"), std::string_view("abc\0", 4));
    EXPECT_EQ(SmallText(std::string(40, 'x')), SmallText(std::string(40, 'x')));
    EXPECT_NE(SmallText(std::string(40, 'x')), SmallText(std::string(39, 'x')));
    EXPECT_EQ(SmallText(), SmallText(""));
}

// Random edits against std::string: every length across the inline limit and
// the heap block steps, in any order.
TEST(SmallText, RandomEditsMatchAString)
{
    std::mt19937 random(54);
    // Characters a 15th inline one may be, and some it may not.
    const std::string source = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" + std::string("\t\x01\xff\0", 4);
    SmallText texts[3];
    std::string models[3];
    for (int step = 0; step < 20000; ++step) {
        const size_t i = random() % 3, j = random() % 3;
        const size_t at = random() % source.size();
        const std::string_view part = std::string_view(source).substr(at, random() % (source.size() - at + 1));
        switch (random() % 6) {
        case 0: texts[i] = part; models[i] = part; break;
        case 1: texts[i] += part; models[i] += part; break;
        case 2: texts[i] = texts[j]; models[i] = models[j]; break;
        case 3:
            texts[i] = std::move(texts[j]);
            if (i != j) {
                models[i] = std::move(models[j]);
                models[j].clear();
            }
            break;
        case 4: texts[i].clear(); models[i].clear(); break;
        case 5:
            if (models[i].size() > 200) { // keep them in the range that matters
                texts[i] = texts[i].view().substr(models[i].size() / 3);
                models[i] = models[i].substr(models[i].size() / 3);
            }
            break;
        }
        ASSERT_EQ(texts[i].view(), models[i]) << "step " << step;
        ASSERT_EQ(texts[j].view(), models[j]) << "step " << step;
    }
}

// It takes and compares with the text types callers hold, as a std::string does.
TEST(SmallText, TakesAndComparesWithOtherTexts)
{
    const std::string long_(20, 'L');
    SmallText t = "IBM";
    EXPECT_TRUE(t == "IBM" && "IBM" == t && t != "IB");
    t = long_;
    EXPECT_TRUE(t == long_ && long_ == t);
    t = std::string_view("view");
    EXPECT_TRUE(t == std::string_view("view"));
    struct Holder {
        SmallText text;
        int state;
    };
    const Holder h = {"from a brace list", 3};
    EXPECT_EQ(h.text, "from a brace list");
}
