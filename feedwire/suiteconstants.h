#pragma once

// The suite's constants: its version, its product names, the feed link's
// fixed numbers and the registry key paths that several programs share, or a
// client and nyrolink both. Spelled here only.

#include <QString>

#include <cstddef>

// A macro as well, so that it can be glued into the embedded version marker.
#define HALV_SUITE_VERSION "2.11.5.0"

namespace halv {

inline constexpr const char* kSuiteVersion = HALV_SUITE_VERSION;
// As users read it, and as the service's pages and the feed client take it.
inline constexpr const char* kProductName = "Halv Nyro";
inline constexpr const char* kProductNameForUrls = "Halv_Nyro";

// The feed's "S,IP" server list: its entries, counted from 0 (the main
// program's "Server%02d" keys count from 1), and the ones the feed's own
// servers take.
inline constexpr int kServerListSize = 12;
inline constexpr int kMailRelayServerEntry = 5;
inline constexpr int kScanLoginServerEntry = 9;

// The service's scrambled address, in the upgrade hosts' sixth line and in
// the scan login reply: the group at column 4 * j holds byte
// kAddressGroupOrder[j] of the dotted IPv4 address, its digits reversed.
inline constexpr int kAddressGroupOrder[4] = {2, 0, 3, 1};
// The mark a scan login reply carries: the level-1 port of the feed whose
// server sent it, reduced by this.
inline constexpr int kScanLoginMarkModulus = 10000;

// The upgrade hosts' two fixed ports; tests name others in these values of
// kSuiteUpgradeKey.
inline constexpr quint16 kUpgradeFirstPort = 60020;
inline constexpr quint16 kUpgradeSecondPort = 5020;
// What the upgrade check asks the version server, without its line end.
inline constexpr char kVersionRequest[] = "v,halvnyro";

// What a feed link keeps of its sends while its peer takes none: a 100,000-
// symbol watch request is some 1 MB. Past it, or with bytes waiting this long
// and none taken (a peer on this machine takes them in milliseconds), the
// link has stalled.
inline constexpr std::size_t kMaxUnsentBytes = 4 << 20;
inline constexpr int kSendStallMs = 10000;
// Silence never ends a feed link: a feed tells the time at a pace of its
// own, or never, and a still market sends nothing. A link that has received
// nothing for kQuietAskMs asks its peer a question the peer answers (again
// after each such silence, one short line each time); with nothing at all
// since, kUnansweredMs after its last line it is shown stale (the link
// kept), the seconds told again every kUnansweredTellMs, until the next line
// makes it live again (feedwire/feedsilence.h).
inline constexpr int kQuietAskMs = 20000;
inline constexpr int kUnansweredMs = 30000; // a live feed answers in well under the 10 s after the question
inline constexpr int kUnansweredTellMs = 5000;
// The questions: the level-1 port answers this with an "S,STATS," line, the
// level-2 port a name request (this letter, a maker's id and "\n") with an
// "M" line.
inline constexpr char kRequestStatsLine[] = "S,REQUEST STATS\r\n";
inline constexpr char kMakerNameRequest = 'm';
// A window showing live data paints at most this often: a busy symbol sends
// hundreds of lines a second, and a paint for each spends a core on figures
// no eye can follow. The last line is always painted.
inline constexpr int kLivePaintMs = 40;

// A feed link's receive buffer: the longest line its clients keep, its line
// end and a NUL. Every line sent on the level-1 and level-2 ports fits it.
inline constexpr int kFeedLineBuffer = 4096;
inline constexpr int kMaxFeedLineBytes = kFeedLineBuffer - 2;

// HKEY_CURRENT_USER key paths.
inline const QString kFeedKey = QStringLiteral("Software\\Halv\\NyroFeed");
// The service's server list as the main program keeps it: one subkey
// "Server%02d" per entry, values "IP" and "Port".
inline const QString kServersIPAndPortsKey = QStringLiteral("Software\\Halv\\NyroFeed\\ServersIPAndPorts");
inline const QString kServerIPValue = QStringLiteral("IP");
inline const QString kServerPortValue = QStringLiteral("Port");
inline const QString kFeedStartupKey = QStringLiteral("Software\\Halv\\NyroFeed\\Startup");
// The login the feed client serves, under its start-up key (and the suite's).
inline const QString kLoginValue = QStringLiteral("Login");
// Which session the feed client's simulated exchange runs: "auto", "real" or "demo".
inline const QString kSessionHoursValue = QStringLiteral("SessionHours");
// The demo session the feed client last ran, so a restart goes on with it.
inline const QString kDemoSessionValue = QStringLiteral("DemoSession");
// The instruments that demo session streamed, and since when, so a restart serves their trades again as they were.
inline const QString kDemoStreamedValue = QStringLiteral("DemoStreamed");
// Its parts, each "date,seed,SYMBOL:us,...": the value names are this and the part's number from 1.
inline const QString kDemoStreamedPartValue = QStringLiteral("DemoStreamedPart");
// The weekdays the feed served before the session's date, as DemoSession and DemoStreamed noted them: a start on a
// later day serves those days' trades as they were served. Each day has a slot: the value names are these and the
// slot's number from 1; the names alone hold the one day an earlier version kept.
inline const QString kDemoPastSessionValue = QStringLiteral("DemoPastSession");
inline const QString kDemoPastStreamedValue = QStringLiteral("DemoPastStreamed");
// The headlines the feed client kept (today's and the day before's), so a restart serves each story id as it was.
inline const QString kDemoNewsValue = QStringLiteral("DemoNews");
// Its parts: the value names are this and the part's number from 1.
inline const QString kDemoNewsPartValue = QStringLiteral("DemoNewsPart");
inline const QString kSuiteKey = QStringLiteral("Software\\Halv\\HalvNyro");
inline const QString kSuiteStartupKey = QStringLiteral("Software\\Halv\\HalvNyro\\Startup");
inline const QString kSuiteInterfaceKey = QStringLiteral("Software\\Halv\\HalvNyro\\Interface");
inline const QString kSuiteUpgradeKey = QStringLiteral("Software\\Halv\\HalvNyro\\Upgrade");
inline const QString kUpgradeFirstPortValue = QStringLiteral("FirstPort");
inline const QString kUpgradeSecondPortValue = QStringLiteral("SecondPort");
inline const QString kApplicationsKey = QStringLiteral("Software\\Halv\\HalvNyro\\Applications");
inline const QString kLoginKey = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Login");
// The watch-list program's key, and the value there naming the lists folder.
inline const QString kQuoteboardKey = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\Quoteboard");
inline const QString kMyWatchListsValue = QStringLiteral("My Watch Lists");
// Where the news launcher hands a symbol to a running news program.
inline const QString kNewsKey = QStringLiteral("Software\\Halv\\HalvNyro\\Applications\\News");

} // namespace halv
