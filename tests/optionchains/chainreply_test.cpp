// Chain request lines by security type, and reply lines taken apart.
#include "controls/optionchains/engine/chaincriteria.h"
#include "controls/optionchains/engine/chainreply.h"
#include "controls/optionchains/engine/chainrequest.h"
#include "controls/optionchains/engine/optionchainsconstants.h"

#include "common/splitcommalist.h"

#include <gtest/gtest.h>

using namespace halv::optionchains;

namespace {

struct RequestCase {
    const char* name;
    const char* type;
    const char* expected;
    const char* requesting;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.expected; }

// Default criteria changed the same way for every row: calls only, two
// months, years 2024 to 2026, three near months, a strike range.
CChainCriteria criteria(const char* type)
{
    CChainCriteria c;
    c.SetDefaults(2024);
    c.securityType = QString::fromLatin1(type);
    c.callsPutsCode = CChainCriteria::BuildCallsPutsCode(true, false);
    c.monthCodes = QStringLiteral("HM");
    c.yearDigits = CChainCriteria::BuildYearDigits(2024, 2026);
    c.nearMonthCount = 3;
    c.binaryOptions = true;
    c.filterType = 1;
    c.filterValue1 = 100;
    c.filterValue2 = 132.5;
    return c;
}

class ChainRequestLines : public ::testing::TestWithParam<RequestCase> {};

} // namespace

TEST(ChainRequest, DefaultCriteriaAskForTheNearestMonth)
{
    CChainCriteria c;
    c.SetDefaults(2026);
    EXPECT_EQ(CChainRequest::Build(c, QStringLiteral("xyz")), "CEO,XYZ,pc,,1,F,0,0.000000,0.000000,\r\n");
    c.nearMonths = false;
    EXPECT_EQ(CChainRequest::Build(c, QStringLiteral("XYZ")), "CEO,XYZ,pc,,0,F,0,0.000000,0.000000,\r\n");
}

TEST_P(ChainRequestLines, BuildsTheTypesLineAndStatus)
{
    const RequestCase& r = GetParam();
    EXPECT_EQ(CChainRequest::Build(criteria(r.type), QStringLiteral("@es")), QByteArray(r.expected));
    EXPECT_EQ(CChainRequest::RequestingText(QString::fromLatin1(r.type)), QString::fromLatin1(r.requesting));
}

INSTANTIATE_TEST_SUITE_P(
    Types, ChainRequestLines,
    ::testing::Values(
        RequestCase{"Options", kEquityOptions, "CEO,@ES,c,HM,3,T,1,100.000000,132.500000,\r\n",
                    "Requesting Index or Equity Option Symbols..."},
        RequestCase{"Futures", kFutures, "CFU,@ES,HM,456,3,\r\n", "Requesting Future Symbols..."},
        RequestCase{"FutureOptions", kFuturesOptions, "CFO,@ES,c,HM,456,3,\r\n", "Requesting Future Option Symbols..."},
        RequestCase{"Spreads", kFuturesSpreads, "CFS,@ES,HM,456,3,\r\n", "Requesting Future Spread Symbols..."},
        RequestCase{"OtherType", "x", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChainRequest, NoSymbolsTextByType)
{
    EXPECT_EQ(CChainRequest::NoSymbolsText(QStringLiteral("o")), "No symbols found in Index or Equity Options...");
    EXPECT_EQ(CChainRequest::NoSymbolsText(QStringLiteral("f")), "No symbols found in Futures...");
    EXPECT_EQ(CChainRequest::NoSymbolsText(QStringLiteral("fo")), "No symbols found in Future Options...");
    EXPECT_EQ(CChainRequest::NoSymbolsText(QStringLiteral("fs")), "No symbols found in Future Spreads...");
    EXPECT_TRUE(CChainRequest::NoSymbolsText(QStringLiteral("q")).isEmpty());
}

namespace {

struct ReplyCase {
    const char* name;
    const char* line;
    CChainReply::Kind kind;
    QStringList calls, puts;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.line; }

class ChainReplyLines : public ::testing::TestWithParam<ReplyCase> {};

} // namespace

TEST_P(ChainReplyLines, ClassifiesAndSplits)
{
    const ReplyCase& r = GetParam();
    const QString line = QString::fromLatin1(r.line);
    ASSERT_EQ(CChainReply::Classify(line), r.kind);
    if (r.kind != CChainReply::Kind::Symbols)
        return;
    QStringList tokens, calls, puts;
    halv::SplitCommaList(line, tokens);
    CChainReply::Split(tokens, calls, puts);
    EXPECT_EQ(calls, r.calls);
    EXPECT_EQ(puts, r.puts);
}

using K = CChainReply::Kind;
INSTANTIATE_TEST_SUITE_P(
    Lines, ChainReplyLines,
    ::testing::Values(
        ReplyCase{"CallsAndPuts", "IBM240119C120,IBM240119C125,:,IBM240119P120,IBM240119P125,", K::Symbols,
                  {"IBM240119C120", "IBM240119C125"}, {"IBM240119P120", "IBM240119P125"}},
        ReplyCase{"CallsOnly", "A1,A2,:,", K::Symbols, {"A1", "A2"}, {}},
        ReplyCase{"SeparatorOnly", ":,", K::Symbols, {}, {}},
        ReplyCase{"FuturesNoSeparator", "@ESH24,@ESM24,", K::Symbols, {"@ESH24", "@ESM24"}, {}},
        ReplyCase{"LaterSeparatorKeepsPuts", "C1,:,P1,:,P2,", K::Symbols, {"C1"}, {"P1", "P2"}},
        ReplyCase{"BadTokensSkipped", "C1,C 2,,C\t3,\xe9X,C4,:,P1",
                  K::Symbols, {"C1", "C4"}, {"P1"}},
        ReplyCase{"OverlongTokenSkipped", "C1,ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJX,:,", K::Symbols, {"C1"}, {}},
        ReplyCase{"End", "!ENDMSG!", K::End, {}, {}},
        ReplyCase{"EndWithComma", "!ENDMSG!,", K::End, {}, {}},
        ReplyCase{"FirstTokenE", "E,!SYNTAX_ERROR!,", K::End, {}, {}},
        ReplyCase{"NoData", "NO_DATA", K::NoSymbols, {}, {}},
        ReplyCase{"Error", "!ERROR", K::NoSymbols, {}, {}},
        ReplyCase{"ErrorWithFirstE", "E,!ERROR,", K::NoSymbols, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });
