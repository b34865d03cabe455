/*
 * Turns the command line and the stored start-up values into the settings a feed run starts with.
 * The parser walks the arguments once, writes each checked value into its field and marks the
 * ports and the session hours that were given. The two registry readers use those marks to leave
 * such settings alone, so parsing has to come first. A bad argument or a bad stored port ends in a
 * false result with a message, while bad stored hours only give a warning. The help text takes its
 * port, version and memory defaults from shared constants, and its other numbers are written out
 * by hand.
 */
#include "nyrolink/feedoptions.h"

#include "nyrolink/startupports.h"

#include "feedwire/feedports.h"
#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"

#include <QDateTime>

namespace nyro {

namespace {
// "Level1Port, 5009"
QString portHelp(halv::FeedPort port)
{
    // The table entry supplies the default port, not the one in use, so the help reads the same
    // whatever the registry or the command line says.
    const halv::FeedPorts::Entry& e = halv::FeedPorts::entry(port);
    // The first arg() fills %1, the lowest marker left, and the second then fills %2.
    return QStringLiteral("%1, %2").arg(QString::fromLatin1(e.valueName)).arg(e.defaultPort);
}
} // namespace

// Builds the whole help as one literal with numbered markers. The defaults of --seed, --rate,
// --news-interval, --tick-days, --max-queue, --login and --account are typed into the text, so
// changing one of those fields in the header means changing it here too.
QString FeedOptions::helpText()
{
    // The nine strings of the first arg() call replace %1 to %9 in a single pass, in the order
    // they are passed: the start-up key, the four ports, the suite version, the upgrade key, then
    // the history and memory megabytes. %10 is read as marker ten, not as %1 followed by a zero,
    // and so is left for the second arg(). A new marker has to keep this numbering and order.
    return QStringLiteral(
        "Usage: nyrolink [options]\n"
        "The simulated local feed client and market. It listens on 127.0.0.1 only.\n"
        "\n"
        "Ports: read from the registry, HKEY_CURRENT_USER \"%1\",\n"
        "text values \"Level1Port\", \"Level2Port\", \"LookupPort\" and \"AdminPort\", where the\n"
        "clients read them; a missing value is written back with its default. These options\n"
        "override a value for this run without writing it. A value that is not a number\n"
        "(it reads as port 0) stops nyrolink with a message:\n"
        "  --level1-port N        level-1 quotes, fundamentals and headlines (%2)\n"
        "  --level2-port N        level-2 books (%3)\n"
        "  --lookup-port N        lookup tables SLM, SST, STC, symbol search SSS and history\n"
        "                         HTX HTD HTT HIX HID HIT HDX HDT HWX HMX, headlines NHL, stories\n"
        "                         NST and story counts \"NSC,SYM:SYM,x,,YYYYMMDD\" (%4)\n"
        "  --admin-port N         admin status and connect/disconnect (%5)\n"
        "\n"
        "Market:\n"
        "  --seed N               seed of the price walks (1); same seed, same commands, same lines\n"
        "  --rate N               level-1 updates a second over all watched symbols (200);\n"
        "                         0 streams as fast as the clients read\n"
        "  --symbols N            instruments at least (the usual market has about 7,000):\n"
        "                         equities are added after all the others; 100000 at most\n"
        "  --start \"YYYY-MM-DD HH:MM:SS\"  session date and Eastern time (now; 2024-01-05 09:30:00 with\n"
        "                         --manual-clock)\n"
        "  --hours auto|real|demo which session a live start runs; the exchange keeps US Eastern\n"
        "                         Time whatever the machine's zone. real: the exchange's hours\n"
        "                         (09:30-16:00 ET on weekdays; outside them the market is closed:\n"
        "                         before an open, after a close and on a weekend that day's\n"
        "                         session, closed).\n"
        "                         demo: a moving market, the latest weekday from 10:00 ET on.\n"
        "                         auto (default): real while the exchange is open, demo otherwise.\n"
        "                         Without the option, registry value \"SessionHours\" of the key\n"
        "                         above decides, as when the main program starts nyrolink\n"
        "  --machine-time \"YYYY-MM-DD HH:MM:SS\"  a live start as if the machine's clock (in its\n"
        "                         own zone) showed this\n"
        "  --news-interval S      simulated seconds between headlines (60); 0 for none\n"
        "  --history-mb MB        memory for the session's trades, all symbols together (%8);\n"
        "                         past it the trades of symbols nobody watches go first,\n"
        "                         then the oldest trades\n"
        "  --memory-mb MB         memory for the session's trades and the output waiting for\n"
        "                         level-1 clients, together (%9); past it the clients with the\n"
        "                         most waiting drop their oldest updates first\n"
        "  --lookup-mb MB         memory for the replies waiting for lookup clients, all\n"
        "                         together (%10); past it the client holding the most\n"
        "                         is given up\n"
        "  --max-files N          open files the feed may hold (the system's hard limit);\n"
        "                         past it new clients are refused with a message\n"
        "  --tick-days N          calendar days of tick history, today included (10); minute\n"
        "                         bars reach back 40 trading days, daily bars twenty years\n"
        "  --manual-clock         time stands still until a client sends \"X,STEP,n\" on the\n"
        "                         admin or level-1 port: n seconds pass, in each every watched\n"
        "                         symbol updates once; the answer \"X,STEPPED,n,HH:MM:SS\" follows\n"
        "                         that step's lines. \"X,NEWS,SYM:SYM,text\" on the same ports\n"
        "                         publishes a headline now, answered \"X,NEWSED,<story id>\";\n"
        "                         one whose news line would not fit a feed line is an error.\n"
        "                         Without this option X lines are errors.\n"
        "\n"
        "Service:\n"
        "  --start-disconnected   start with the service link down (admin reports \",Not Connected,\")\n"
        "  --login TEXT           login id sent in S,STATS (halvdemo)\n"
        "  --account TEXT         account field sent in S,CUST (100001)\n"
        "  --server-port I=PORT   port of entry I (0-11) of the S,IP server list (60020+I);\n"
        "                         entry 5 is the mail relay, entry 9 the scan login\n"
        "  --mailbox DIR          the mail relay files each request whose first line is\n"
        "                         \"<login>,<account>\" as DIR/mail-<n>.txt (without that line)\n"
        "                         and answers OK; others, and a mail that cannot be filed\n"
        "                         whole (a full disk), get E,!REFUSED!. Nothing is mailed.\n"
        "  --max-queue BYTES      output a client may leave unread before its oldest\n"
        "                         updates are dropped (8388608)\n"

        "  --upgrade-version V    newest suite version the version server reports (%6);\n"
        "                         the upgrade hosts listen on 60020 and 5020, or on the ports\n"
        "                         \"FirstPort\" and \"SecondPort\" of \"%7\"\n"
        "\n"
        "Tests:\n"
        "  --hold-history         history replies wait until a lookup client sends \"X,RELEASE\"\n"
        "  --clock-speed N        a live run's clock goes N times as fast as the machine's (1,\n"
        "                         at most 1000000): a night or a weekend passes in seconds\n"
        "  --log FILE             appends every client line to FILE (a file, not a pipe, a\n"
        "                         device or a read-only file): port, connection, line\n"
        "\n"
        "  -product NAME -version V   accepted as the main program passes them\n"
        "  -h, --help             this text\n"
        "  --version              nyrolink's own version\n"
        "\n"
        "Admin port commands: \"S,CONNECT\" brings the service link up, \"S,DISCONNECT\" takes\n"
        "it down; every admin client is sent the new status line. A second nyrolink started\n"
        "while one listens on the same level-1 port (and answers on its admin port) exits at\n"
        "once with status 0; another program on the level-1 port stops it with a message.\n")
        .arg(halv::kFeedStartupKey, portHelp(halv::FeedPort::Level1), portHelp(halv::FeedPort::Level2),
             portHelp(halv::FeedPort::Lookup), portHelp(halv::FeedPort::Admin),
             QString::fromLatin1(halv::kSuiteVersion), halv::kSuiteUpgradeKey, QString::number(MarketEngine::kDefaultHistoryMb), QString::number(MarketEngine::kDefaultMemoryMb))
        .arg(kDefaultLookupMb);
}

namespace {

// Reads a decimal port number and leaves out untouched when it refuses the text. Empty text,
// letters and negative numbers fail the conversion; 0 and 65536 convert but fall outside 1-65535.
bool toPort(const QString& text, quint16* out)
{
    bool ok = false;
    // Read into a wider type first, so that 65536 is seen as too large; narrowed straight to 16
    // bits it would become 0, and 65537 would become 1.
    const uint v = text.toUInt(&ok);
    if (!ok || v == 0 || v > 65535)
        return false;
    *out = quint16(v);
    return true;
}

} // namespace

// Handles one option per round, by an exact and case-sensitive match of its name. When an option
// is given twice the later value replaces the earlier one. After a false result the fields may be
// partly changed, since options before the bad one are already stored and a failed number
// conversion has overwritten its own field.
bool FeedOptions::parse(const QStringList& args, QString* error)
{
    // Lets each check below leave with one statement: it stores the message when the caller passed
    // somewhere to put it, and gives the false that parse returns.
    auto fail = [&](const QString& m) {
        if (error)
            *error = m;
        return false;
    };
    // The loop needs an index because an option that takes a separate value moves i past it;
    // otherwise the value would be read as the next option.
    for (int i = 0; i < args.size(); ++i) {
        QString a = args[i];
        QString value;
        const bool hasValue = i + 1 < args.size();
        // Takes the next argument as the value, whatever it looks like. With "--rate -5" the text
        // "-5" therefore reaches the range check of --rate instead of being treated as an option.
        auto take = [&]() -> bool {
            if (!hasValue)
                return false;
            value = args[++i];
            return true;
        };
        // "--name=value" works as well as "--name value".
        const int eq = a.startsWith(QLatin1String("--")) ? a.indexOf(QLatin1Char('=')) : -1;
        bool inlineValue = false;
        // Only the first equals sign splits, so "--server-port=5=7000" gives the name
        // "--server-port" and the value "5=7000". Arguments with a single dash are not split,
        // which leaves "-product NAME" as the only spelling with one dash.
        if (eq > 0) {
            value = a.mid(eq + 1);
            a = a.left(eq);
            inlineValue = true;
        }
        // An inline value wins and the next argument stays where it is. An empty one, as in
        // "--seed=", still counts as given, so the check of the option has to refuse it. Call this
        // once per option: a second call could swallow a further argument.
        auto need = [&]() { return inlineValue || take(); };

        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            helpAsked = true;
            // Leaves at once: options before this one are already stored, and those after it are
            // not looked at, so even a wrong one there raises no error.
            return true;
        } else if (a == QLatin1String("--version") && !inlineValue) {
            // Reached only by the bare "--version". With an inline value the name matches no
            // branch and ends as an unknown option, and "-version" with one dash is a different
            // option that takes a text.
            versionAsked = true;
            return true;
        } else if (a == QLatin1String("--level1-port") || a == QLatin1String("--level2-port") ||
                   a == QLatin1String("--lookup-port") || a == QLatin1String("--admin-port")) {
            // The number picks the same port in the array below, in portGiven and in
            // readRegistryPorts, so the order level 1, level 2, lookup, admin has to agree in all
            // three.
            const int which = a == QLatin1String("--level1-port") ? 0 : a == QLatin1String("--level2-port") ? 1
                            : a == QLatin1String("--lookup-port") ? 2 : 3;
            quint16* ports[4] = {&level1Port, &level2Port, &lookupPort, &adminPort};
            if (!need() || !toPort(value, ports[which]))
                return fail(QStringLiteral("%1 needs a port number 1-65535").arg(a));
            // Set only once the number was accepted; it keeps readRegistryPorts from replacing the
            // port with the stored one.
            portGiven[which] = true;
        } else if (a == QLatin1String("--seed")) {
            bool ok = false;
            // The comma runs the conversion first and then makes !ok the result, so ok is tested
            // only after it has been set. When no value is there, the || stops before the
            // conversion. The numeric options below use the same form and add their range checks
            // behind it.
            if (!need() || (seed = value.toULongLong(&ok), !ok))
                return fail(QStringLiteral("--seed needs a number"));
        } else if (a == QLatin1String("--rate")) {
            bool ok = false;
            // Zero has to pass here, because it is the setting for streaming as fast as the
            // clients read.
            if (!need() || (rate = value.toInt(&ok), !ok) || rate < 0)
                return fail(QStringLiteral("--rate needs a number >= 0"));
        } else if (a == QLatin1String("--symbols")) {
            bool ok = false;
            if (!need() || (symbols = value.toInt(&ok), !ok) || symbols < 0 || symbols > 100000)
                return fail(QStringLiteral("--symbols needs a number 0-100000"));
        } else if (a == QLatin1String("--news-interval")) {
            bool ok = false;
            if (!need() || (newsInterval = value.toInt(&ok), !ok) || newsInterval < 0)
                return fail(QStringLiteral("--news-interval needs a number >= 0"));
        } else if (a == QLatin1String("--history-mb")) {
            bool ok = false;
            // The shift binds tighter than the comparison, so the upper limit is 1048576
            // megabytes: that number is accepted and 1048577 is refused. The other two memory
            // options share this limit.
            if (!need() || (historyMb = value.toInt(&ok), !ok) || historyMb < 1 || historyMb > 1 << 20)
                return fail(QStringLiteral("--history-mb needs a number of megabytes >= 1"));
        } else if (a == QLatin1String("--max-queue")) {
            bool ok = false;
            // Converted as 64 bits to match the field, so a queue of more than 2 GB can be asked
            // for.
            if (!need() || (maxQueue = value.toLongLong(&ok), !ok) || maxQueue < 4096)
                return fail(QStringLiteral("--max-queue needs a byte count >= 4096"));
        } else if (a == QLatin1String("--lookup-mb")) {
            bool ok = false;
            if (!need() || (lookupMb = value.toInt(&ok), !ok) || lookupMb < 1 || lookupMb > 1 << 20)
                return fail(QStringLiteral("--lookup-mb needs a number of megabytes >= 1"));
        } else if (a == QLatin1String("--max-files")) {
            bool ok = false;
            // A typed 0 is refused; the default 0, which stands for the system's hard limit, is
            // had by leaving the option out.
            if (!need() || (maxFiles = value.toInt(&ok), !ok) || maxFiles < 32)
                return fail(QStringLiteral("--max-files needs a number >= 32"));
        } else if (a == QLatin1String("--memory-mb")) {
            bool ok = false;
            if (!need() || (memoryMb = value.toInt(&ok), !ok) || memoryMb < 1 || memoryMb > 1 << 20)
                return fail(QStringLiteral("--memory-mb needs a number of megabytes >= 1"));
        } else if (a == QLatin1String("--start")) {
            if (!need())
                return fail(QStringLiteral("--start needs \"YYYY-MM-DD HH:MM:SS\""));
            // Kept as text without a check of its form, so code that uses it has to parse it and
            // deal with text that is no date.
            start = value;
        } else if (a == QLatin1String("--hours")) {
            if (!need() || !ExchangeClock::parseHours(value, &hours))
                return fail(QStringLiteral("--hours needs auto, real or demo"));
            // Marks even a typed "auto" as given, so that it overrides a stored "real" or "demo".
            hoursGiven = true;
        } else if (a == QLatin1String("--machine-time")) {
            // The date is built only to test the text: a wrong layout or a day such as 2024-02-30
            // is refused. The text itself is what gets stored.
            if (!need() || !QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
                return fail(QStringLiteral("--machine-time needs \"YYYY-MM-DD HH:MM:SS\""));
            machineTime = value;
        } else if (a == QLatin1String("--login")) {
            if (!need())
                return fail(QStringLiteral("--login needs a text"));
            login = value;
        } else if (a == QLatin1String("--account")) {
            if (!need())
                return fail(QStringLiteral("--account needs a text"));
            account = value;
        } else if (a == QLatin1String("--server-port")) {
            // A missing value becomes an empty list, which takes the same error path as a
            // malformed one.
            const QStringList kv = need() ? value.split(QLatin1Char('=')) : QStringList();
            bool ok = false;
            // ok can turn true only when there are exactly two parts, and the test below checks it
            // before it touches kv[1]. For "5=7000" idx is 5 and the port 7000; for "5" or "5=7=1"
            // idx stays -1 and ok false.
            const int idx = kv.size() == 2 ? kv[0].toInt(&ok) : -1;
            quint16 port = 0;
            if (!ok || idx < 0 || idx > 11 || !toPort(kv[1], &port))
                return fail(QStringLiteral("--server-port needs I=PORT with I 0-11"));
            // Stores just the entries that were named, so an index missing from the map means its
            // default port.
            serverPorts[idx] = port;
        } else if (a == QLatin1String("--upgrade-version")) {
            if (!need() || value.isEmpty())
                return fail(QStringLiteral("--upgrade-version needs a version"));
            upgradeVersion = value;
        } else if (a == QLatin1String("--tick-days")) {
            bool ok = false;
            if (!need() || (tickDays = value.toInt(&ok), !ok) || tickDays < 1 || tickDays > kMaxTickDays)
                return fail(QStringLiteral("--tick-days needs a number 1-%1").arg(kMaxTickDays));
        } else if (a == QLatin1String("--clock-speed")) {
            bool ok = false;
            if (!need() || (clockSpeed = value.toInt(&ok), !ok) || clockSpeed < 1 || clockSpeed > kMaxClockSpeed)
                return fail(QStringLiteral("--clock-speed needs a number from 1 to %1").arg(kMaxClockSpeed));
        } else if (a == QLatin1String("--hold-history")) {
            holdHistory = true;
        } else if (a == QLatin1String("--mailbox")) {
            // Empty text is refused because an empty mailbox field already means that mails are
            // filed nowhere.
            if (!need() || value.isEmpty())
                return fail(QStringLiteral("--mailbox needs a folder"));
            mailbox = value;
        } else if (a == QLatin1String("--log")) {
            // An empty name would read as no log at all, so it is an error rather than a silent
            // loss of the log.
            if (!need() || value.isEmpty())
                return fail(QStringLiteral("--log needs a file name"));
            logFile = value;
        } else if (a == QLatin1String("--manual-clock")) {
            manualClock = true;
        } else if (a == QLatin1String("--start-disconnected")) {
            startDisconnected = true;
        } else if (a == QLatin1String("-product") || a == QLatin1String("--product")) {
            if (!need())
                return fail(QStringLiteral("-product needs a name"));
            product = value;
        } else if (a == QLatin1String("-version")) {
            // The suite version handed over by the main program, stored for the admin status; it
            // does not touch upgradeVersion.
            if (!need())
                return fail(QStringLiteral("-version needs a text"));
            version = value;
        } else {
            // An inline value has been cut off by now, so "--foo=1" is reported as "--foo".
            return fail(QStringLiteral("unknown option \"%1\"").arg(a));
        }
    }
    // Texts that reach feed lines must not split them.
    for (const QString* t : {&login, &account, &product, &version, &upgradeVersion})
        if (t->contains(QLatin1Char(',')) || t->contains(QLatin1Char('\n')) || t->contains(QLatin1Char('\r')))
            return fail(QStringLiteral("login, account, product and versions may not hold commas or line ends"));
    // Reached when all arguments were read and the texts passed the check above; a return for help
    // or version skips that check.
    return true;
}

void FeedOptions::readRegistryHours(QString* warning)
{
    // The command line outranks the registry, and the registry outranks the default in the field.
    if (hoursGiven)
        return;
    const QString text = halv::RegistryStore::readString(halv::RegRoot::CurrentUser, halv::kFeedStartupKey,
                                                         halv::kSessionHoursValue);
    // Empty text counts as no setting and leaves hours alone; a readable one is written into hours
    // by the same call that tests it.
    if (text.isEmpty() || ExchangeClock::parseHours(text, &hours))
        return;
    // Nothing is returned, so a caller that passes no warning gets no sign of the bad value. All
    // three strings go in by one arg() call, so a percent sign and digit in the stored text are
    // not taken for a marker.
    if (warning)
        *warning = QStringLiteral("registry value HKEY_CURRENT_USER\\%1\\%2 holds \"%3\", which is not auto, real "
                                  "or demo; auto is used")
                       .arg(halv::kFeedStartupKey, halv::kSessionHoursValue, text);
}

// Stops at the first unreadable port: those before it are already set, those after it keep their
// defaults.
bool FeedOptions::readRegistryPorts(QString* error)
{
    quint16* const ports[4] = {&level1Port, &level2Port, &lookupPort, &adminPort};
    for (int i = 0; i < 4; ++i) {
        if (portGiven[i])
            continue; // an override is for this run only
        // Position i in the table has to be the port at position i in the array above, or a port
        // would be read from another one's value.
        const halv::FeedPorts::Entry& e = halv::FeedPorts::entries()[size_t(i)];
        const QString name = QString::fromLatin1(e.valueName);
        *ports[i] = StartupPorts::read(name, e.defaultPort);
        // Zero can only come from the registry here, as toPort refuses it on the command line.
        if (*ports[i] == 0) {
            // The read above gave just a number, so the stored text is fetched again to show the
            // user what is there. The default port is made a string first so that all four markers
            // are filled in one pass, which keeps a percent sign in the stored text from being
            // replaced.
            if (error)
                *error = QStringLiteral("registry value HKEY_CURRENT_USER\\%1\\%2 holds \"%3\", which is "
                                        "not a port number 1-65535; fix it, or delete it to get the default %4")
                             .arg(StartupPorts::keyPath(), name,
                                  halv::RegistryStore::readString(halv::RegRoot::CurrentUser,
                                                                  StartupPorts::keyPath(), name),
                                  QString::number(e.defaultPort));
            return false;
        }
    }
    return true;
}

} // namespace nyro
