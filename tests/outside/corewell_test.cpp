#include "feedwire/suiteconstants.h"
#include "outside/corewell/corewell.h"

#include "platform/dialogs.h"
#include "platform/registrystore.h"
#include "support/testenv.h"
#include "support/urlrecorder.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace halv;

namespace {


using UrlRecorder = halvtest::UrlRecorder;

// Keeps the percent escapes in the text. QUrl's default form decodes some of them, a space for
// one, and would hide whether a value was escaped.
QString encoded(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

// The code picks the form: a fraction, a whole number, fixed decimals, or a general short form for
// codes that fit none of these.
TEST(CorewellFormatPrice, TextByDisplayCode)
{
    struct Case {
        double value;
        int code;
        const char* text;
    };
    // The sign stands once, before the whole part, and a zero whole part is left out: -3.25 in
    // 32nds is "-3 8/32", but -0.5 in quarters is just "-2/4". A remainder that isn't a whole
    // count of parts keeps its decimals: 0.3 * 8 = 2.4, so 12.3 gives "12 2.4/8". Code 0 cuts
    // (5.99 gives "5") while code 10 rounds (3.7 gives "4").
    const Case cases[] = {
        // fraction codes
        {12.375, 1, "12 3/8"},
        {-3.25, 3, "-3 8/32"},
        {-0.5, 2, "-2/4"}, // not reduced
        {0.25, 9, "8/32"},
        {12.0, 1, "12"},
        {-12.0, 1, "-12"},
        {12.3, 1, "12 2.4/8"}, // not a whole number of eighths
        {101.15625, 3, "101 5/32"},
        {101.15625, 4, "101 5/32"},
        {101.15625, 5, "101 5/32"},
        {0.015625, 7, "1/64"},
        {2.75, 8, "2 48/64"},
        {2.5, 6, "2.5"}, // no denominator
        // whole number toward zero
        {5.99, 0, "5"},
        {-5.99, 0, "-5"},
        {1.0e12, 0, "1000000000000"},
        {3.0e10, 1, "30000000000"}, // beyond an int
        // decimals: code minus 10
        {3.7, 10, "4"},
        {1.5, 12, "1.50"},
        {1.23456, 14, "1.2346"},
        {-1.23456, 14, "-1.2346"},
        {25.45, 13, "25.450"},
        {2.5, 21, "2.50000000000"},
        // anything else
        {2.5, -1, "2.5"},
        {1234567.0, -5, "1.23457e+06"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Corewell::FormatPrice(c.value, c.code).toStdString(), c.text)
            << c.value << " code " << c.code;
}

TEST(CorewellFormatPrice, WildCodesAndValuesStayShort)
{
    // A code from a feed line caps its decimals.
    const QString text = Corewell::FormatPrice(1.0, std::numeric_limits<int>::max());
    // The largest int minus 10 would ask for some two billion decimals; the text stops at 20.
    EXPECT_EQ(text, QStringLiteral("1.") + QString(20, QLatin1Char('0')));
    // NaN and the infinities have no whole part or fraction to split off, so their plain names are
    // expected under a fraction, a whole-number and a decimal code alike.
    EXPECT_EQ(Corewell::FormatPrice(std::nan(""), 1), QStringLiteral("nan"));
    EXPECT_EQ(Corewell::FormatPrice(-std::numeric_limits<double>::infinity(), 0),
              QStringLiteral("-inf"));
    EXPECT_EQ(Corewell::FormatPrice(std::numeric_limits<double>::infinity(), 14),
              QStringLiteral("inf"));
}

TEST(CorewellFormatPrice, DecimalPointIgnoresLocale)
{
    // German writes a decimal comma, so text made through the default locale would read "1,50".
    // The three calls cover the decimal, fraction and general forms.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Corewell::FormatPrice(1.5, 12), QStringLiteral("1.50"));
    EXPECT_EQ(Corewell::FormatPrice(12.3, 1), QStringLiteral("12 2.4/8"));
    EXPECT_EQ(Corewell::FormatPrice(2.5, 6), QStringLiteral("2.5"));
}

TEST(CorewellLogin, MissingLoginIsEmptyAndNotCreated)
{
    // The read comes first, so the next check can tell whether it left a value behind.
    // GetLevel1Port differs here: it does write its default.
    EXPECT_TRUE(Corewell::GetLoginId().isEmpty());
    EXPECT_FALSE(RegistryStore::value(RegRoot::CurrentUser, kFeedStartupKey, QStringLiteral("Login")));
}

TEST(CorewellLogin, StoredLoginIsReturned)
{
    // The text is stored and read back first, so the empty result after the number 7 replaces it
    // comes from the type and not from a missing value.
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, QStringLiteral("Login"),
                               QStringLiteral("trader7"));
    EXPECT_EQ(Corewell::GetLoginId(), QStringLiteral("trader7"));
    // A value of another type is no login.
    RegistryStore::writeDword(RegRoot::CurrentUser, kFeedStartupKey, QStringLiteral("Login"), 7);
    EXPECT_TRUE(Corewell::GetLoginId().isEmpty());
}

TEST(CorewellUrls, QueryValuesArePercentEncoded)
{
    // The login holds a space, "&" and "=", the characters that would split or alter a query if
    // they went in raw.
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, QStringLiteral("Login"),
                               QStringLiteral("a b&c=d"));
    // The pairs must come out in the order given. Two pairs need one "&"; an unescaped one in the
    // login would make it two and cut the login short.
    const QUrl url = Corewell::ServicePageUrl(
        QStringLiteral("/product/redirects/supportchat.cfm"),
        {{QStringLiteral("version"), Corewell::GetSuiteVersion()},
         {QStringLiteral("loginid"), Corewell::GetLoginId()}});
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(encoded(url), QStringLiteral("https://www.halvnyro.example/product/redirects/"
                                           "supportchat.cfm?version=" HALV_SUITE_VERSION "&loginid=a%20b%26c%3Dd"));
    // The login stays one value: no key was added.
    EXPECT_EQ(url.query(QUrl::FullyEncoded).count(QLatin1Char('&')), 1);
}

TEST(CorewellUrls, HelpPageWithAndWithoutTopic)
{
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, QStringLiteral("Login"),
                               QStringLiteral("jo smith"));
    EXPECT_EQ(encoded(Corewell::HelpPageUrl(QStringLiteral("snapquot"))),
              QStringLiteral("https://www.halvnyro.example/product/help/index.cfm"
                             "?version=" HALV_SUITE_VERSION "&loginid=jo%20smith&app=snapquot&product=Halv_Nyro"));
    // A null topic drops the "app" key altogether instead of sending it empty; the other keys keep
    // their order.
    EXPECT_EQ(encoded(Corewell::HelpPageUrl(QString())),
              QStringLiteral("https://www.halvnyro.example/product/help/index.cfm"
                             "?version=" HALV_SUITE_VERSION "&loginid=jo%20smith&product=Halv_Nyro"));
}

