// Recorded level-1 lines of the simulated feed, parsed as the store parses
// them and formatted into every used catalogue column as a new list shows
// them, against a checked-in table of the expected texts (the table that
// "watlist --cells" prints for the same data).
#include "datalayer/l1fieldtables.h"
#include "quoteboard/core/newlistcells.h"

#include <QDir>
#include <QFile>

#include "support/qtprint.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace halv;

namespace {

// The market ids of the simulated feed.
class FeedNames : public CL1NameResolver {
public:
    std::string_view ListedMarketName(long id) const override
    {
        switch (id) {
        case 5: return "NASDAQ";
        case 7: return "NYSE";
        case 9: return "ARCA";
        case 12: return "NGSM";
        default: return {};
        }
    }
    std::string_view SecurityTypeName(long id) const override { return id == 1 ? "EQUITY" : ""; }
};

QByteArray ReadData(const char* name)
{
    QFile file(QStringLiteral(HALV_QUOTEBOARD_TEST_DATA "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

struct Records {
    sQuoteRec quote;
    sFundamentalRec fundamentals;
};

} // namespace

TEST(RecordedCells, EveryUsedColumnMatchesTheTable)
{
    const FeedNames names;
    std::map<std::string, Records> symbols;
    std::vector<std::string> order;
    for (const QByteArray& raw : ReadData("nyrolink_l1.txt").split('\n')) {
        const std::string line = raw.trimmed().toStdString();
        if (line.size() < 3)
            continue;
        const std::string symbol = line.substr(2, line.find(',', 2) - 2);
        if (!symbols.count(symbol))
            order.push_back(symbol);
        Records& r = symbols[symbol];
        switch (line[0]) {
        case 'F': ParseFields(line, L1FundamentalTable(), r.fundamentals, &names); break;
        case 'P':
        case 'Q': ParseFields(line, L1UpdateTable(), r.quote, &names); break;
        case 'n': // as the socket keeps a symbol the feed does not know
            r.quote.symbol = {symbol, kQuoteFlat};
            r.quote.statusText = {"Not Found", kQuoteFlat};
            break;
        default: break;
        }
    }
    ASSERT_EQ(order.size(), 3u);

    QStringList actual;
    for (const std::string& symbol : order) {
        const QStringList lines = NewListCellLines(QString::fromStdString(symbol), symbols[symbol].quote,
                                                   symbols[symbol].fundamentals);
        EXPECT_EQ(lines.size(), 123);
        actual += lines;
    }
    const QStringList expected = QString::fromUtf8(ReadData("cells_expected.tsv")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (actual != expected) {
        QDir().mkpath(QStringLiteral(HALV_BIN_DIR "/../test-output"));
        QFile out(QStringLiteral(HALV_BIN_DIR "/../test-output/cells_actual.tsv"));
        if (out.open(QIODevice::WriteOnly))
            out.write(actual.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]);
}
