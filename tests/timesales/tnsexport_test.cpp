// Print and Save to File of the time-and-sales window against nyrolink: the
// file holds exactly the rows the list shows, in every option, filtered
// lists export their rows only, rows arriving during an export are neither
// written twice nor lost, and a small list prints to a PDF.
#include "controls/timesales/engine/tnsdatastore.h"
#include "controls/timesales/window/listdlg.h"
#include "controls/timesales/window/timeandsalesctrl.h"

#include "outside/corewell/corewell.h"
#include "outside/latticor/halvgridctrl.h"
#include "platform/dialogs.h"
#include "platform/modalwatcher.h"
#include "support/testenv.h"
#include "support/testfeed.h"
#include "tnswindowhost.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

using namespace halv;
using namespace halv::timesales;

namespace {

struct TNSExport : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        Corewell::IsSuiteRunning(0);
        ASSERT_TRUE(window.open("ibm"));
        list = window.list;
        ASSERT_GT(list->Grid()->GetRowCount(), 2);
    }
    // What the list shows, as the file should hold it.
    QByteArray shown(char delimiter, bool names) const
    {
        CHalvGridCtrl* grid = list->Grid();
        QByteArray text;
        for (int row = names ? 0 : 1; row < grid->GetRowCount(); ++row) {
            for (int col = 0; col < grid->GetColumnCount(); ++col) {
                if (col > 0)
                    text += delimiter;
                text += grid->GetItemText(row, col).toUtf8();
            }
            text += "\r\n";
        }
        return text;
    }
    // Save to File with the options dialog answered and the file chosen.
    void save(const QString& path, bool tab, bool names, bool append)
    {
        DialogScript script;
        script.answerFile(path);
        ModalWatcher::onNextModal([=](QWidget* dialog) {
            auto click = [dialog](int id) { dialog->findChild<QAbstractButton*>(QString::number(id))->click(); };
            click(tab ? 259 : 258);
            click(append ? 260 : 261);
            if (names)
                click(262);
            click(IDOK);
        });
        list->Command(205)->trigger();
        EXPECT_EQ(script.count(DialogKind::SaveFile), 1);
        EXPECT_EQ(script.count(DialogKind::MessageBox), 0) << (script.last() ? script.last()->text.toStdString() : "");
        EXPECT_EQ(list->StatusText(0), "Delimited file saved");
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    int column(const char* title) const { return window.column(title); }

    halvtest::TestFeed feed;
    halvtest::TnsWindowHost window;
    CListDlg* list = nullptr;
    QTemporaryDir dir;
};

} // namespace

TEST_F(TNSExport, SaveToFileCommaTabNamesAppendAndOverwrite)
{
    const QString csv = dir.filePath("IBMTS.csv");
    save(csv, false, false, false);
    EXPECT_EQ(read(csv), shown(',', false));
    save(csv, false, true, true);
    save(csv, false, true, true);
    EXPECT_EQ(read(csv), shown(',', false) + shown(',', true) + shown(',', true));
    save(csv, false, true, false);
    EXPECT_EQ(read(csv), shown(',', true));

    const QString txt = dir.filePath("IBMTS.txt");
    save(txt, true, true, false);
    EXPECT_EQ(read(txt), shown('\t', true));
}

TEST_F(TNSExport, AFilteredListExportsOnlyItsRows)
{
    CTNSDataStore* store = list->Store();
    const int all = store->GetRowCount();
    const int price = column("Price");
    ASSERT_GE(price, 0);
    // The median price splits the rows.
    std::vector<double> prices;
    for (int row = 1; row <= all; ++row)
        prices.push_back(list->Grid()->GetItemText(row, price).toDouble());
    std::sort(prices.begin(), prices.end());
    const double median = prices[prices.size() / 2];
    list->ApplyFilterConditions({"Price"}, {CTNSDataStore::Greater}, {QString::number(median)}, true);
    ASSERT_TRUE(list->IsFiltering());
    list->OnTimer();
    const int kept = store->GetRowCount();
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, all);
    ASSERT_EQ(list->Grid()->GetRowCount(), kept + 1);

    const QString csv = dir.filePath("filtered.csv");
    save(csv, false, false, false);
    const QList<QByteArray> lines = read(csv).split('\n');
    EXPECT_EQ(lines.size(), kept + 1); // the last is empty
    for (int i = 0; i < kept; ++i)
        EXPECT_GT(lines[i].split(',')[price].toDouble(), median) << lines[i].constData();
}