TEST(CorewellUrls, WebHostComesFromTheSetting)
{
    struct Case {
        const char* stored;
        const char* host;
    };
    // An accepted setting is an http or https origin, with blanks around it and a final slash
    // removed. Another scheme, a path with a query, or an empty text falls back to the built-in
    // host.
    const Case cases[] = {
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {" https://help.example.org ", "https://help.example.org"},
        {"file:///etc", "https://www.halvnyro.example"},
        {"javascript:alert(1)", "https://www.halvnyro.example"},
        {"https://evil.example/x?y=1", "https://www.halvnyro.example"},
        {"", "https://www.halvnyro.example"},
    };
    for (const Case& c : cases) {
        RegistryStore::writeString(RegRoot::CurrentUser, kSuiteStartupKey, QStringLiteral("WebHost"),
                                   QString::fromUtf8(c.stored));
        EXPECT_EQ(Corewell::WebHost().toStdString(), c.host) << c.stored;
    }
    // The loop ended on an empty setting, so a host is stored again to show that page addresses
    // are built on it, with the path's capitals and the port kept.
    RegistryStore::writeString(RegRoot::CurrentUser, kSuiteStartupKey, QStringLiteral("WebHost"),
                               QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(encoded(Corewell::ServicePageUrl(QStringLiteral("/Product/AutoUpgrade/index.cfm"),
                                               {{QStringLiteral("Version"),
                                                 QStringLiteral(HALV_SUITE_VERSION)}})),
              QStringLiteral("http://127.0.0.1:8080/Product/AutoUpgrade/index.cfm?Version=" HALV_SUITE_VERSION));
}

TEST(CorewellUrls, HelpAndPagesGoToTheDesktopOpener)
{
    // Must stand before the first call, so that the addresses land in its list and not on the
    // desktop.
    UrlRecorder recorder;
    EXPECT_TRUE(Corewell::ShowHelpTopic(QStringLiteral("chart")));
    EXPECT_TRUE(Corewell::ShowHelpTopic());
    EXPECT_TRUE(Corewell::OpenUrl(QStringLiteral("https://www.halvnyro.example/product/motd/"
                                                 "motd.cfm?version=" HALV_SUITE_VERSION "&loginid=")));
    // Only web addresses are opened.
    EXPECT_FALSE(Corewell::OpenUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(Corewell::OpenUrl(QStringLiteral("not an address")));
    // Five calls, three entries: the refused addresses never reached the opener. ASSERT also
    // guards the indexing below.
    ASSERT_EQ(recorder.opened.size(), 3);
    EXPECT_EQ(recorder.opened[0], Corewell::HelpPageUrl(QStringLiteral("chart")));
    // Calling ShowHelpTopic without an argument must equal asking for a null topic.
    EXPECT_EQ(recorder.opened[1], Corewell::HelpPageUrl(QString()));
    EXPECT_EQ(encoded(recorder.opened[2]),
              QStringLiteral("https://www.halvnyro.example/product/motd/motd.cfm"
                             "?version=" HALV_SUITE_VERSION "&loginid="));
}

TEST(CorewellUrls, HelpWithoutABrowserSaysSoAndGivesTheAddress)
{
    // Nothing takes the address: the offscreen desktop has no browser.
    DialogScript script;
    EXPECT_FALSE(Corewell::ShowHelpTopic(QStringLiteral("chart")));
    // Stops here if no box was shown, since the next line reads the last one.
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    // The user can still copy the address by hand, so the box has to hold it in its encoded form,
    // as a browser would take it.
    EXPECT_TRUE(script.last()->text.contains(encoded(Corewell::HelpPageUrl(QStringLiteral("chart")))))
        << script.last()->text.toStdString();
}

TEST(CorewellLevel1Port, MissingPortIsWrittenBackWithTheDefault)
{
    // The order matters: the first call finds nothing and stores 5009 as text, the check reads the
    // registry itself, and the second call then reads the stored value.
    EXPECT_EQ(Corewell::GetLevel1Port(), 5009);
    EXPECT_EQ(RegistryStore::value(RegRoot::CurrentUser, kFeedStartupKey, QStringLiteral("Level1Port"))
                  ->text(),
              QStringLiteral("5009"));
    EXPECT_EQ(Corewell::GetLevel1Port(), 5009);
}

TEST(CorewellLevel1Port, StoredTextsAsTheOtherClientsReadThem)
{
    struct Case {
        const char* stored;
        quint16 port;
        const char* afterwards;
    };
    // Reading skips leading blanks and stops at the first character that is no digit, so " 7001x"
    // gives 7001. 70000 doesn't fit a quint16 and wraps: 70000 - 65536 = 4464. In each case the
    // stored text stays untouched; the default replaces a missing value or one of the wrong type,
    // not a text that reads badly.
    const Case cases[] = {
        {"6010", 6010, "6010"},
        {" 7001x", 7001, " 7001x"},
        {"abc", 0, "abc"},        // not a number: 0, left as it is
        {"70000", 4464, "70000"}, // cut to 16 bits
    };
    for (const Case& c : cases) {
        RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartupKey, QStringLiteral("Level1Port"),
                                   QString::fromUtf8(c.stored));
        EXPECT_EQ(Corewell::GetLevel1Port(), c.port) << c.stored;
        EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kFeedStartupKey,
                                            QStringLiteral("Level1Port"))
                      .toStdString(),
                  c.afterwards);
    }
    // A value of another type is unreadable and repaired.
    RegistryStore::writeDword(RegRoot::CurrentUser, kFeedStartupKey, QStringLiteral("Level1Port"), 6000);
    // This call does the repair, so it has to run before the stored text is checked.
    EXPECT_EQ(Corewell::GetLevel1Port(), 5009);
    EXPECT_EQ(RegistryStore::readString(RegRoot::CurrentUser, kFeedStartupKey,
                                        QStringLiteral("Level1Port")),
              QStringLiteral("5009"));
}

