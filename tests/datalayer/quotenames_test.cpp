// The socket's quote parse names market centres as it reads them, shifts the
// tick history in place and copies texts of unchanged length into their kept
// buffers. Random line sequences check it against the plain parse followed
// by renaming every market centre text afterwards, as the socket did before.
#include "platform/leadingnumber.h"
#include "datalayer/l1fieldtables.h"
#include "datalayer/quotefield.h"
#include "feedwire/feedvalue.h"
#include "l1testlines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace halv;

namespace {

constexpr size_t kTickPosition = 11;

// Only a number is a market centre id; a name kept from an earlier line
// stays as it is.
void RenameAfterParse(sQuoteText& member, const CL1NameResolver& names)
{
    size_t used = 0;
    const long id = Strtol(member.value, 10, &used);
    if (used == 0 && !member.value.empty())
        return;
    member.value.assign(names.ListedMarketName(id));
    member.state = kQuoteFlat;
}

bool IsMarketCenter(size_t position)
{
    for (const auto member : kMarketCenterTexts)
        if (L1UpdateTable()[position].type == kFieldText && L1UpdateTable()[position].asText == member)
            return true;
    return false;
}

class RandomLines {
public:
    explicit RandomLines(unsigned seed) : m_random(seed) {}

    int Pick(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }

    std::string Field(size_t position)
    {
        static const char* const kCentres[] = {"", "7", "5", "99", "0", " 7", "8 ", "NYSE", "-5", "+7",
                                               "7x", "x7", "  ", "010"};
        static const char* const kTicks[] = {"", "173", "175", "183", "0", "x", " 175", "173 "};
        if (IsMarketCenter(position))
            return kCentres[Pick(static_cast<int>(std::size(kCentres)))];
        if (position == kTickPosition)
            return kTicks[Pick(static_cast<int>(std::size(kTicks)))];
        if (L1UpdateTable()[position].type != kFieldText || Pick(3) == 0)
            return Pick(4) == 0 ? std::to_string(Pick(1000)) : std::string();
        // Lengths that repeat often, and now and then a space at either end.
        std::string text(static_cast<size_t>(Pick(2) ? 8 : Pick(14)), ' ');
        for (char& c : text)
            c = "09:ABCz .-"[Pick(10)];
        return text;
    }

    // A line of the symbol, every field drawn, cut short now and then.
    std::string Line()
    {
        const size_t count = Pick(6) == 0 ? 1 + static_cast<size_t>(Pick(kL1UpdateFieldCount))
                                          : kL1UpdateFieldCount;
        std::vector<std::string> values(count);
        values[0] = "IBM";
        for (size_t i = 1; i < count; ++i)
            values[i] = Field(i);
        return l1test::JoinLine('Q', values);
    }

private:
    std::mt19937 m_random;
};

// The fields of a line as the parse reads them; missing ones are absent.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t from = 2;
    for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
        fields.push_back(line.substr(from, comma - from));
    return fields;
}

} // namespace

TEST(QuoteNames, NamingInTheParseMatchesRenamingAfterIt)
{
    const l1test::FakeNames names;
    RandomLines lines(20241215);
    for (int sequence = 0; sequence < 1500; ++sequence) {
        sQuoteRec before;
        sQuoteRec now;
        std::string ticks; // the history as a model keeps it
        for (int n = 0; n < 25; ++n) {
            const std::string line = lines.Line();
            SCOPED_TRACE(line);
            ParseFields(line, L1UpdateTable(), before, &names);
            for (const auto member : kMarketCenterTexts)
                RenameAfterParse(before.*member, names);
            unsigned named = 0;
            ParseQuoteFields(line, now, &names, named);
            for (size_t k = 0; k < std::size(kMarketCenterTexts); ++k)
                if (!(named & (1u << k)))
                    RenameAfterParse(now.*kMarketCenterTexts[k], names);
            ASSERT_EQ(now, before);

            const std::vector<std::string> fields = Fields(line);
            if (fields.size() > kTickPosition) {
                const std::string_view tick = TrimCSpace(fields[kTickPosition]);
                const char mark = tick == "173" ? '+' : tick == "175" ? '-' : tick == "183" ? '.' : 0;
                if (mark)
                    ticks.insert(ticks.begin(), mark);
                ticks.resize(std::min<size_t>(ticks.size(), 10));
            }
            ASSERT_EQ(now.tick.value, ticks);
            for (size_t i = 0; i < fields.size() && i < kL1UpdateFieldCount; ++i) {
                const sQuoteField<sQuoteRec>& f = L1UpdateTable()[i];
                const std::string_view text = TrimCSpace(fields[i]);
                if (f.type != kFieldText || IsMarketCenter(i) || text.empty())
                    continue;
                // A time field takes a time of day only.
                const bool time = f.asText == &sQuoteRec::bidTime || f.asText == &sQuoteRec::askTime
                                  || f.asText == &sQuoteRec::mostRecentTradeTime
                                  || f.asText == &sQuoteRec::extendedTradeTime || f.asText == &sQuoteRec::lastTime;
                if (!time || ReadsAsFeedTime(text)) {
                    ASSERT_EQ((now.*f.asText).value, text) << "field " << i;
                }
            }
        }
    }
}

// A tick history longer than ten marks (kept from elsewhere) is cut to ten
// behind the new mark.
TEST(QuoteNames, LongTickHistoryIsCutBehindTheNewMark)
{
    sQuoteRec q;
    q.tick.value = "..........++";
    ParseFields(l1test::FieldLine('Q', {{0, "IBM"}, {kTickPosition, "175"}}, kL1UpdateFieldCount), L1UpdateTable(),
                q);
    EXPECT_EQ(q.tick.value, "-.........");
    q.tick.value = "+++++++++++";
    ParseFields(l1test::FieldLine('Q', {{0, "IBM"}, {kTickPosition, "0"}}, kL1UpdateFieldCount), L1UpdateTable(), q);
    EXPECT_EQ(q.tick.value, "++++++++++");
}
