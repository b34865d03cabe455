#pragma once

// The watch list program's test fixture: a simulated feed client, the main
// program's bus name held, lists written or copied into the lists folder.
#include "outside/corewell/corewell.h"
#include "platform/windowbus.h"
#include "platform/windowhandle.h"
#include "quoteboard/app/mainframe.h"
#include "quoteboard/app/quoteboardapp.h"
#include "quoteboard/app/quoteboarddoc.h"
#include "quoteboard/app/quoteboardgrid.h"
#include "quoteboard/app/quoteboardview.h"
#include "support/postedmarker.h"
#include "support/testfeed.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace halvtest::quoteboard {

using namespace halv;


// Only a hang meets it.
constexpr int kLimitMs = halvtest::kWaitLimitMs;
// How long StepUntil gives each simulated second before the next.
constexpr int kStepWaitMs = 30;

inline QString WriteList(const QString& name, const QString& columns, const QString& symbols, const QString& annotations,
                  const QString& window = QStringLiteral("30;30;700;420;FALSE;FALSE"), const QString& alerts = {})
{
    const QString dir = halvtest::tempRoot() + QStringLiteral("/lists");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".wat");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QStringList lines = {
        QStringLiteral("Window=") + window, QStringLiteral("TrailingRows=1"), QStringLiteral("LockedColumns=1"),
        QStringLiteral("MovementOnReturnKey=1"), QStringLiteral("ShowRowNumbers=TRUE"),
        QStringLiteral("ShowStatusBar=TRUE"), QStringLiteral("ShowToolBar=TRUE"), QStringLiteral("ShowEllipsis=TRUE"),
        QStringLiteral("ShowGridLines=TRUE"), QStringLiteral("UseGridPrecision=FALSE"),
        QStringLiteral("UseDefaultAlignment=TRUE"), QStringLiteral("Sort=-1;TRUE;FALSE;5"),
        QStringLiteral("Columns=") + columns, QStringLiteral("Symbols=") + symbols,
        QStringLiteral("Annotations=") + annotations, QStringLiteral("Formulas="), QStringLiteral("Alerts=") + alerts,
        QStringLiteral("Notes="), QStringLiteral("Formatting=")};
    for (const QString& line : lines)
        f.write((line + QStringLiteral("\r\n")).toLatin1());
    return path;
}

inline QString Sample(const QString& name)
{
    const QString dir = halvtest::tempRoot() + QStringLiteral("/lists");
    QDir().mkpath(dir);
    const QString to = dir + QLatin1Char('/') + name;
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(halvtest::binPath(QStringLiteral("../share/halv/samples/")) + name, to));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

// The number of symbols the feed client's level-1 clients watch, from its
// admin status line; -1 when it does not answer.
inline int WatchedOnFeed(quint16 adminPort)
{
    QTcpSocket admin;
    admin.connectToHost(QHostAddress::LocalHost, adminPort);
    if (!admin.waitForConnected(halvtest::kWaitLimitMs))
        return -1;
    admin.write("S,REQUEST STATUS\r\n");
    QByteArray text;
    QByteArray last;
    const bool answered = QTest::qWaitFor(
        [&] {
            admin.waitForReadyRead(50);
            text += admin.readAll();
            const QList<QByteArray> lines = text.split('\n');
            // The greeting and the answer: the second status line.
            int statuses = 0;
            for (const QByteArray& line : lines)
                if (line.startsWith("S,STATUS,") && ++statuses == 2)
                    last = line;
            return !last.isEmpty();
        },
        halvtest::kWaitLimitMs);
    if (!answered)
        return -1;
    const QList<QByteArray> fields = last.split(',');
    return fields.size() > 5 ? fields[5].toInt() : -1;
}

inline const QString kColumns = QStringLiteral(
    "RowNumbers:300;Symbol:700;Name:2300;Last:800;Tick Trend:900;Change:800;Volume:1100;Bid:800;Ask:800;");

// The main program counts as running while the test holds its bus name.
class Quoteboard : public ::testing::Test {
protected:
    explicit Quoteboard(const QStringList& feedArgs = {"--manual-clock", "--news-interval", "1"}) : feed(TestFeed::Where::Process, feedArgs) {}
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        ASSERT_TRUE(WindowBus::instance().claimInstance(Corewell::MainProgramName()));
    }
    void TearDown() override
    {
        for (auto& app : apps) {
            if (app->Frame())
                app->Frame()->close();
            app->ExitInstance();
        }
        apps.clear();
        WindowBus::instance().releaseInstance(Corewell::MainProgramName());
    }
    CQuoteboardApp& Start(const QStringList& args)
    {
        apps.push_back(std::make_unique<CQuoteboardApp>(args));
        EXPECT_TRUE(apps.back()->InitInstance());
        return *apps.back();
    }
    static int Column(CQuoteboardDoc& d, const char* name)
    {
        return d.tables.columns.GetPosition(d.tables.columns.FindId(QString::fromLatin1(name)));
    }
    static QString Cell(CQuoteboardApp& app, int row, int column)
    {
        return app.Frame()->View().Grid().GetItemText(row, column);
    }
    // Moves the simulated clock a second at a time until the condition holds.
    // A step's prices reach the list on its own link and show at the view's
    // next refresh, with nothing to say when; so each step gets a short wait
    // for the condition itself, over as soon as it holds.
    bool StepUntil(const std::function<bool()>& condition, int limitMs = kLimitMs)
    {
        return QTest::qWaitFor(
            [&] {
                if (condition())
                    return true;
                feed.step(1);
                return QTest::qWaitFor(condition, kStepWaitMs);
            },
            limitMs);
    }

    TestFeed feed;
    std::vector<std::unique_ptr<CQuoteboardApp>> apps;
};

} // namespace halvtest::quoteboard
