// Numbers the feed and the tools write have a point under a desktop whose
// decimal point is a comma: nyrolink's level-2 lines and charthist's rows,
// each program started under LC_ALL=de_DE.UTF-8 as the bar starts them from
// such a desktop.

#include "support/commalocale.h"
#include "support/feedclient.h"
#include "support/testenv.h"
#include "support/testfeed.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kLimitMs = 30000;
constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Lines of a program run against the feed; empty when none came.
using Output = std::function<std::vector<std::string>(halvtest::TestFeed&)>;

struct LocaleCase {
    const char* name;
    Output output;
    const char* pattern; // every line matches it
};

std::vector<std::string> Level2Book(halvtest::TestFeed& feed)
{
    FeedClient c;
    if (!c.connectTo(feed.level2))
        return {};
    c.send("wIBM\r\n");
    if (c.waitForPrefix("Z,IBM,", kLimitMs) < 0)
        return {};
    std::vector<std::string> book;
    for (std::string line : c.lines)
        if (line.rfind("Z,IBM,", 0) == 0) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            book.push_back(line);
        }
    return book;
}

Output ChartHist(const QString& data)
{
    return [data](halvtest::TestFeed& feed) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(kCommaLocale));
        tool.setProcessEnvironment(env);
        tool.start(halvtest::binPath("charthist"),
                   {"IBM", "--data", data, "--points", "20", "--lookup-port", QString::number(feed.lookup),
                    "--level1-port", QString::number(feed.level1)});
        QByteArray out;
        const bool complete = QTest::qWaitFor([&] {
            out += tool.readAllStandardOutput();
            return out.startsWith("complete ") || out.contains("\ncomplete ");
        }, kLimitMs);
        tool.kill();
        tool.waitForFinished(10000);
        std::vector<std::string> rows;
        if (complete)
            for (const QByteArray& line : out.split('\n'))
                if (line.startsWith("row "))
                    rows.push_back(line.toStdString());
        return rows;
    };
}

struct WrittenWithAPoint : ::testing::TestWithParam<LocaleCase> {};

} // namespace

TEST_P(WrittenWithAPoint, UnderACommaLocale)
{
    const halvtest::CommaLocale comma; // only to learn whether the locale is there
    if (!comma.Active())
        GTEST_SKIP() << comma.Why();
    // The feed inherits the locale as the bar's child does.
    const QByteArray previous = qgetenv("LC_ALL");
    qputenv("LC_ALL", kCommaLocale);
    halvtest::TestFeed feed(halvtest::TestFeed::Where::Process);
    const bool started = feed.start();
    if (previous.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", previous);
    ASSERT_TRUE(started) << feed.why().toStdString();

    const std::vector<std::string> lines = GetParam().output(feed);
    ASSERT_FALSE(lines.empty());
    const QRegularExpression pattern(QString::fromLatin1(GetParam().pattern));
    for (const std::string& line : lines)
        EXPECT_TRUE(pattern.match(QString::fromStdString(line)).hasMatch()) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WrittenWithAPoint,
    ::testing::Values(
        // kind, symbol, maker, bid, ask, sizes, then the time: a comma in a
        // price would make two fields of it and move the time.
        LocaleCase{"NyrolinkLevel2Book", Level2Book,
                   "^Z,IBM,[^,]+,\\d+\\.\\d+,\\d+\\.\\d+,\\d+,\\d+,\\d\\d:\\d\\d:\\d\\d"},
        LocaleCase{"ChartHistTicks", ChartHist(QStringLiteral("tick")),
                   "^row \\d+ \\S+ \\S+ (\\d+\\.\\d+ ){4}\\d+$"},
        LocaleCase{"ChartHistDays", ChartHist(QStringLiteral("daily")),
                   "^row \\d+ \\S+ \\S+ (\\d+\\.\\d+ ){4}\\d+$"}),
    [](const auto& info) { return std::string(info.param.name); });
