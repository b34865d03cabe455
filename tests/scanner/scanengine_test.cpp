// The scanner's tables, lines, texts and settings, without a link.
#include "scanner/engine/errortext.h"
#include "scanner/engine/marketscanreg.h"
#include "scanner/engine/scanconstants.h"
#include "scanner/engine/scanlines.h"
#include "scanner/engine/scanloginreply.h"
#include "scanner/engine/scanregistry.h"
#include "scanner/engine/scanvocabulary.h"
#include "scanner/engine/splitfields.h"

#include "nyrolink/scanloginaddress.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <gtest/gtest.h>

using namespace halv;
using namespace halv::scan;

namespace {

// Checks the scanner's parts that need no link: error texts, splitting of fields, the coded
// address in the login reply, the lines it sends, its lookup tables and its saved settings. The
// table-driven tests each have a case struct, an empty fixture and one test body, with the case's
// name used as the test's name. The settings tests go through the registry and count on starting
// without stored values. Many output variables are given a wrong value first, so that a call that
// leaves them alone fails.
struct ErrorCase {
    const char* name;
    int code;
    const char* text;
};

class ErrorTexts : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTexts, NameTheirNumber)
{
    EXPECT_EQ(ErrorText(GetParam().code).toStdString(), GetParam().text);
}

