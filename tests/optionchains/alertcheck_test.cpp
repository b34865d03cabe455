// The option alerts without a window: records read and built, their store
// under the option chains key and its bound, and the evaluation of a list
// against an update line over a small chain, empty cells included.
#include "chainregistry.h"

#include "controls/optionchains/engine/alertcheck.h"
#include "controls/optionchains/engine/alertconstants.h"
#include "controls/optionchains/engine/alertstore.h"
#include "controls/optionchains/engine/optionalertrecord.h"

#include <gtest/gtest.h>

#include <map>

using namespace halv::optionchains;

namespace {

// The default field positions, handed to each Parse and Check call below. The record texts are
// written in that layout, so a change of the defaults has to be matched in them.
const AlertFieldPositions kAt;

// Cells of a small chain: grid, option symbol, column -> text.
using Chain = std::map<std::tuple<QChar, QString, QString>, QString>;

// Calls IBMAE and IBMAF, puts IBMME and IBMMF. IBMMF is the row without usable numbers: its Last
// is empty and its Delta is NA. IBMZZ and GONE are left out so that records can name an option
// with no row.
const Chain& chain()
{
    static const Chain c{
        {{u'C', "IBMAE", "Last"}, "2.00"},  {{u'C', "IBMAE", "Bid"}, "1.90"},
        {{u'C', "IBMAF", "Last"}, "1.50"},  {{u'P', "IBMME", "Last"}, "1.50"},
        {{u'P', "IBMME", "Bid"}, "1.95"},   {{u'P', "IBMMF", "Last"}, ""},
        {{u'P', "IBMMF", "Delta"}, "NA"},   {{u'P', "IBMMF", "Symbol"}, "IBMMF"},
    };
    return c;
}

// Answers in three ways, and Check treats them differently. A known cell gives its text, which may
// be empty. A row without that column gives an empty string, as Nope does for IBMAE. An option
// with no row in that grid gives nullopt, which Check reports as not displayed, as for IBMZZ.
std::optional<QString> lookup(QChar grid, const QString& option, const QString& column)
{
    // A find on the full key could not tell a missing column from a missing row, so the scan goes
    // through the cells and remembers whether the option turned up at all.
    bool row = false;
    for (const auto& [key, text] : chain()) {
        if (std::get<0>(key) == grid && std::get<1>(key) == option) {
            row = true;
            if (std::get<2>(key) == column)
                return text;
        }
    }
    if (!row)
        return std::nullopt;
    return QString();
}

struct CheckCase {
    const char* name;
    const char* record;
    const char* symbol; // the update line's option
    bool fires;
    const char* status; // "" untouched
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class AlertCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(AlertCheck, OneRecordOneLine)
{
    const CheckCase& c = GetParam();
    const CAlertCheck::Result r =
        CAlertCheck::Check({QString::fromLatin1(c.record)}, QString::fromLatin1(c.symbol), kAt, lookup);
    EXPECT_EQ(r.fired.size(), c.fires ? 1u : 0u);
    EXPECT_EQ(r.status, QString::fromLatin1(c.status));
}

// The watched cell is looked up whatever option the line is for: Call IBMZZ is reported on a line
// for IBMAE. The other cell matters just on a line for one of the record's two options, so Put
// IBMZZ brings a message on IBMAE's line and none on IBMAF's. A record flagged N leaves no status,
// even for GONE, which has no row. On numbers, Type1CallAgainstPut compares 2.00 > 1.95, and
// Type3BothHold needs 2.00 = 2.00 as well as 2.00 > 1.50. Type4EmptyLastBelowOne would fire if an
// empty cell were read as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, AlertCheck,
    ::testing::Values(
        CheckCase{"Type4Fires", "Y,4,When the value of ,Call IBMAE,Last,is ,>=,the value ,2", "IBMAE", true, ""},
        CheckCase{"Type4HoldsNot", "Y,4,When the value of ,Call IBMAE,Last,is ,<,the value ,2", "IBMAE", false, ""},
        CheckCase{"Type4OtherOptionsLine", "Y,4,When the value of ,Call IBMAE,Last,is ,>=,the value ,2", "IBMAF",
                  false, ""},
        CheckCase{"Type1CallAgainstPut", "Y,1,When the value of ,Call IBMAE,Last,is ,>,the value of ,Put IBMME,Bid",
                  "IBMME", true, ""},
        CheckCase{"Type1OnWatchedLine", "Y,1,When the value of ,Call IBMAE,Last,is ,>,the value of ,Put IBMME,Bid",
                  "IBMAE", true, ""},
        CheckCase{"Type1NeitherOption", "Y,1,When the value of ,Call IBMAE,Last,is ,>,the value of ,Put IBMME,Bid",
                  "IBMAF", false, ""},
        // 1.50 + 10% of 2.00 = 1.70: 2.00 >= 1.70.
        CheckCase{"Type2AboveThreshold",
                  "Y,2,When the value of ,Call IBMAE,Last,is ,10,>=,the value of ,Call IBMAF,Last", "IBMAE", true, ""},
        // 1.50 + 40% of 2.00 = 2.30.
        CheckCase{"Type2BelowThreshold",
                  "Y,2,When the value of ,Call IBMAE,Last,is ,40,>=,the value of ,Call IBMAF,Last", "IBMAE", false, ""},
        CheckCase{"Type2NoPrice",
                  "Y,2,When the value of ,Call IBMAE,Last,is ,10,>=,the value of ,Put IBMMF,Last", "IBMAE", false, ""},
        CheckCase{"Type3BothHold",
                  "Y,3,When the value of ,Call IBMAE,Last,is the value ,2.00,AND is ,>,the value of ,Put IBMME,Last",
                  "IBMAE", true, ""},
        CheckCase{"Type3ValueDiffers",
                  "Y,3,When the value of ,Call IBMAE,Last,is the value ,2.10,AND is ,>,the value of ,Put IBMME,Last",
                  "IBMAE", false, ""},
        CheckCase{"Type3RelationFails",
                  "Y,3,When the value of ,Call IBMAE,Last,is the value ,2,AND is ,<,the value of ,Put IBMME,Last",
                  "IBMAE", false, ""},
        CheckCase{"DisabledNeverEvaluated", "N,4,When the value of ,Call GONE,Last,is ,>=,the value ,2", "GONE",
                  false, ""},
        CheckCase{"WatchedNotInChain", "Y,4,When the value of ,Call IBMZZ,Last,is ,>=,the value ,2", "IBMAE", false,
                  "IBMZZ part of an alert, is not displayed"},
        CheckCase{"OtherNotInChainOnItsLine",
                  "Y,1,When the value of ,Call IBMAE,Last,is ,>,the value of ,Put IBMZZ,Bid", "IBMAE", false,
                  "IBMZZ part of an alert, is not displayed"},
        CheckCase{"OtherNotInChainOtherLine",
                  "Y,1,When the value of ,Call IBMAE,Last,is ,>,the value of ,Put IBMZZ,Bid", "IBMAF", false, ""},
        // An empty cell or a number column's "NA" holds no value: nothing
        // compares with it, whichever side it stands on.
        CheckCase{"UnknownColumnNeverFires", "Y,4,When the value of ,Call IBMAE,Nope,is ,=,the value ,",
                  "IBMAE", false, ""},
        CheckCase{"Type4EmptyLastBelowOne", "Y,4,When the value of ,Put IBMMF,Last,is ,<,the value ,1.00", "IBMMF",
                  false, ""},
        CheckCase{"Type4EmptyLastNotEqual", "Y,4,When the value of ,Put IBMMF,Last,is ,<=,the value ,0", "IBMMF",
                  false, ""},
        CheckCase{"Type4NotAvailableDelta", "Y,4,When the value of ,Put IBMMF,Delta,is ,<,the value ,0.5", "IBMMF",
                  false, ""},
        CheckCase{"Type4TextColumnWithText", "Y,4,When the value of ,Put IBMMF,Symbol,is ,=,the value ,IBMMF",
                  "IBMMF", true, ""},
        CheckCase{"Type1OtherCellEmpty", "Y,1,When the value of ,Call IBMAE,Bid,is ,>,the value of ,Put IBMMF,Last",
                  "IBMAE", false, ""},
        CheckCase{"Type1WatchedCellEmpty",
                  "Y,1,When the value of ,Put IBMMF,Last,is ,<,the value of ,Call IBMAE,Bid", "IBMMF", false, ""},
        CheckCase{"Type3OtherCellEmpty",
                  "Y,3,When the value of ,Call IBMAE,Last,is the value ,2.00,AND is ,>,the value of ,Put IBMMF,Last",
                  "IBMAE", false, ""},
        CheckCase{"ShortRecordSkipped", "Y,1,When the value of ,Call IBMAE,Last", "IBMAE", false,
                  "An alert record is unreadable and was skipped: Y,1,When the value of ,Call IBMAE,Last"},
        CheckCase{"OptionOfNoGridSkipped", "Y,4,When the value of ,Xall IBMAE,Last,is ,>=,the value ,2", "IBMAE",
                  false,
                  "An alert record is unreadable and was skipped: Y,4,When the value of ,Xall IBMAE,Last,is ,>=,the "
                  "value ,2"}));

// The arguments are percent, operator, watched value and other value. The percentage is taken of
// the watched value and moves the other one: 10% of 2.00 is 0.20, so >= asks for 1.50 + 0.20 and
// <= for 1.50 - 0.20.
TEST(AlertCheck, Type2ThresholdKeepsSixDecimals)
{
    EXPECT_EQ(CAlertCheck::Threshold("10", ">=", "2.00", "1.50"), QString("1.700000"));
    EXPECT_EQ(CAlertCheck::Threshold("10", "<=", "2.00", "1.50"), QString("1.300000"));
    // 0.0000001 is 0.000000 once written with six decimals.
    EXPECT_EQ(CAlertCheck::Threshold("0.00001", ">=", "2.00", "1.50"), QString("1.500000"));
    // Equality has no margin: the other value comes back as the text it was, without being
    // rewritten to six decimals.
    EXPECT_EQ(CAlertCheck::Threshold("10", "=", "2.00", "1.50"), QString("1.50"));
    // Without a watched value there is nothing to take a percentage of, so there is no threshold
    // to compare with.
    EXPECT_EQ(CAlertCheck::Threshold("10", ">=", "", "1.50"), std::nullopt);
}

TEST(AlertCheck, OneLineFiresEveryHoldingRecordInListOrder)
{
    // Record 0 holds with 2.00 > 1, record 1 is switched off, record 2 fails as 2.00 < 1 is false,
    // record 3 holds with the Bid of 1.90, and record 4 holds because 2.00 and 2 are equal as
    // numbers though not as text.
    const QStringList list{"Y,4,When the value of ,Call IBMAE,Last,is ,>,the value ,1",
                           "N,4,When the value of ,Call IBMAE,Last,is ,>,the value ,1",
                           "Y,4,When the value of ,Call IBMAE,Last,is ,<,the value ,1",
                           "Y,4,When the value of ,Call IBMAE,Bid,is ,>,the value ,1",
                           "Y,4,When the value of ,Call IBMAE,Last,is ,=,the value ,2"};
    const CAlertCheck::Result r = CAlertCheck::Check(list, "IBMAE", kAt, lookup);
    // Positions count the disabled and failing records too, so they index the list as it was
    // passed.
    EXPECT_EQ(r.fired, (std::vector<int>{0, 3, 4}));
    EXPECT_TRUE(CAlertCheck::Check({}, "IBMAE", kAt, lookup).fired.empty());
}

// The alerts that waited on empty cells fire once the values come.
TEST(AlertCheck, EmptyCellsWaitAndTheSameAlertsFireOnceValuesArrive)
{
    Chain cells{{{u'C', "IBMAE", "Last"}, ""}, {{u'C', "IBMAE", "Bid"}, "0.80"}, {{u'P', "IBMME", "Last"}, ""}};
    // Captured by reference, so a value written into cells is seen by the next Check.
    const auto look = [&cells](QChar grid, const QString& option, const QString& column) -> std::optional<QString> {
        const auto it = cells.find({grid, option, column});
        return it == cells.end() ? std::optional<QString>() : it->second;
    };
    const QStringList list{"Y,4,When the value of ,Call IBMAE,Last,is ,<,the value ,1.00",
                           "Y,1,When the value of ,Call IBMAE,Bid,is ,>,the value of ,Put IBMME,Last",
                           "Y,2,When the value of ,Call IBMAE,Bid,is ,10,>=,the value of ,Put IBMME,Last"};
    EXPECT_TRUE(CAlertCheck::Check(list, "IBMAE", kAt, look).fired.empty());
    EXPECT_TRUE(CAlertCheck::Check(list, "IBMME", kAt, look).fired.empty());

    cells[{u'C', "IBMAE", "Last"}] = "0.95";
    // Records 1 and 2 also name IBMAE, but the put's Last is still empty, so 0.95 < 1.00 is the
    // one relation that holds.
    EXPECT_EQ(CAlertCheck::Check(list, "IBMAE", kAt, look).fired, std::vector<int>{0});
    // The put's line does not concern record 0, so it is not fired again although 0.95 < 1.00
    // still holds. For record 2 the threshold is 0.50 + 0.08 = 0.58.
    cells[{u'P', "IBMME", "Last"}] = "0.50";
    // 0.80 > 0.50, and 0.80 >= 0.50 + 10 % of 0.80.
    EXPECT_EQ(CAlertCheck::Check(list, "IBMME", kAt, look).fired, (std::vector<int>{1, 2}));
}

TEST(OptionAlertRecord, EachTypeReadsBackAsBuilt)
{
    for (const char* text : {"Y,1,When the value of ,Call IBMAE,Last,is ,>,the value of ,Put IBMME,Bid",
                             "N,2,When the value of ,Call IBMAE,Last,is ,10,>=,the value of ,Call IBMAF,Last",
                             "Y,3,When the value of ,Put IBMME,Bid,is the value ,2,AND is ,<,the value of ,Put "
                             "IBMME,Last",
                             "Y,4,When the value of ,Call IBMAE,Last,is ,>=,the value ,2.5"}) {
        OptionAlertRecord r;
        ASSERT_TRUE(OptionAlertRecord::Parse(QString::fromLatin1(text), kAt, r)) << text;
        EXPECT_EQ(r.Text(), QString::fromLatin1(text));
    }
    OptionAlertRecord r;
    ASSERT_TRUE(OptionAlertRecord::Parse("Y,4,When the value of ,Put IBMME,Last,is ,>=,the value ,2.5", kAt, r));
    EXPECT_EQ(r.type, u'4');
    EXPECT_EQ(r.op, ">=");
    EXPECT_EQ(r.amount, "2.5");
    EXPECT_EQ(OptionAlertRecord::OptionSymbol(r.watchedOption), "IBMME");
    // Sentence drops the flag and the type and turns each comma into a blank. A phrase that ends
    // in a blank of its own therefore leaves two in a row, as after "of" and "is".
    EXPECT_EQ(OptionAlertRecord::Sentence(r.Text()), "When the value of  Put IBMME Last is  >= the value  2.5");
}

TEST(OptionAlertRecord, UntrustedTextsAreRefused)
{
    OptionAlertRecord r;
    // In turn: nothing at all, a flag without a type, an empty type, a type outside 1 to 4, an
    // option that names neither grid, and a type 3 that stops after its first condition.
    for (const char* text : {"", "Y", "Y,", "Y,7,When the value of ,Call A,Last,is ,>,the value ,1",
                             "Y,1,When the value of ,Call A,Last,is ,>,the value of ,Zed B",
                             "Y,3,When the value of ,Call A,Last,is the value ,2"})
        EXPECT_FALSE(OptionAlertRecord::Parse(QString::fromLatin1(text), kAt, r)) << text;
}

TEST(AlertStore, RecordsRoundTripAndStaleOnesStay)
{
    const QStringList records{"Y,4,When the value of ,Call IBMAE,Last,is ,>,the value ,1",
                              "N,4,When the value of ,Call IBMAE,Last,is ,<,the value ,1",
                              "Y,4,When the value of ,Put IBMME,Last,is ,<,the value ,1"};
    // The count and the records are stored by separate calls, and Load goes by the count, so a
    // changed list needs both saved.
    CAlertStore::SaveCount("IBM", 3);
    CAlertStore::SaveRecords("IBM", records);
    EXPECT_EQ(chaintest::text("IBM-NumberOfAlerts"), "3");
    EXPECT_EQ(chaintest::text("IBM-Alert-1"), records[1]);
    CAlertStore::Loaded loaded = CAlertStore::Load("IBM");
    EXPECT_EQ(loaded.records, records);
    EXPECT_EQ(loaded.enabled, 2);

    // A shorter list: the count says two; record 2 stays stored but unread.
    CAlertStore::SaveCount("IBM", 2);
    loaded = CAlertStore::Load("IBM");
    EXPECT_EQ(loaded.records.size(), 2);
    EXPECT_EQ(chaintest::text("IBM-Alert-2"), records[2]);

    // Another underlying's list is its own; a missing count is no alerts.
    EXPECT_TRUE(CAlertStore::Load("MSFT").records.isEmpty());
}

TEST(AlertStore, AStoredCountIsReadWithinItsBound)
{
    // A count no list reaches reads no further than the bound, at once.
    for (const char* count : {"2000000000", "99999999999999999999", "-7", "many"}) {
        chaintest::store("IBM-NumberOfAlerts", count);
        chaintest::store("IBM-Alert-0", "Y,4,When the value of ,Call IBMAE,Last,is ,>,the value ,1");
        const CAlertStore::Loaded loaded = CAlertStore::Load("IBM");
        EXPECT_LE(loaded.records.size(), kMaxAlerts) << count;
    }
    chaintest::store("IBM-NumberOfAlerts", "2000000000");
    // Reading stops at the bound, and numbers without a stored record are skipped, so the single
    // stored one is what comes back. A leftover IBM-Alert-1 would raise the size, so the registry
    // has to start without one.
    EXPECT_EQ(CAlertStore::Load("IBM").records.size(), 1);
}

TEST(AlertStore, MissingRecordIsSkipped)
{
    // A count of 3 with no IBM-Alert-1 leaves a hole in the middle; a value left there by another
    // test would make the size 3.
    CAlertStore::SaveCount("IBM", 3);
    chaintest::store("IBM-Alert-0", "Y,4,When the value of ,Call IBMAE,Last,is ,>,the value ,1");
    chaintest::store("IBM-Alert-2", "N,4,When the value of ,Call IBMAE,Last,is ,>,the value ,1");
    const CAlertStore::Loaded loaded = CAlertStore::Load("IBM");
    // Load goes on past the hole and closes it up: stored record 2 becomes the second in the list,
    // so list positions and key numbers need not match.
    EXPECT_EQ(loaded.records.size(), 2);
    EXPECT_EQ(loaded.enabled, 1);
}

} // namespace
