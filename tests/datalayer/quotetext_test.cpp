#include "datalayer/fundamentalrec.h"
#include "datalayer/quoterec.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace halv;

namespace {

// Inline, exactly at the inline limit, one past it, and long.
const std::string kTexts[] = {"", "C", "09:30:05.00012", "09:30:05.000123",
                              "INTL BUSINESS MACHINES CORP ORDINARY SHARES"};

} // namespace

// The state shares the text's sixteen bytes: no change of the text, whatever
// its storage before and after, may touch it.
TEST(QuoteText, StateStaysThroughEveryChangeOfTheText)
{
    for (const std::string& from : kTexts) {
        for (const std::string& to : kTexts) {
            SCOPED_TRACE(from + " -> " + to);
            sQuoteText m{from, kQuoteUp};
            m.value = to;
            EXPECT_EQ(m.value, to);
            EXPECT_EQ(m.state, kQuoteUp);
            m.value += from;
            EXPECT_EQ(m.value, to + from);
            EXPECT_EQ(m.state, kQuoteUp);

            sQuoteText other{to, kQuoteDown};
            m.value = other.value;
            EXPECT_EQ(m.value, to);
            EXPECT_EQ(m.state, kQuoteUp);
            m.value = std::move(other.value);
            EXPECT_EQ(m.value, to);
            EXPECT_EQ(m.state, kQuoteUp);
            EXPECT_EQ(other.state, kQuoteDown);
            m.value.clear();
            EXPECT_EQ(m.state, kQuoteUp);

            // The member as a whole copies and moves its state with it.
            const sQuoteText source{from, kQuoteFlat};
            sQuoteText copy{to, kQuoteDown};
            copy = source;
            EXPECT_EQ(copy, source);
            sQuoteText moved{to, kQuoteUp};
            moved = sQuoteText(source);
            EXPECT_EQ(moved, source);
            EXPECT_NE(moved, (sQuoteText{from, kQuoteUp}));
        }
    }
}

// Windows get their copies of the records: a copy is equal, owns its texts,
// and differs as soon as one text or state does.
TEST(QuoteText, RecordsCopyAndCompareByTheirTexts)
{
    sQuoteRec q;
    q.symbol = {"IBM", kQuoteFlat};
    q.lastTime = {"09:30:05.000123", kQuoteFlat};
    q.messageContents = {"a message contents text longer than the inline limit", kQuoteFlat};
    sFundamentalRec f;
    f.name = {"INTL BUSINESS MACHINES CORP", kQuoteFlat};

    sQuoteRec qCopy = q;
    const sFundamentalRec fCopy = f;
    EXPECT_EQ(qCopy, q);
    EXPECT_EQ(fCopy, f);
    EXPECT_NE(qCopy.lastTime.value.view().data(), q.lastTime.value.view().data());

    qCopy.lastTime.value = "09:30:05.000124";
    EXPECT_NE(qCopy, q);
    qCopy = q;
    EXPECT_EQ(qCopy, q);
    qCopy.messageContents.state = kQuoteUp;
    EXPECT_NE(qCopy, q);

    sQuoteRec moved = std::move(qCopy);
    EXPECT_EQ(moved.messageContents.value, q.messageContents.value);
    EXPECT_EQ(moved.messageContents.state, kQuoteUp);
}