// The main program's instance, as a second process holds it.
class MainProgramPeer {
public:
    // Returns before the peer has claimed anything; call answer() before relying on the name being
    // held.
    MainProgramPeer()
    {
        process.setProgram(halvtest::binPath(QStringLiteral("corewell_peer")));
        process.start();
    }
    // A peer that claimed the name runs its event loop until killed. Waiting for the end keeps the
    // process from outliving its QProcess.
    ~MainProgramPeer()
    {
        process.kill();
        process.waitForFinished(kWaitMs);
    }
    // The first line it prints: "CLAIMED" or "RUNNING".
    QString answer()
    {
        // Also ends when the process stops, so a peer that fails to start doesn't cost the full
        // wait; the answer is then empty, while "no answer" means the time ran out. A peer that
        // prints RUNNING and exits at once still has its line in the buffer.
        if (!QTest::qWaitFor([this] { return process.canReadLine()
                                             || process.state() == QProcess::NotRunning; },
                             kWaitMs))
            return QStringLiteral("no answer");
        return QString::fromLatin1(process.readLine()).trimmed();
    }
    QProcess process;
    static constexpr int kWaitMs = 10000;
};

TEST(CorewellSuiteRunning, AnotherMainProgramIsSeen)
{
    // Asking with 1 must not claim the name, or the peer started next would print RUNNING.
    EXPECT_FALSE(Corewell::IsSuiteRunning(1));
    {
        // The inner block sets the peer's lifetime: its end kills the process and so gives up the
        // name.
        MainProgramPeer main;
        // Waiting for CLAIMED rules out asking before the peer holds the name.
        ASSERT_EQ(main.answer(), QStringLiteral("CLAIMED"));
        EXPECT_TRUE(Corewell::IsSuiteRunning(1)) << "logged in while the main program runs";
        EXPECT_TRUE(Corewell::IsSuiteRunning(0)) << "a second main program must stop";
    }
    // The name goes with the process.
    EXPECT_TRUE(QTest::qWaitFor([] { return !Corewell::IsSuiteRunning(1); },
                                MainProgramPeer::kWaitMs));
    // Now this process starts as the main program, and a later one stops.
    EXPECT_FALSE(Corewell::IsSuiteRunning(0));
    // With 1 our own instance counts as running; with 0 it doesn't count against us, so a repeated
    // start check still passes.
    EXPECT_TRUE(Corewell::IsSuiteRunning(1));
    EXPECT_FALSE(Corewell::IsSuiteRunning(0)) << "asking again keeps our own instance";
    MainProgramPeer second;
    EXPECT_EQ(second.answer(), QStringLiteral("RUNNING"));
    // The line can arrive before the process has ended, and the exit code means something only
    // after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.process.state() == QProcess::NotRunning; },
                                MainProgramPeer::kWaitMs));
    EXPECT_EQ(second.process.exitCode(), 1);
}

TEST(CorewellSuiteRunning, SuitesWithTheirOwnRegistriesAreApart)
{
    // Taken before the environment changes, so it carries the registry the test run was started
    // with; that variable must be set for the "@" part to appear.
    const QString ours = Corewell::MainProgramName();
    EXPECT_TRUE(ours.startsWith(QStringLiteral("HalvNyro@")));
    qputenv("HALV_REGISTRY", QByteArray("/elsewhere/registry.db"));
    EXPECT_NE(Corewell::MainProgramName(), ours);
    // Without the variable the name has no suffix, so suites on the default registry share one
    // name and see each other.
    qunsetenv("HALV_REGISTRY");
    EXPECT_EQ(Corewell::MainProgramName(), QStringLiteral("HalvNyro"));
}

