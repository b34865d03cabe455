// The chain window's rows without a feed: reply lines into rows, level-1
// lines into the underlying's grid, update and fundamental lines into their
// rows, tick colours, zero-volume hiding and the sort after a burst.
#include "controls/optionchains/engine/chainvaluecheck.h"
#include "controls/optionchains/engine/optionchainsconstants.h"
#include "controls/optionchains/window/callsgrid.h"
#include "controls/optionchains/window/optchainsmaindlg.h"
#include "controls/optionchains/window/putsgrid.h"

#include "common/colorswatch.h"
#include "feedwire/exchangetime.h"
#include "feedwire/feedsymbol.h"
#include "support/testenv.h"

#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace halv;
using namespace halv::optionchains;

namespace {

constexpr char kCall10[] = "XYZ260116C10";
constexpr char kCall20[] = "XYZ260116C20";
constexpr char kPut10[] = "XYZ260116P10";
constexpr char kPut20[] = "XYZ260116P20";

// An update line: the kind, then the 24 selected fields each followed by a
// comma; fields not given are empty.
QString updateLine(char kind, const char* symbol, const std::map<int, const char*>& fields)
{
    QString line = QString(QChar(kind)) + u',';
    for (int f = 1; f <= kFieldMessageContents; ++f) {
        if (f == kFieldSymbol)
            line += QString::fromLatin1(symbol);
        else if (const auto it = fields.find(f); it != fields.end())
            line += QString::fromLatin1(it->second);
        line += u',';
    }
    return line;
}

QString fundamentalLine(const char* symbol, const char* expiry, const char* strike)
{
    QStringList f(kFieldMultipleDeliverable + 1);
    f[0] = QStringLiteral("F");
    f[kFieldSymbol] = QString::fromLatin1(symbol);
    f[kFieldExpiration] = QString::fromLatin1(expiry);
    f[kFieldStrike] = QString::fromLatin1(strike);
    f[kFieldMultiplier] = QStringLiteral("100");
    f[kFieldMultipleDeliverable] = QStringLiteral("0");
    return f.join(u',') + u',';
}

class ChainRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<COptChainsMainDlg>();
        window->resize(900, 480);
        QString symbol = QStringLiteral("XYZ");
        window->SetSymbol(symbol);
        window->Level1Socket().m_underlying = symbol;
        window->OnLookupReply(QStringLiteral("%1,%2,:,%3,%4,").arg(kCall10, kCall20, kPut10, kPut20));
        window->OnLookupReply(QStringLiteral("!ENDMSG!"));
    }
    int col(int field) const { return window->ColumnPositions()[size_t(field)]; }
    QString calls(int row, int field) const { return window->CallsGrid()->GetItemText(row, col(field)); }
    QString puts(int row, int field) const { return window->PutsGrid()->GetItemText(row, col(field)); }
    QString level1(int row, int column) const { return window->Level1Grid()->GetItemText(row, column); }
    QColor level1Colour(int row, int column) const { return window->Level1Grid()->GetItemFgColour(row, column); }
    void feed(const QString& line) { window->Level1Socket().HandleLine(line); }
    QString status() const { return window->StatusPart(0)->text(); }

    std::unique_ptr<COptChainsMainDlg> window;
};

TEST_F(ChainRows, ReplyFillsOneRowPerOptionUnderTheHeader)
{
    EXPECT_EQ(window->CallsGrid()->GetRowCount(), 3);
    EXPECT_EQ(window->PutsGrid()->GetRowCount(), 3);
    EXPECT_EQ(calls(1, kPosSymbol), kCall10);
    EXPECT_EQ(calls(2, kPosSymbol), kCall20);
    EXPECT_EQ(puts(1, kPosSymbol), kPut10);
    EXPECT_EQ(puts(2, kPosSymbol), kPut20);
    EXPECT_EQ(window->CallsRows().value(kCall20), "2");
    EXPECT_EQ(window->PutsRows().value(kPut10), "1");
    EXPECT_FALSE(window->IsBusy());
    EXPECT_EQ(status(), "Ready");
}

TEST_F(ChainRows, ALaterReplyLineStartsTheRowsAndTheirMapsOver)
{
    window->OnLookupReply(QStringLiteral("XYZ260116C30,:,XYZ260116P30,"));
    EXPECT_EQ(calls(1, kPosSymbol), "XYZ260116C30");
    EXPECT_FALSE(window->CallsRows().contains(kCall10));
    feed(updateLine('Q', kCall10, {{kFieldLast, "9"}}));
    EXPECT_EQ(calls(1, kPosLast), "") << "an old symbol's update lands in no row";
    feed(updateLine('Q', "XYZ260116C30", {{kFieldLast, "3"}}));
    EXPECT_EQ(calls(1, kPosLast), "3.00");
}

struct ReplyCase {
    const char* name;
    const char* line;
    int callRows;
    int putRows;
};

