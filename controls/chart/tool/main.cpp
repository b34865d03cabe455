// charthist: one chart's history fetched through the chart's request thread
// from the local feed client, then its live bars as the thread builds them;
// or, with --png, its price pane drawn offscreen into a picture.

#include "common/feedquietnotice.h"
#include "controls/chart/engine/charthistrequest.h"
#include "controls/chart/engine/chartrequestmanager.h"
#include "controls/chart/panes/chartpanehost.h"
#include "controls/history/historytoolarguments.h"
#include "outside/chart2d/chart2d.h"

#include "feedwire/suiteconstants.h"
#include "platform/checkedfile.h"
#include "platform/commandline.h"
#include "platform/endsignals.h"
#include "platform/leadingnumber.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace halv;
using namespace halv::chart;

namespace {

constexpr int kCompleteLimitMs = 60000;
// Changes to the last row that fall between two polls come out as one "update" line with the
// newest values.
constexpr int kPollMs = 50;
constexpr const char* kDataKinds = "--data needs tick, minute, daily, weekly or monthly";

// Defaults and limits are repeated here by hand, such as 100 points, 1200x700 and the minute of
// kCompleteLimitMs, so a change to one of them needs the text changed too.
const char* const kHelp = // %1: the start-up key
    "Usage: charthist SYMBOL [options]\n"
    "Fetches a symbol's history from the local feed client through the chart's request thread.\n"
    "Once it is complete, prints every row as\n"
    "  row <i> <YYYY-MM-DD HH:MM:SS> <open> <high> <low> <close> <volume>\n"
    "and \"complete <rows>\", then follows the live trades until ended: \"update <i> ...\" when\n"
    "the last row changes, \"append <i> ...\" for a new row. The record keeps the newest rows\n"
    "only; when older ones leave it, \"dropped <n> kept <rows>\" comes first and the rows are\n"
    "numbered as kept. Prices are written with a point, whatever the locale.\n"
    "\n"
    "  --data KIND        tick, minute, daily, weekly or monthly (minute)\n"
    "  --interval MIN     bar interval of minute data in minutes (1)\n"
    "  --points N         rows to ask for, 0 for all (100)\n"
    "  --level1-port N    level-1 port on 127.0.0.1 (the registry's \"Level1Port\")\n"
    "  --lookup-port N    lookup port on 127.0.0.1 (the registry's \"LookupPort\")\n"
    "  --png FILE         once complete, draw the price pane into FILE (PNG) and exit\n"
    "  --size WxH         size of the picture (1200x700)\n"
    "  --zoom L           zoom level 0-10 of the picture (3)\n"
    "  --averages         the picture shows the three moving averages\n"
    "  --bands            the picture shows the Bollinger bands\n"
    "  -h, --help, --version\n"
    "\n"
    "Ports come from HKEY_CURRENT_USER \"%1\" (HALV_REGISTRY names\n"
    "another registry file). A feed that stops answering is said on standard error, and again\n"
    "when it answers; the run goes on. SIGTERM or SIGINT (Ctrl+C) ends the run. Exit status 0\n"
    "when it ends after the history came, 1 when the history does not complete within a minute\n"
    "or before the run is ended, a feed link is lost, the run ends while the feed does not\n"
    "answer or the picture cannot be saved, 2 for a bad command line.\n";

struct Shown {
    sHIST_DATA bar;
    int64_t volume = 0;
    bool operator==(const Shown& o) const
    {
        // Compares just what print writes for a row, so an "update" line appears only when
        // something in it differs.
        return bar.open == o.bar.open && bar.high == o.bar.high && bar.low == o.bar.low && bar.close == o.bar.close
               && bar.dateTime == o.bar.dateTime && volume == o.volume;
    }
};

struct Picture {
    QString file;
    QSize size{1200, 700};
    long zoom = CChartViewState::kDefaultZoomLevel;
    bool averages = false;
    bool bands = false;
};

// The price pane as the chart window shows it when the request completes,
// with the marker on a bar three quarters across and its values in the header.
bool SavePricePane(CChartHistRequest* record, int dataType, const Picture& picture)
{
    // The host is local: the pane lives only for this one picture. The record is borrowed from
    // main, which still releases it afterwards.
    ChartPaneSettings settings;
    settings.averagesShown = picture.averages;
    settings.bandsShown = picture.bands;
    CChartPaneHost host(settings, picture.size);
    host.ViewState() = CChartViewState(int(picture.zoom));
    CHistChartDrawManager& manager = host.DrawManager();
    manager.SetRequest(record);
    manager.SetDataType(dataType);
    manager.GetPriceChart().SetupPane();
    host.ViewState().OnFirstCompletion(record->GetRowCount());
    manager.OnRequestComplete();
    // The count is read after the completion calls above, which set up the view for the rows. With
    // 100 bars displayed the marker goes to point 75.
    const int displayed = host.ViewState().GetDisplayedCount();
    host.SetCursorPoint(displayed - displayed / 4);
    host.PaneControl(0)->SetMarkerPoint(host.CursorPoint());
    manager.GetPriceChart().UpdateHeader();
    // Made whole in memory first, then written as every document is: a
    // failed step leaves the old file as it was and says why.
    QByteArray png;
    QBuffer buffer(&png);
    // Preset for the first two steps below, which give no reason of their own when they fail;
    // WriteWhole gets the string to put its own reason in.
    QString why = QStringLiteral("the picture could not be made");
    if (!buffer.open(QIODevice::WriteOnly) || !host.Grab().save(&buffer, "PNG")
        || !CheckedFile::WriteWhole(picture.file, CheckedFile::Mode::Replace, png, &why)) {
        std::fprintf(stderr, "charthist: cannot save %s: %s\n", qPrintable(picture.file), qPrintable(why));
        return false;
    }
    std::printf("saved %s\n", qPrintable(picture.file));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine commandLine(argc, argv, QString::fromLatin1(kHelp).arg(kFeedStartupKey),
                                  QString::fromLatin1(kSuiteVersion));
    std::string symbol;
    std::string data = "minute";
    // The port ranges below begin at 1, so a port still 0 after reading means that the option was
    // not given.
    long interval = 1, points = 100, level1Port = 0, lookupPort = 0;
    const auto Usage = [&](const std::string& message) { return commandLine.fail(QString::fromStdString(message)); };
    Picture picture;
    std::string png, size;
    if (const auto status = HistoryToolArguments::Read(
            commandLine, argc, argv,
            {{"--interval", &interval, 1, 1440},
             {"--points", &points, 0, 10000000},
             {"--level1-port", &level1Port, 1, 65535},
             {"--lookup-port", &lookupPort, 1, 65535},
             {"--zoom", &picture.zoom, 0, CChartViewState::kZoomLevels - 1}},
            {{"--data", &data, kDataKinds}, {"--png", &png, "--png needs a file name"},
             {"--size", &size, "--size needs WIDTHxHEIGHT, each 10-8000"}},
            symbol, {{"--averages", &picture.averages}, {"--bands", &picture.bands}}))
        return *status;
    if (picture.averages && picture.bands)
        return Usage("--averages or --bands, not both");
    // An empty name would otherwise pass as no picture at all, and the run would print rows and
    // follow live trades instead of drawing.
    if (std::find(argv + 1, argv + argc, std::string_view("--png")) != argv + argc && png.empty())
        return Usage("--png needs a file name"); // given, but empty
    picture.file = QString::fromLocal8Bit(png.c_str());
    if (!size.empty()) {
        // Five digits at most keep toInt from overflowing; the upper limit is checked on the
        // numbers afterwards, so 9000x700 matches the pattern and is still refused.
        static const QRegularExpression kSize(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
        const auto match = kSize.match(QString::fromLatin1(size.c_str()));
        if (!match.hasMatch() || match.captured(1).toInt() > 8000 || match.captured(2).toInt() > 8000)
            return Usage("--size needs WIDTHxHEIGHT, each 10-8000");
        picture.size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    // The order of the rows matters: the position of the chosen kind, not its type, is what
    // SavePricePane hands to SetDataType. Daily is 2, for example.
    const struct {
        const char* name;
        int type;
    } kinds[] = {{"tick", kHTX}, {"minute", kHIX}, {"daily", kHDX}, {"weekly", kHWX}, {"monthly", kHMX}};
    int type = -1;
    // A name not in the table leaves type at -1, which ends the run as a bad command line.
    for (const auto& k : kinds)
        if (data == k.name)
            type = k.type;
    if (type < 0)
        return commandLine.fail(QString::fromLatin1(kDataKinds));
    if (const auto status = HistoryToolArguments::CheckSymbol(commandLine, symbol))
        return *status;

    const bool drawing = !picture.file.isEmpty();
    // A pipe would hang the save, a device would take the picture: what the
    // save would refuse is refused before the history is fetched.
    if (const QString refusal = drawing ? CheckedFile::Refusal(picture.file) : QString(); !refusal.isEmpty()) {
        std::fprintf(stderr, "charthist: cannot save the picture: %s\n", qPrintable(refusal));
        return 1;
    }
    // Must be set before the QApplication below is made, since Qt picks its platform plugin there.
    // A platform the user chose in the environment is kept.
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drawing needs the widget application; printing rows gets by with the core one and so needs
    // no display.
    const std::unique_ptr<QCoreApplication> app(drawing ? new QApplication(argc, argv)
                                                        : new QCoreApplication(argc, argv));
    CChartRequestManager manager;
    manager.SetPorts(static_cast<unsigned short>(level1Port), static_cast<unsigned short>(lookupPort));
    manager.StartThread();
    // The record is filled in completely before AddRequest hands it to the manager, whose thread
    // already runs. It stays in use by the lambdas below until Release at the end.
    auto* record = new CChartHistRequest;
    record->SetSymbol(symbol);
    record->SetDataDirection("1");
    record->SetMaxDatapoints(int(points));
    // The option is in minutes and the request in seconds, so 5 becomes 300.
    record->SetInterval(int(interval) * 60);
    record->SetPriceFormatCode(0); // from the first price, as the feed formats it
    record->SetRequestType(type);
    manager.AddRequest(record);
    manager.SendHistoryRequest(record);

    // Relies on the weekly and monthly types numbering above daily, and tick and minute below it.
    // The volume of a row comes from a different getter for the two groups.
    const bool days = type >= kHDX;
    auto read = [&](int i) {
        Shown s;
        record->GetBar(i, s.bar);
        s.volume = days ? record->GetTotalVolumeAt(i) : record->GetSizeAt(i);
        return s;
    };
    auto print = [&](const char* what, int i, const Shown& s) {
        // Price format codes above 10 carry the number of decimals: 12 prints two, while 10 or
        // less prints none.
        const int decimals = std::max(0, record->GetPriceFormatCode() - 10);
        std::fputs(CFormat("%s %d %s %.*f %.*f %.*f %.*f %lld\n", what, i,
                           s.bar.dateTime.Format("%Y-%m-%d %H:%M:%S").c_str(), decimals, s.bar.open, decimals,
                           s.bar.high, decimals, s.bar.low, decimals, s.bar.close, static_cast<long long>(s.volume))
                       .c_str(),
                   stdout);
    };

    // Counts as failed until the history has come, so whatever ends the loop earlier gives exit
    // status 1.
    int rc = 1;
    bool complete = false;
    // Rows shown so far and rows that had left the record then, in numbers
    // that count the rows that left: at the bound the count stays.
    int64_t shownEnd = 0, shownDropped = 0;
    Shown lastShown;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    // Runs on the main thread from the event loop and works in two stages: it waits for
    // completion, prints or draws once, then compares the record with what was shown last at each
    // poll. The locals it captures by reference outlive the loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (manager.IsLinkLost()) {
            std::fprintf(stderr, "charthist: the link to the feed client is lost\n");
            rc = 1; // also after the history came: the run failed
            QCoreApplication::exit(1);
            return;
        }
        if (!complete) {
            if (!record->IsComplete()) {
                if (clock.elapsed() > kCompleteLimitMs) {
                    std::fprintf(stderr, "charthist: the history did not complete\n");
                    QCoreApplication::exit(1);
                }
                return;
            }
            complete = true;
            rc = 0;
            if (drawing) {
                const int dataType = int(std::find_if(std::begin(kinds), std::end(kinds),
                                                      [&](const auto& k) { return k.type == type; })
                                         - std::begin(kinds));
                rc = SavePricePane(record, dataType, picture) ? 0 : 1;
                std::fflush(stdout);
                QCoreApplication::exit(rc);
                return;
            }
            // One extent serves the loop, the "complete" line and the starting marks, so the three
            // agree. Rows that arrive meanwhile lie past shownEnd and come out as "append" at a
            // later poll.
            const CChartHistRequest::Extent extent = record->GetExtent();
            for (int i = 0; i < extent.rows; ++i)
                print("row", i, lastShown = read(i));
            std::printf("complete %d\n", extent.rows);
            // Output to a pipe is buffered, so without the flush a reader would not see the rows
            // while the run waits for trades.
            std::fflush(stdout);
            shownEnd = extent.End();
            shownDropped = extent.dropped;
            return;
        }
        const CChartHistRequest::Extent extent = record->GetExtent();
        if (extent.dropped > shownDropped) {
            std::printf("dropped %lld kept %d\n", static_cast<long long>(extent.dropped - shownDropped), extent.rows);
            shownDropped = extent.dropped;
        }
        // Turns the number of the last shown row into its present index. With 100 rows shown and a
        // full record that then takes one more, dropped is 1 and the index 98; the new row, number
        // 100, is appended as 99.
        const int64_t lastIndex = shownEnd - 1 - extent.dropped;
        // The index is negative when nothing was shown yet or when the last shown row has itself
        // left the record; there is then nothing to update.
        if (lastIndex >= 0 && lastIndex < extent.rows) {
            const Shown now = read(int(lastIndex));
            // The update comes before any append, so a row's final values are printed before the
            // row that follows it.
            if (!(now == lastShown))
                print("update", int(lastIndex), lastShown = now);
        }
        // Starting at the larger of the two skips rows that came and left between two polls, whose
        // index would be negative.
        for (int64_t row = std::max(shownEnd, extent.dropped); row < extent.End(); ++row)
            print("append", int(row - extent.dropped), lastShown = read(int(row - extent.dropped)));
        // Never moves back, so a row once printed is not appended a second time.
        shownEnd = std::max(shownEnd, extent.End());
        std::fflush(stdout);
    });
    FeedQuietNotice quiet(QStringLiteral("charthist"));
    // With poll as the context object, Qt runs the lambda on the main thread even if the signal is
    // emitted on another one.
    QObject::connect(&manager, &CChartRequestManager::QuietChanged, &poll, [&] { quiet.Tell(manager.QuietSeconds()); });
    // Killed or interrupted, it ends as a run that ends by itself: 0 after
    // the history came, unless the feed does not answer.
    const EndSignals ending;
    poll.start(kPollMs);
    const int loop = QCoreApplication::exec();
    // Tells an end by signal from the exits inside the poll, which have printed their own message.
    if (ending.Received() && !complete)
        std::fprintf(stderr, "charthist: ended before the history was complete\n");
    // A failure already recorded stays: a run ended by signal before completion keeps 1 even if
    // the loop returns 0. Only a good run takes the loop's status or, when that is 0, the
    // notice's.
    if (rc == 0)
        rc = loop != 0 ? loop : quiet.EndStatus();
    // The event loop has ended, so the poll can no longer run and read the record. It must not be
    // touched after Release.
    manager.RemoveRequest(record);
    manager.Release(record);
    manager.StopThread();
    return rc;
}