TEST_F(TNSExport, RowsArrivingDuringAnExportAreWrittenOnce)
{
    // A list filled to its bound, then live rows appended by another thread,
    // as the request thread does, for as long as the export runs: a full
    // store would drop its oldest rows while they are written.
    CTNSDataStore* store = list->Store();
    TNS_TRADE_RECORD record;
    store->GetRow(store->GetLastIndex(), record);
    unsigned tickId = 1000000;
    const int filled = store->RowLimit() - store->GetRowCount();
    for (int i = 0; i < filled; ++i) {
        record.tickId = ++tickId;
        store->AppendRow(record);
    }
    list->OnTimer();
    const int rows = list->Grid()->GetRowCount() - 1;
    ASSERT_EQ(rows, store->GetRowCount());
    ASSERT_EQ(rows, store->RowLimit());

    std::atomic<bool> done{false};
    std::atomic<unsigned> liveId{tickId};
    std::thread live([&] {
        // From the moment the writing froze the rows.
        while (!done && store->GetViewOffset() == -1)
            std::this_thread::yield();
        TNS_TRADE_RECORD r = record;
        while (!done && liveId < tickId + 100000) {
            r.tickId = ++liveId;
            store->AppendRow(r);
        }
    });
    const QString csv = dir.filePath("live.csv");
    save(csv, false, false, false);
    done = true;
    live.join();
    ASSERT_GT(liveId.load(), tickId) << "rows arrived during the export";

    const int id = column("TickID");
    ASSERT_GE(id, 0);
    QList<QByteArray> lines = read(csv).split('\n');
    lines.removeLast();
    // Every row the list held when the writing began, newest first, each once:
    // the appended ticks run down one by one without a gap, a repeat or a hole.
    EXPECT_EQ(lines.size(), rows);
    std::vector<unsigned> ids;
    for (const QByteArray& line : lines)
        ids.push_back(line.split(',')[id].trimmed().toUInt());
    const size_t appended = size_t(std::count_if(ids.begin(), ids.end(), [](unsigned v) { return v > 1000000; }));
    ASSERT_EQ(appended, size_t(filled));
    for (size_t i = 0; i + 1 < appended; ++i)
        ASSERT_EQ(ids[i], ids[i + 1] + 1) << "at line " << i;
    EXPECT_EQ(ids[appended - 1], 1000001u);
    EXPECT_LT(ids.front(), liveId.load()) << "rows that came after the writing began are left out";
    EXPECT_EQ(store->GetViewOffset(), -1) << "the list follows the newest row again";
    // The next row brings the store back to its bound.
    record.tickId = liveId + 1;
    store->AppendRow(record);
    EXPECT_EQ(store->GetRowCount(), store->RowLimit());
}

TEST_F(TNSExport, ASmallListPrintsToAPdf)
{
    const QString pdf = halvtest::outputDir() + "/tns_print.pdf";
    QFile::remove(pdf);
    DialogScript script;
    script.answerPrint(pdf);
    list->Command(206)->trigger();
    ASSERT_EQ(script.count(DialogKind::Print), 1);
    EXPECT_TRUE(read(pdf).startsWith("%PDF"));
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

TEST_F(TNSExport, AnEmptyListSaysSo)
{
    list->Store()->SetFilter({"Price"}, {CTNSDataStore::Less}, {"0"}, true, true);
    list->Store()->ApplyFilter();
    list->OnTimer();
    ASSERT_EQ(list->Grid()->GetRowCount(), 1);
    DialogScript script;
    list->Command(205)->trigger();
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, "List is empty");
    EXPECT_EQ(script.count(DialogKind::SaveFile), 0);
}