class ChainReplyRows : public ChainRows, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ChainReplyRows, RowsByTheSeparator)
{
    const ReplyCase& c = GetParam();
    window->OnLookupReply(QString::fromLatin1(c.line));
    EXPECT_EQ(window->CallsGrid()->GetRowCount(), c.callRows + 1);
    EXPECT_EQ(window->PutsGrid()->GetRowCount(), c.putRows + 1);
    EXPECT_FALSE(window->IsBusy());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChainReplyRows,
    ::testing::Values(ReplyCase{"CallsOnly", "A1,A2,A3,:,", 3, 0}, ReplyCase{"SeparatorOnly", ":,", 0, 0},
                      ReplyCase{"FuturesWithoutSeparator", "@ESH26,@ESM26,", 2, 0},
                      ReplyCase{"JunkTokensSkipped", "A1,,bad sym,A\tB,:,P1,:,P2,", 1, 2},
                      ReplyCase{"NoCommaAfterLast", "A1,:,P1", 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoSymbolsCase {
    const char* name;
    const char* type;
    const char* line;
    const char* text;
};

class ChainNoSymbols : public ChainRows, public ::testing::WithParamInterface<NoSymbolsCase> {};

TEST_P(ChainNoSymbols, TextOfTheTypeOutlivesTheEndMarker)
{
    const NoSymbolsCase& c = GetParam();
    window->EditCriteria().securityType = QString::fromLatin1(c.type);
    window->OnLookupReply(QString::fromLatin1(c.line));
    EXPECT_EQ(status(), c.text);
    window->OnLookupReply(QStringLiteral("!ENDMSG!"));
    EXPECT_EQ(status(), c.text);
    window->OnLookupReply(QStringLiteral("!ENDMSG!"));
    EXPECT_EQ(status(), "Ready") << "a later end marker is the usual end";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChainNoSymbols,
    ::testing::Values(NoSymbolsCase{"Options", "o", "NO_DATA", "No symbols found in Index or Equity Options..."},
                      NoSymbolsCase{"Futures", "f", "!ERROR Invalid request", "No symbols found in Futures..."},
                      NoSymbolsCase{"FutureOptions", "fo", "NO_DATA,", "No symbols found in Future Options..."},
                      NoSymbolsCase{"Spreads", "fs", "NO_DATA", "No symbols found in Future Spreads..."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainRows, UnderlyingQuoteFillsTheLevelOneGridWithItsTickTrend)
{
    const std::map<int, const char*> trade{{kFieldLast, "101.5"}, {kFieldChange, "1.25"}, {kFieldVolume, "5000"},
                                           {kFieldTradeSize, "300"}, {kFieldHigh, "102"}, {kFieldLow, "99.5"},
                                           {kFieldOpen, "100"},       {kFieldClose, "100.25"}, {kFieldTick, "173"},
                                           {kFieldMessageContents, "Cbao"}};
    feed(updateLine('Q', "XYZ", trade));
    EXPECT_EQ(level1(0, 1), "101.5");
    EXPECT_EQ(level1(1, 1), "1.25");
    EXPECT_EQ(level1(2, 1), "100");
    EXPECT_EQ(level1(0, 3), "102");
    EXPECT_EQ(level1(1, 3), "99.5");
    EXPECT_EQ(level1(2, 3), "5000");
    EXPECT_EQ(level1(0, 5), "100.25");
    EXPECT_EQ(level1(1, 5), "300");
    EXPECT_EQ(level1(2, 5), QString(QChar(173)));
    EXPECT_EQ(level1Colour(2, 5), CColorSwatch::ToQColor(kLevel1Up));
    EXPECT_EQ(level1Colour(0, 1), CColorSwatch::ToQColor(kLevel1Same)) << "the first last after a request";

    auto summary = trade;
    summary[kFieldLast] = "101";
    feed(updateLine('P', "XYZ", summary));
    EXPECT_EQ(level1(0, 1), "101");
    EXPECT_EQ(level1Colour(0, 1), CColorSwatch::ToQColor(kLevel1Down));
    EXPECT_EQ(level1(2, 5), QString(QChar(173))) << "a summary adds no mark";

    auto bid = summary;
    bid[kFieldTick] = "175";
    bid[kFieldMessageContents] = "b";
    feed(updateLine('Q', "XYZ", bid));
    EXPECT_EQ(level1(2, 5), QString(QChar(173))) << "a bid change adds no mark";

    auto down = trade;
    down[kFieldLast] = "101";
    down[kFieldTick] = "175";
    feed(updateLine('Q', "XYZ", down));
    EXPECT_EQ(level1Colour(0, 1), CColorSwatch::ToQColor(kLevel1Same)) << "an equal last";
    EXPECT_EQ(level1(2, 5), QString(QChar(175)) + QChar(173));
    EXPECT_EQ(level1Colour(2, 5), CColorSwatch::ToQColor(kLevel1Down));

    for (int i = 0; i < 11; ++i)
        feed(updateLine('Q', "XYZ", trade));
    EXPECT_EQ(level1(2, 5), QString(kTickTrendLength, QChar(173)));
    EXPECT_EQ(window->TickTrend(), level1(2, 5));
}

TEST_F(ChainRows, LinesOfOtherSymbolsLeaveTheLevelOneGrid)
{
    feed(updateLine('Q', kCall10, {{kFieldLast, "1.25"}, {kFieldTick, "173"}, {kFieldMessageContents, "C"}}));
    feed(fundamentalLine("XYZ", "01/16/26", "0"));
    EXPECT_EQ(level1(0, 1), "");
    EXPECT_EQ(level1(2, 5), "");
    EXPECT_EQ(calls(1, kPosLast), "1.25");
}

TEST_F(ChainRows, LastAndChangeAreColouredByTick)
{
    const auto up = CColorSwatch::ToQColor(window->Settings().upTickColor);
    const auto down = CColorSwatch::ToQColor(window->Settings().downTickColor);
    feed(updateLine('Q', kCall10, {{kFieldLast, "1.25"}, {kFieldChange, "-0.05"}}));
    feed(updateLine('Q', kCall10, {{kFieldLast, "1.30"}, {kFieldChange, "0.05"}}));
    EXPECT_EQ(calls(1, kPosLast), "1.30");
    EXPECT_EQ(calls(1, kPosChange), "+0.05");
    EXPECT_EQ(window->CallsGrid()->GetItemFgColour(1, col(kPosLast)), up);
    EXPECT_EQ(window->CallsGrid()->GetItemFgColour(1, col(kPosChange)), up);
    EXPECT_EQ(window->CallsGrid()->GetItemBkColour(1, col(kPosLast)),
              CColorSwatch::ToQColor(window->Settings().gridBackColor));
    feed(updateLine('Q', kCall10, {{kFieldLast, "1.25"}}));
    EXPECT_EQ(window->CallsGrid()->GetItemFgColour(1, col(kPosLast)), down);
    // The same text again changes nothing, its colour included.
    feed(updateLine('Q', kCall10, {{kFieldLast, "1.25"}, {kFieldChange, ""}}));
    EXPECT_EQ(window->CallsGrid()->GetItemFgColour(1, col(kPosLast)), down);
    EXPECT_EQ(calls(1, kPosChange), "+0.05") << "an empty field never blanks a cell";
}

struct ModeCase {
    const char* name;
    int mode;
    const char* code;
    const char* last;
    const char* change;
    const char* shownLast;
    const char* shownChange;
};

class ChainDisplayMode : public ChainRows, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ChainDisplayMode, PricesByTheMode)
{
    const ModeCase& c = GetParam();
    window->Settings().displayDecimal = c.mode;
    feed(updateLine('Q', kPut20,
                    {{kFieldLast, c.last}, {kFieldChange, c.change}, {kFieldDisplayCode, c.code}, {kFieldBid, c.last}}));
    EXPECT_EQ(puts(2, kPosLast), c.shownLast);
    EXPECT_EQ(puts(2, kPosChange), c.shownChange);
    EXPECT_EQ(puts(2, kPosBid), c.shownLast);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChainDisplayMode,
    ::testing::Values(ModeCase{"DecimalSigned", 1, "", "2.5", "0.25", "2.50", "+0.25"},
                      ModeCase{"DecimalFourPlaces", 1, "", "2.5625", "-0.0625", "2.5625", "-0.0625"},
                      ModeCase{"DecimalUnchanged", 1, "", "2.5", "UNC", "2.50", "UNC"},
                      // Texts already in the decimals' form, and one that is not quite.
                      ModeCase{"DecimalAsSent", 1, "", "12.50", "-0.25", "12.50", "-0.25"},
                      ModeCase{"DecimalNoChange", 1, "", "0.05", "0.00", "0.05", "0.00"},
                      ModeCase{"DecimalLeadingZero", 1, "", "02.50", "+0.2500", "2.50", "+0.25"},
                      ModeCase{"CodeTwoDecimals", 0, "12", "2.5", "0.25", "2.50", "0.25"},
                      ModeCase{"CodeUnchanged", 0, "12", "2.5", "UNC", "2.50", "UNC"},
                      ModeCase{"AsReceived", 2, "12", "2.5", "0.250", "2.5", "0.250"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainRows, ADisplayCodeIsRememberedForLinesWithoutOne)
{
    window->Settings().displayDecimal = 0;
    feed(updateLine('Q', kCall20, {{kFieldLast, "3"}, {kFieldDisplayCode, "13"}}));
    feed(updateLine('Q', kCall20, {{kFieldLast, "3.5"}}));
    EXPECT_EQ(calls(2, kPosLast), "3.500");
    feed(updateLine('Q', kCall10, {{kFieldLast, "3.75"}}));
    EXPECT_EQ(calls(1, kPosLast), "3") << "code 0 when none came";
}

TEST_F(ChainRows, ZeroVolumePutsHideAndShowAgain)
{
    window->Settings().displayZeroVolPuts = false;
    // Heights change together once the lines at hand are in.
    const auto height = [](CGridCtrl* grid, int row) {
        QTest::qWait(0);
        return grid->GetRowHeight(row);
    };
    feed(updateLine('Q', kPut10, {{kFieldVolume, "0"}, {kFieldLast, "1"}}));
    EXPECT_EQ(height(window->PutsGrid(), 1), 0);
    feed(updateLine('Q', kPut10, {{kFieldLast, "1.1"}}));
    EXPECT_EQ(height(window->PutsGrid(), 1), 0) << "no volume, no change";
    feed(updateLine('Q', kPut10, {{kFieldVolume, "12"}}));
    EXPECT_EQ(height(window->PutsGrid(), 1), window->PutsGrid()->GetDefaultRowHeight());
    feed(updateLine('Q', kCall10, {{kFieldVolume, "0"}}));
    EXPECT_GT(height(window->CallsGrid(), 1), 0) << "zero-volume calls are shown";
    // Hidden and shown again before the heights are made: no change at all.
    feed(updateLine('Q', kPut20, {{kFieldVolume, "0"}}));
    feed(updateLine('Q', kPut20, {{kFieldVolume, "3"}}));
    window->ApplyRowHeights();
    EXPECT_GT(window->PutsGrid()->GetRowHeight(2), 0);
}

TEST_F(ChainRows, FundamentalsFillTheRowAndDaysToExpFollow)
{
    const QDate next = ExchangeTime::Today().addDays(10);
    const QByteArray expiry = next.toString(QStringLiteral("MM/dd/yy")).toLatin1();
    feed(fundamentalLine(kCall10, expiry.constData(), "10"));
    EXPECT_EQ(calls(1, kPosExpDate), QString::fromLatin1(expiry));
    EXPECT_EQ(calls(1, kPosStrike), "10");
    EXPECT_EQ(calls(1, kPosPremiumMultiplier), "100");
    EXPECT_EQ(calls(1, kPosMultipleDeliverable), "No");
    feed(updateLine('Q', kCall10, {{kFieldLast, "1"}, {kFieldDaysToExpiration, "99"}}));
    EXPECT_EQ(calls(1, kPosDaysToExp), "10");
    feed(updateLine('Q', kCall20, {{kFieldLast, "1"}, {kFieldDaysToExpiration, "99"}}));
    EXPECT_EQ(calls(2, kPosDaysToExp), "NA") << "no expiration known";
}

namespace {
int64_t g_fixedUtcMs = 0;
int64_t FixedUtc() { return g_fixedUtcMs; }
} // namespace

// Days are counted from the exchange's date: at 00:30 UTC New York is still
// on the day before, and an option expiring that day has a day left.
TEST_F(ChainRows, DaysToExpCountFromTheExchangesDate)
{
    g_fixedUtcMs = QDateTime(QDate(2026, 12, 16), QTime(0, 30), Qt::UTC).toMSecsSinceEpoch();
    ExchangeTime::SetUtcClock(&FixedUtc);
    ExchangeTime::ForgetFeedTime();
    feed(fundamentalLine(kCall10, "12/15/26", "10"));
    feed(fundamentalLine(kCall20, "12/14/26", "20"));
    feed(updateLine('Q', kCall10, {{kFieldLast, "1"}, {kFieldDaysToExpiration, "99"}}));
    feed(updateLine('Q', kCall20, {{kFieldLast, "1"}, {kFieldDaysToExpiration, "99"}}));
    const QString today = calls(1, kPosDaysToExp), yesterday = calls(2, kPosDaysToExp);
    ExchangeTime::SetUtcClock(nullptr);
    EXPECT_EQ(today, "1");
    EXPECT_EQ(yesterday, "0");
}

// The underlying's own fundamental line brings the volatility the greeks
// use: the settings bar and the greeks pane both name it at once.
TEST_F(ChainRows, TheUnderlyingsVolatilityShowsInTheBarAndTheGreeksPane)
{
    QStringList f(std::max(kFieldHistoricalVolatility, kFieldMultipleDeliverable) + 1);
    f[0] = QStringLiteral("F");
    f[kFieldSymbol] = QStringLiteral("XYZ");
    f[kFieldHistoricalVolatility] = QStringLiteral("31.5");
    window->Level1Link().SetLive();
    window->StatusPart(1)->clear();
    feed(f.join(u',') + u',');
    EXPECT_DOUBLE_EQ(window->Settings().greeksHistoricalVolatility, 31.5);
    EXPECT_TRUE(window->StatusPart(1)->text().contains(QStringLiteral("Volatility: 31.5000 ")))
        << window->StatusPart(1)->text().toStdString();
}

struct DaysCase {
    const char* name;
    const char* expiry;
    int days;
};

class ChainDays : public ::testing::TestWithParam<DaysCase> {};

TEST_P(ChainDays, FromNowToTheExpiration)
{
    const QDateTime now(QDate(2026, 1, 15), QTime(14, 30));
    EXPECT_EQ(COptChainsMainDlg::DaysToExpiration(QString::fromLatin1(GetParam().expiry), now), GetParam().days);
}

INSTANTIATE_TEST_SUITE_P(Table, ChainDays,
                         ::testing::Values(DaysCase{"Today", "01/15/26", 1}, DaysCase{"Tomorrow", "01/16/26", 1},
                                           DaysCase{"InTwoDays", "01/17/26", 2}, DaysCase{"Yesterday", "01/14/26", 0},
                                           DaysCase{"LastWeek", "01/08/26", -6}, DaysCase{"Nineties", "12/17/99", -9525},
                                           DaysCase{"Empty", "", -1}, DaysCase{"NotADate", "13/45/26", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainRows, ABurstOfFundamentalsSortsOnceAndUpdatesStillFindTheirRows)
{
    window->show();
    // Strikes in reverse: the sort swaps both grids' rows.
    feed(fundamentalLine(kCall10, "01/16/26", "20"));
    feed(fundamentalLine(kCall20, "01/16/26", "10"));
    feed(fundamentalLine(kPut10, "01/16/26", "20"));
    feed(fundamentalLine(kPut20, "01/16/26", "10"));
    EXPECT_TRUE(window->IsSortPending());
    EXPECT_TRUE(window->IsSortTimerActive()) << "armed by the fundamental lines";
    feed(updateLine('Q', kCall10, {{kFieldLast, "2"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->IsSortPending(); }, halvtest::kWaitLimitMs));
    EXPECT_EQ(calls(1, kPosSymbol), kCall20);
    EXPECT_EQ(puts(1, kPosSymbol), kPut20);
    EXPECT_EQ(window->CallsRows().value(kCall10), "2");
    EXPECT_EQ(window->PutsRows().value(kPut20), "1");
    EXPECT_EQ(calls(2, kPosLast), "2.00") << "the row moved with its values";
    feed(updateLine('Q', kCall10, {{kFieldLast, "2.5"}}));
    feed(updateLine('Q', kPut20, {{kFieldLast, "0.75"}}));
    EXPECT_EQ(calls(2, kPosLast), "2.50");
    EXPECT_EQ(puts(1, kPosLast), "0.75");
    EXPECT_EQ(calls(1, kPosLast), "");
    EXPECT_FALSE(window->IsSortTimerActive());
}

// Update lines never stop while the market streams: they do not put the
// sort and the greeks back, and fundamentals put them back only so far.
TEST_F(ChainRows, StreamingUpdatesDoNotHoldTheSortBack)
{
    window->show();
    feed(fundamentalLine(kCall10, "01/16/26", "20"));
    feed(fundamentalLine(kCall20, "01/16/26", "10"));
    QElapsedTimer streaming;
    streaming.start();
    int n = 0;
    // A line every 20 ms, some of them fundamentals that change a value.
    const auto next = [&] {
        ++n;
        feed(updateLine('Q', kCall10, {{kFieldLast, n % 2 ? "2" : "2.05"}}));
        if (n % 10 == 0)
            feed(fundamentalLine(kPut10, "01/16/26", n % 20 ? "20" : "21"));
    };
    next();
    QTimer stream;
    QObject::connect(&stream, &QTimer::timeout, next);
    stream.start(20);
    const bool sorted = QTest::qWaitFor([&] { return !window->IsSortPending(); }, halvtest::kWaitLimitMs);
    stream.stop();
    EXPECT_TRUE(sorted) << "the sort never came while lines streamed";
    // Within its cap, with room for a busy machine: lines that put it back
    // each time would hold it for as long as they stream.
    EXPECT_LT(streaming.elapsed(), 4 * kSortDelayCap);
    EXPECT_EQ(calls(1, kPosSymbol), kCall20);
}

// A reply that names a symbol twice: the symbol keeps one row, and its
// updates reach that row.
TEST_F(ChainRows, ASymbolRepeatedInTheReplyKeepsOneRowAndItsUpdates)
{
    window->OnLookupReply(QStringLiteral("%1,%2,%1,:,%3,%1,%3,").arg(kCall10, kCall20, kPut10));
    EXPECT_EQ(window->CallsGrid()->GetRowCount(), 3);
    EXPECT_EQ(window->PutsGrid()->GetRowCount(), 2);
    feed(updateLine('Q', kCall10, {{kFieldLast, "4"}}));
    EXPECT_EQ(calls(1, kPosLast), "4.00");
    feed(updateLine('Q', kPut10, {{kFieldLast, "1"}}));
    EXPECT_EQ(puts(1, kPosLast), "1.00");
}

// Expiries in the past: no days, no greeks, nothing shown as a price.
TEST_F(ChainRows, PastExpiriesShowNoDaysAndNoPrice)
{
    const QDate today = ExchangeTime::Today();
    const QByteArray yesterday = today.addDays(-1).toString(QStringLiteral("MM/dd/yy")).toLatin1();
    const QByteArray lastYear = today.addYears(-1).toString(QStringLiteral("MM/dd/yy")).toLatin1();
    feed(fundamentalLine(kCall10, yesterday.constData(), "10"));
    feed(fundamentalLine(kCall20, lastYear.constData(), "20"));
    feed(updateLine('P', "XYZ", {{kFieldLast, "12"}}));
    feed(updateLine('Q', kCall10, {{kFieldLast, "2"}, {kFieldDaysToExpiration, "3"}}));
    feed(updateLine('Q', kCall20, {{kFieldLast, "1"}, {kFieldDaysToExpiration, "3"}}));
    EXPECT_EQ(calls(1, kPosDaysToExp), "0");
    EXPECT_EQ(calls(2, kPosDaysToExp), "NA");
    window->Settings().greeksHistoricalVolatility = 20;
    for (const bool american : {true, false}) {
        window->Settings().greeksUseAmericanStyle = american;
        window->OnRecalculateGreeks();
        const char* style = american ? "American" : "European";
        // Long expired: not priced at all.
        for (int field : {kPosFairValue, kPosDelta, kPosDiff})
            EXPECT_EQ(calls(2, field), "") << style << " field " << field;
        // Expired yesterday, T = 0: "NA", or the option's worth at expiry,
        // never a tree's error value or "nan".
        for (int field : {kPosFairValue, kPosDelta, kPosGamma, kPosTheta, kPosVega, kPosRho, kPosDiff}) {
            const QString text = calls(1, field);
            if (text.isEmpty() || text == QLatin1String(kNotAvailable))
                continue;
            bool number = false;
            const double value = text.toDouble(&number);
            EXPECT_TRUE(number && std::isfinite(value)) << style << " field " << field << ": " << text.toStdString();
            if (field == kPosFairValue)
                EXPECT_TRUE(value >= 0 && value <= 12) << style << ": " << text.toStdString();
        }
    }
}

TEST_F(ChainRows, NotFoundGivesTheCommandsBack)
{
    feed(QStringLiteral("E,XYZ260116C30,Not Found,"));
    EXPECT_FALSE(window->IsWaitCursor());
    EXPECT_EQ(calls(1, kPosLast), "");
}

struct BadLineCase {
    const char* name;
    const char* line;
};

class ChainBadLine : public ChainRows, public ::testing::WithParamInterface<BadLineCase> {};

TEST_P(ChainBadLine, ChangesNoCellAndDoesNotCrash)
{
    feed(QString::fromLatin1(GetParam().line));
    for (int row = 1; row < 3; ++row)
        for (int c = 1; c < kCatalogueCount; ++c) {
            EXPECT_EQ(window->CallsGrid()->GetItemText(row, c), "") << row << "," << c;
            EXPECT_EQ(window->PutsGrid()->GetItemText(row, c), "") << row << "," << c;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChainBadLine,
    ::testing::Values(BadLineCase{"Empty", ""}, BadLineCase{"KindOnly", "Q"}, BadLineCase{"NoSymbolComma", "Q,XYZ"},
                      BadLineCase{"EmptySymbol", "Q,,1.25,"}, BadLineCase{"UnknownSymbol", "Q,ABC,x,1.25,"},
                      BadLineCase{"OtherKind", "Z,XYZ260116C10,x,1.25,"},
                      BadLineCase{"ShortFundamental", "F,XYZ260116C10,"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainRows, ShortUpdateLineWritesWhatItHas)
{
    feed(QStringLiteral("Q,XYZ260116C10,,1.5,"));
    EXPECT_EQ(calls(1, kPosLast), "1.50");
    EXPECT_EQ(calls(1, kPosVolume), "");
}

struct RefusedCase {
    const char* name;
    const char* typed;
    const char* status;
};

class ChainRefusedSymbol : public ChainRows, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ChainRefusedSymbol, RequestsNothing)
{
    const RefusedCase& c = GetParam();
    window->SymbolBox()->setEditText(QString::fromUtf8(c.typed));
    window->GetData();
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(window->CurrentSymbol(), "XYZ") << "the chain shown stays";
    EXPECT_EQ(window->CallsGrid()->GetRowCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Table, ChainRefusedSymbol,
                         ::testing::Values(RefusedCase{"Comma", "IBM,MSFT", "Ready..."},
                                           RefusedCase{"Tab", "IBM\twMSFT", kUnsafeFeedSymbolText},
                                           RefusedCase{"Control", "IB\x01M", kUnsafeFeedSymbolText}),
                         [](const auto& info) { return std::string(info.param.name); });

// What is no number never reaches a cell: the value is refused where the
// reader takes it and the cell keeps its last good value.
struct HostileCase {
    const char* name;
    int field;    // of an update line
    int position; // the column showing it
    const char* good;
    const char* hostile;
};

class ChainHostileValue : public ChainRows, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(ChainHostileValue, KeepsTheLastGoodValue)
{
    const HostileCase& c = GetParam();
    feed(updateLine('Q', kCall10, {{c.field, c.good}}));
    const QString good = calls(1, c.position);
    ASSERT_FALSE(good.isEmpty()) << "the column shows the field";
    feed(updateLine('Q', kCall10, {{c.field, c.hostile}, {kFieldAsk, "2.5"}}));
    EXPECT_EQ(calls(1, c.position), good);
    EXPECT_EQ(calls(1, kPosAsk), "2.50") << "the line's other values are taken";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChainHostileValue,
    ::testing::Values(HostileCase{"LastNaN", kFieldLast, kPosLast, "3", "nan"},
                      HostileCase{"LastInf", kFieldLast, kPosLast, "3", "inf"},
                      HostileCase{"LastNegativeInf", kFieldLast, kPosLast, "3", "-inf"},
                      HostileCase{"LastHuge", kFieldLast, kPosLast, "3", "1e308"},
                      HostileCase{"LastBillion", kFieldLast, kPosLast, "3", "1000000000"},
                      HostileCase{"BidNaN", kFieldBid, kPosBid, "2.4", "NaN"},
                      HostileCase{"ChangeInf", kFieldChange, kPosChange, "-0.5", "INF"},
                      HostileCase{"VolumeNegative", kFieldVolume, kPosVolume, "120", "-5"},
                      HostileCase{"VolumeHuge", kFieldVolume, kPosVolume, "120", "1e308"},
                      HostileCase{"OpenInterestNaN", kFieldOpenInterest, kPosOpenInt, "40", "nan"},
                      HostileCase{"TradeDateZero", kFieldTradeDate, kPosTradeDate, "01/15/2026", "00/00/0000"},
                      HostileCase{"TradeDateZeroIso", kFieldTradeDate, kPosTradeDate, "01/15/2026", "0000-00-00"},
                      // Text that is not wholly a number: dates, the halves of a quoted
                      // "1,5" cut at its comma, numbers with more behind them.
                      HostileCase{"LastDateOfZeros", kFieldLast, kPosLast, "3", "00/00/0000"},
                      HostileCase{"LastDayZero", kFieldLast, kPosLast, "3", "12/30/1899"},
                      HostileCase{"HighFrontHalf", kFieldHigh, kPosHigh, "3.2", "\"1"},
                      HostileCase{"LowBackHalf", kFieldLow, kPosLow, "2.9", "5\""},
                      HostileCase{"CloseTrailingText", kFieldClose, kPosClose, "2.95", "3.5x"},
                      HostileCase{"OpenInnerBlank", kFieldOpen, kPosOpen, "3.05", "3 5"},
                      HostileCase{"ChangeDate", kFieldChange, kPosChange, "-0.5", "01/15/2026"},
                      HostileCase{"SettleBackHalf", kFieldSettle, kPosSettle, "3", "5\""},
                      HostileCase{"TickVolBackHalf", kFieldTradeSize, kPosTickVol, "10", "5\""},
                      HostileCase{"VolumeTrailingText", kFieldVolume, kPosVolume, "120", "12abc"},
                      HostileCase{"VolumeDate", kFieldVolume, kPosVolume, "120", "01/15/2026"},
                      HostileCase{"AskSizeFrontHalf", kFieldAskSize, kPosAskSize, "30", "\"1"},
                      HostileCase{"BidSizeInnerBlank", kFieldBidSize, kPosBidSize, "20", "1 5"},
                      HostileCase{"PrevVolExponent", kFieldPrevVolume, kPosPrevVol, "900", "9e5"},
                      HostileCase{"TradeTimeBackHalf", kFieldTradeTime, kPosTradeTime, "10:15:00", "5\""},
                      HostileCase{"TradeTimeDate", kFieldTradeTime, kPosTradeTime, "10:15:00", "01/15/2026"}),
    [](const auto& info) { return std::string(info.param.name); });

// A price in the fraction forms a price text takes is that price: the cell
// shows what the same price in decimals shows.
struct FractionCase {
    const char* name;
    int field;
    int position;
    const char* fraction;
    const char* decimal;
};

class ChainFractionPrice : public ChainRows, public ::testing::WithParamInterface<FractionCase> {};

TEST_P(ChainFractionPrice, ShowsAsItsDecimal)
{
    const FractionCase& c = GetParam();
    feed(updateLine('Q', kCall10, {{c.field, c.decimal}}));
    const QString decimal = calls(1, c.position);
    ASSERT_FALSE(decimal.isEmpty());
    feed(updateLine('Q', kCall10, {{c.field, "7"}}));
    ASSERT_NE(calls(1, c.position), decimal);
    feed(updateLine('Q', kCall10, {{c.field, c.fraction}}));
    EXPECT_EQ(calls(1, c.position), decimal);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChainFractionPrice,
    ::testing::Values(FractionCase{"LastHalf", kFieldLast, kPosLast, "12 1/2", "12.5"},
                      FractionCase{"BidEighthsAlone", kFieldBid, kPosBid, "3/8", "0.375"},
                      FractionCase{"AskSixteenths", kFieldAsk, kPosAsk, "12+6", "12.375"},
                      FractionCase{"HighBlanksAround", kFieldHigh, kPosHigh, " 12 1/4 ", "12.25"},
                      FractionCase{"LowNegative", kFieldLow, kPosLow, "-2 3/4", "-2.75"},
                      FractionCase{"SettleQuarters", kFieldSettle, kPosSettle, "3 3/4", "3.75"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChainValueCheck, APriceIsADecimalOrAPriceTextAndNothingElse)
{
    const struct {
        const char* text;
        bool read;
        double value;
    } cases[] = {
        {"12.5", true, 12.5},       {"12 1/2", true, 12.5},      {"3/8", true, 0.375},
        {"-12 3/8", true, -12.375}, {"12+6", true, 12.375},      {"-0", true, 0.0},
        {"1e2", true, 100.0},       {"12 2/8", false, 0},        {"12 3/10", false, 0},
        {"12 9/8", false, 0},       {"12+16", false, 0},         {"3 5", false, 0},
        {"12abc", false, 0},        {"12 1/2x", false, 0},       {"1/2/3", false, 0},
        {"12.5 1/2", false, 0},     {"nan", false, 0},           {"1e308", false, 0},
        {"1000000000 1/2", false, 0}, {"00/00/0000", false, 0},  {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -1;
        EXPECT_EQ(CChainValueCheck::ReadsAsPrice(QString::fromLatin1(c.text), &value), c.read);
        if (c.read) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }
}

// The underlying's level-1 grid: a line with a date or a partial number in
// every price field leaves each price cell as it was.
class ChainUnderlyingPrices : public ChainRows, public ::testing::WithParamInterface<const char*> {};

TEST_P(ChainUnderlyingPrices, KeepTheLastGoodValues)
{
    const int prices[] = {kFieldLast, kFieldChange, kFieldOpen, kFieldHigh, kFieldLow, kFieldClose};
    feed(updateLine('Q', "XYZ", {{kFieldLast, "101.25"}, {kFieldChange, "0.75"}, {kFieldOpen, "100.5"},
                                 {kFieldHigh, "102"}, {kFieldLow, "99.5"}, {kFieldClose, "100.5"}}));
    // Last, Change and Open in column 1; High, Low in column 3; Close in column 5.
    const std::pair<int, int> cells[] = {{0, 1}, {1, 1}, {2, 1}, {0, 3}, {1, 3}, {0, 5}};
    QStringList before;
    for (const auto& [row, column] : cells)
        before << level1(row, column);
    ASSERT_FALSE(before.contains(QString()));
    std::map<int, const char*> hostile;
    for (const int field : prices)
        hostile[field] = GetParam();
    feed(updateLine('Q', "XYZ", hostile));
    QStringList after;
    for (const auto& [row, column] : cells)
        after << level1(row, column);
    EXPECT_EQ(after, before);
    // Blanks around a number are no part of it: the next good value is taken.
    feed(updateLine('Q', "XYZ", {{kFieldLast, " 101.75 "}}));
    EXPECT_EQ(level1(0, 1).trimmed(), "101.75"); // the cell shows the field's text
}

INSTANTIATE_TEST_SUITE_P(Table, ChainUnderlyingPrices,
                         ::testing::Values("00/00/0000", "12/30/1899", "\"1", "5\"", "3.5x", "1 5"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ChainRows, TheUnderlyingsHostileValuesKeepTheLevelOneGridAndTheVolatility)
{
    feed(updateLine('Q', "XYZ", {{kFieldLast, "101.25"}, {kFieldVolume, "5000"}}));
    const QString last = level1(0, 1);
    const QString volume = level1(2, 3);
    ASSERT_FALSE(last.isEmpty());
    ASSERT_FALSE(volume.isEmpty());
    feed(updateLine('Q', "XYZ", {{kFieldLast, "nan"}, {kFieldVolume, "-7"}}));
    EXPECT_EQ(level1(0, 1), last);
    EXPECT_EQ(level1(2, 3), volume);

    QStringList f(std::max(kFieldHistoricalVolatility, kFieldMultipleDeliverable) + 1);
    f[0] = QStringLiteral("F");
    f[kFieldSymbol] = QStringLiteral("XYZ");
    f[kFieldHistoricalVolatility] = QStringLiteral("31.5");
    window->Level1Link().SetLive();
    feed(f.join(u',') + u',');
    for (const char* hostile : {"nan", "inf", "1e308", "-4"}) {
        f[kFieldHistoricalVolatility] = QString::fromLatin1(hostile);
        feed(f.join(u',') + u',');
        EXPECT_DOUBLE_EQ(window->Settings().greeksHistoricalVolatility, 31.5) << hostile;
        EXPECT_TRUE(window->StatusPart(1)->text().contains(QStringLiteral("Volatility: 31.5000 ")))
            << window->StatusPart(1)->text().toStdString();
    }

    // A fundamental line's strike and expiry the same way.
    const QDate next = QDate::currentDate().addDays(10);
    const QByteArray expiry = next.toString(QStringLiteral("MM/dd/yy")).toLatin1();
    feed(fundamentalLine(kCall10, expiry.constData(), "10"));
    feed(fundamentalLine(kCall10, "00/00/00", "inf"));
    EXPECT_EQ(calls(1, kPosStrike), "10");
    EXPECT_EQ(calls(1, kPosExpDate), QString::fromLatin1(expiry));
}

} // namespace