// A number needs its own entry, a place in the range is not enough: 10035 lies between the first,
// 10014, and the last, 10093, yet gets the general text with the number in it. 0 gives no text.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorTexts,
    testing::Values(ErrorCase{"None", 0, ""},
                    ErrorCase{"First", 10014, "The nSockAddrLen argument is incorrect."},
                    ErrorCase{"Aborted", 10053, "The virtual circuit was aborted due to timeout or other failure."},
                    ErrorCase{"Reset", 10054, "The virtual circuit was reset by the remote side."},
                    ErrorCase{"Refused", 10061, "The attempt to connect was rejected."},
                    ErrorCase{"Last", 10093, "A successful AfxSocketInit must occur before using this API."},
                    ErrorCase{"WouldBlockIsNotInTheTable", 10035,
                              "Unsupported error description. CSocket error code 10035"},
                    ErrorCase{"Unknown", 42, "Unsupported error description. CSocket error code 42"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where only the low eight bits of an exit status are kept, 10053 would come out as 69 (10053 - 39
// * 256), so it is replaced by one fixed status; 0 and 255 fit and pass as they are.
TEST(ScanExitStatus, SocketNumbersDoNotFitAnExitStatus)
{
    EXPECT_EQ(ExitStatusFor(0), 0);
    EXPECT_EQ(ExitStatusFor(10053), kSocketErrorStatus);
    EXPECT_EQ(ExitStatusFor(255), 255);
}

// The limit decides the shape of the result: 0 gives the parts as found, a positive number gives
// exactly that many places, and a negative one gives nothing. Empty text gives no fields even with
// a limit.
struct SplitCase {
    const char* name;
    const char* text;
    int limit;
    QStringList fields;
};

class SplitFieldsTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitFieldsTable, Splits)
{
    // The old entry must be gone afterwards: the call replaces the list and does not add to it.
    QStringList out{QStringLiteral("stale")};
    SplitFields(out, GetParam().limit, QString::fromLatin1(GetParam().text), QLatin1Char(','));
    EXPECT_EQ(out, GetParam().fields);
}

// With 0 a final empty part is dropped, but with a limit the places are filled up: "a," with 3
// gives a and two empty fields. Parts past the limit are lost, not joined to the last one:
// "a,b,c,d" with 2 gives a and b.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitFieldsTable,
    testing::Values(SplitCase{"EmptyText", "", 12, {}},
                    SplitCase{"NegativeLimit", "a,b", -1, {}},
                    SplitCase{"AllParts", "a,b,c", 0, {"a", "b", "c"}},
                    SplitCase{"FinalEmptyPartDropped", "a,b,", 0, {"a", "b"}},
                    SplitCase{"MiddleEmptyPartKept", "a,,c", 0, {"a", "", "c"}},
                    SplitCase{"LimitPadsMissingParts", "a,b", 4, {"a", "b", "", ""}},
                    SplitCase{"LimitDropsFurtherParts", "a,b,c,d", 2, {"a", "b"}},
                    SplitCase{"LimitKeepsFinalEmptyPlace", "a,", 3, {"a", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

struct AddressCase {
    const char* name;
    const char* address;
    quint16 port;
    bool withCr;
    const char* decoded; // the address as the decoder gives it
};

class ScanLoginReplies : public testing::TestWithParam<AddressCase> {};

// The scan login server's encoder and the scanner's decoder are one arrangement.
TEST_P(ScanLoginReplies, RoundTrip)
{
    const AddressCase& c = GetParam();
    // Encoding can fail, so the result is checked before it is read.
    auto encoded = nyro::ScanLoginAddress::encode(c.address, c.port, 15009);
    ASSERT_TRUE(encoded);
    // A carriage return left over from the line end must neither fail the form check nor get into
    // the port.
    if (c.withCr)
        *encoded += '\r';
    EXPECT_TRUE(ScanLoginReply::IsWellFormed(*encoded)) << *encoded;
    QString address;
    int port = -1;
    ScanLoginReply::Decode(*encoded, address, port);
    EXPECT_EQ(address.toStdString(), c.decoded);
    EXPECT_EQ(port, c.port);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScanLoginReplies,
    testing::Values(AddressCase{"FourDigitPort", "127.0.0.1", 5020, false, "127.0.0.1"},
                    AddressCase{"FourDigitPortAndCr", "127.0.0.1", 5020, true, "127.0.0.1"},
                    AddressCase{"FiveDigitPort", "10.200.34.5", 60029, false, "10.200.34.5"},
                    AddressCase{"PortEndingInZeros", "192.168.1.254", 40000, false, "192.168.1.254"},
                    AddressCase{"AllOctetsZero", "0.0.0.0", 1024, false, "0.0.0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanLoginReply, KnownArrangementDecodes)
{
    QString address;
    int port = 0;
    // Group j holds octet {2, 0, 3, 1}[j] reversed, its fourth digit unused.
    ScanLoginReply::Decode("0009721910000000" "32104", address, port);
    // In groups of four, 0009 holds octet 2 (000), 7219 octet 0 (721, backwards 127), 1000 octet 3
    // (001) and 0000 octet 1.
    EXPECT_EQ(address, QStringLiteral("127.0.0.1"));
    // What follows the four groups, 32104, is the port backwards.
    EXPECT_EQ(port, 40123);
}

TEST(ScanLoginReply, TheSpareDigitsAreNotRead)
{
    // Zeros, another server's digits or our feed's mark: the same address.
    for (const char* reply : {"0000721010000000" "32104", "0005721010000009" "32104", "0009721910090009" "32104"}) {
        // The fourth digits of the groups are 0 0 0 0, then 5 0 0 9, then 9 9 9 9; neither the
        // form check nor the decoder may depend on them.
        QString address;
        int port = 0;
        EXPECT_TRUE(ScanLoginReply::IsWellFormed(reply)) << reply;
        ScanLoginReply::Decode(reply, address, port);
        EXPECT_EQ(address, QStringLiteral("127.0.0.1")) << reply;
        EXPECT_EQ(port, 40123) << reply;
    }
}

TEST(ScanLoginReply, WrongFormsAreRefused)
{
    EXPECT_FALSE(ScanLoginReply::IsWellFormed("0000721010000000020"));      // 19
    EXPECT_FALSE(ScanLoginReply::IsWellFormed("00007210100000000205\r\n")); // 22
    EXPECT_FALSE(ScanLoginReply::IsWellFormed("0000721010000000020A"));     // a letter
    // Twenty characters again, but with a space at the end, which is accepted where a letter is
    // not.
    EXPECT_TRUE(ScanLoginReply::IsWellFormed("0000721010000000020 "));
}

TEST(ScanLines, LoginAndRequestLines)
{
    EXPECT_EQ(ScanLines::Login("jdoe", "real_time", "100001", "2.5.0.0", ""), "jdoe,real_time,100001,2.5.0.0,E\n");
    EXPECT_EQ(ScanLines::Login("", "real_time", "100001", "2.5.0.0", ""), ",real_time,100001,2.5.0.0,E\n");
    // After the id come the numbers in the order of the arguments, then the criteria as they are:
    // 10, 15, 0, 37 and then 37,4,0,0,14,5,2,0.
    EXPECT_EQ(ScanLines::ScanRequest("jdoe", 10, 15, 0, 37, ScanLines::ScoutboardCriteria()),
              "wjdoe,10,15,0,37,37,4,0,0,14,5,2,0\n");
    EXPECT_EQ(ScanLines::ScanRequest("", 49, 7, 1, 0, QString::fromLatin1(kNoCriteria)), "w,49,7,1,0,0,0,0,0\n");
    // Place markers in the login id are its own text, not places for the numbers.
    EXPECT_EQ(ScanLines::ScanRequest("a%2b%6%1", 10, 7, 0, 37, QStringLiteral("%3")), "wa%2b%6%1,10,7,0,37,%3\n");
    EXPECT_EQ(ScanLines::ClientNameAndKeyAnswer('H'), "S,SET CLIENT NAME,HalvNyro MarketScans\nS,KEY,H\n");
    EXPECT_EQ(ScanLines::Logoff(), "x\n");
    // A comma would add a field to the line, and a line end would cut it in two, so that wIBM went
    // out as a line of its own.
    EXPECT_TRUE(ScanLines::IsSafeValue(QString()));
    EXPECT_FALSE(ScanLines::IsSafeValue(QStringLiteral("a,b")));
    EXPECT_FALSE(ScanLines::IsSafeValue(QStringLiteral("a\nwIBM")));
}

TEST(ScanVocabulary, TablesAndLookups)
{
    EXPECT_EQ(ScanVocabulary::Fields().size(), 84u);
    // The table is read by index, so each field has to stand at the place its column number names.
    for (size_t i = 0; i < ScanVocabulary::Fields().size(); ++i)
        EXPECT_EQ(ScanVocabulary::Fields()[i].column, int(i));
    EXPECT_STREQ(ScanVocabulary::Fields()[43].name, "% Chg");
    EXPECT_TRUE(ScanVocabulary::Fields()[43].scaled && ScanVocabulary::Fields()[43].percent);
    EXPECT_EQ(ScanVocabulary::Exchanges()[3].mask, 7);
    EXPECT_EQ(ScanVocabulary::Conditions()[6].valueCount, 2);
    const auto& fields = ScanVocabulary::CriteriaFields();
    // The lookup returns a place in CriteriaFields, not a code or a column; those are read from
    // the entry found there. Volume, for one, has field code 37 but column 44.
    EXPECT_EQ(fields[size_t(ScanVocabulary::FindCriteriaField("%Chg"))].fieldCode, 0);
    EXPECT_EQ(fields[size_t(ScanVocabulary::FindCriteriaField("EVolatility"))].fieldCode, 38);
    EXPECT_EQ(fields[size_t(ScanVocabulary::FindCriteriaField("Volume"))].column, 44);
    // Labels not in a table fall back to "none"; lookups are case-sensitive.
    EXPECT_EQ(ScanVocabulary::FindCriteriaField("volume"), 0);
    // 0 is the place of "none", so an unknown label cannot be told from a real "none" by the
    // result.
    EXPECT_EQ(ScanVocabulary::FindCondition("never"), 0);
    EXPECT_EQ(ScanVocabulary::FindCondition("between"), 6);
    EXPECT_EQ(ScanVocabulary::FindCriteriaFieldCode(99), 0);
    EXPECT_STREQ(fields[size_t(ScanVocabulary::FindCriteriaFieldCode(37))].label, "Volume");
}

TEST(MarketScanSettings, DefaultsWithNoKey)
{
    const CMarketScanReg reg;
    QString field;
    int direction = -1, exchange = -1, rows = -1;
    reg.LoadScoutboardSettings(field, direction, exchange, rows);
    EXPECT_EQ(field, QStringLiteral("Volume"));
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(exchange, 7);
    EXPECT_EQ(rows, 10);
    EXPECT_EQ(reg.GetSettingsTabSelected(), 0);
    int tool = 0, status = 0, settings = 0;
    reg.LoadBars(tool, status, settings);
    EXPECT_EQ(tool, 8);
    EXPECT_EQ(status, 8);
    EXPECT_EQ(settings, 8);
    int l = 1, t = 1, r = 1, b = 1;
    reg.LoadWindowRect(l, t, r, b);
    // The combined value is 0 only if all four are 0, and each of them started at 1.
    EXPECT_EQ(l | t | r | b, 0);
    for (int i = 0; i < 3; ++i) {
        QString f, c, v1 = QStringLiteral("x"), v2 = QStringLiteral("x");
        reg.LoadCriteria(i, f, c, v1, v2);
        EXPECT_EQ(f, QStringLiteral("none"));
        EXPECT_EQ(c, QStringLiteral("none"));
        EXPECT_TRUE(v1.isEmpty() && v2.isEmpty());
    }
    EXPECT_EQ(GetRegInt(CMarketScanReg::PathOf(kCustomKey, kFilterPreferredsValue), kDefaultFilterPreferreds), 0);
    // Reading wrote nothing back.
    EXPECT_FALSE(RegistryStore::keyExists(RegRoot::CurrentUser, QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\MarketScan")));
}

TEST(MarketScanSettings, SavedValuesComeBack)
{
    const CMarketScanReg reg;
    reg.SaveScoutboardSettings(QStringLiteral("%Chg"), 1, 4, 25);
    reg.SaveCriteria2(QStringLiteral("Last"), QStringLiteral("between"), QStringLiteral("2"), QStringLiteral("5.5"));
    reg.SaveBars(0, 8, 0);
    QString field;
    int direction = 0, exchange = 0, rows = 0;
    reg.LoadScoutboardSettings(field, direction, exchange, rows);
    EXPECT_EQ(field, QStringLiteral("%Chg"));
    // 1 * 1000 + 4 * 100 + 25 = 1425, so one comparison covers all three numbers.
    EXPECT_EQ(direction * 1000 + exchange * 100 + rows, 1425);
    QString f, c, v1, v2;
    reg.LoadCriteria2(f, c, v1, v2);
    EXPECT_EQ(QStringList({f, c, v1, v2}), QStringList({"Last", "between", "2", "5.5"}));
    // The opposite of the saved 0, 8, 0: left untouched they would add up to 16.
    int tool = 8, status = 0, settings = 8;
    reg.LoadBars(tool, status, settings);
    EXPECT_EQ(tool + status + settings, 8);
}

TEST(MarketScanSettings, LoginIdFallsBackToTheSuiteKey)
{
    EXPECT_TRUE(ReadLoginId().isEmpty());
    // The suite's id is written first and alone, to see it used; once the feed's own id exists
    // that one wins, though the suite's is still stored.
    RegistryStore::writeString(RegRoot::CurrentUser, kSuiteStartupKey, kLoginValue, QStringLiteral("suiteuser"));
    EXPECT_EQ(ReadLoginId(), QStringLiteral("suiteuser"));
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, kLoginValue, QStringLiteral("feeduser"));
    EXPECT_EQ(ReadLoginId(), QStringLiteral("feeduser"));
}

} // namespace
