// The product help page: its address, the login repair and the browser
// failure box. Pages are caught with a URL handler instead of a browser.
#include "datalayer/helppage.h"
#include "feedwire/suiteconstants.h"

#include "platform/dialogs.h"
#include "platform/registrystore.h"

#include <QObject>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "support/urlrecorder.h"

using namespace halv;

namespace {

// Both the tests and the code under test use the "Login" value under this key, so a test can set
// it up first and read back what the help page left there.
const QString kFeedStartup = QStringLiteral("Software\\Halv\\NyroFeed\\Startup");

using UrlCatcher = halvtest::UrlRecorder;

QString Encoded(const QUrl& url)
{
    // The default form of toString would turn %20 back into a blank and hide whether the address
    // was escaped.
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

TEST(HelpPage, MissingLoginGivesAnEmptyOneAndRepairsTheValue)
{
    UrlCatcher catcher;
    // The value has to be absent at the start, or finding it afterwards would not prove that
    // opening the page wrote it.
    ASSERT_FALSE(RegistryStore::value(RegRoot::CurrentUser, kFeedStartup, QStringLiteral("Login")));
    EXPECT_TRUE(OpenHelpPage("L2"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(Encoded(catcher.opened.front()),
              "https://www.halvnyro.example/product/help/index.cfm"
              "?version=" HALV_SUITE_VERSION "&loginid=&app=L2&product=Halv_Nyro");
    const auto login = RegistryStore::value(RegRoot::CurrentUser, kFeedStartup, QStringLiteral("Login"));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->type, REG_SZ_T);
    EXPECT_EQ(login->text(), "");
}

TEST(HelpPage, QueryValuesAreEncodedAndAnEmptyTopicHasNoAppAndTheNameWithItsBlank)
{
    UrlCatcher catcher;
    // Left unescaped, this login would add a second app parameter at its "&" and cut the address
    // off at its "#".
    RegistryStore::writeString(RegRoot::CurrentUser, kFeedStartup, QStringLiteral("Login"),
                               QStringLiteral("joe&app=evil #1"));
    EXPECT_TRUE(OpenHelpPage(""));
    EXPECT_TRUE(OpenHelpPage(nullptr));
    EXPECT_TRUE(OpenHelpPage("quotebrd&x=1"));
    ASSERT_EQ(catcher.opened.size(), 3);
    // An empty and a null topic give the same address: no app at all, and the product with %20
    // where a topic gives an underscore.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Encoded(catcher.opened[i]), "https://www.halvnyro.example/product/help/index.cfm"
                                              "?version=" HALV_SUITE_VERSION "&loginid=joe%26app%3Devil%20%231&product=Halv%20Nyro");
    const QUrlQuery query(catcher.opened[2]);
    EXPECT_EQ(query.queryItemValue("product", QUrl::FullyDecoded), "Halv_Nyro");
    EXPECT_EQ(query.queryItemValue("loginid", QUrl::FullyDecoded), "joe&app=evil #1");
    EXPECT_EQ(query.queryItemValue("app", QUrl::FullyDecoded), "quotebrd&x=1");
    // These are version, loginid, app and product; a bare "&" in the login or the topic would make
    // more.
    EXPECT_EQ(query.queryItems().size(), 4);
}

TEST(HelpPage, LoginValuesThatCannotBeReadAreReplaced)
{
    // A string of either type is kept, at 254 characters too; a number or 300 characters reads as
    // an empty login.
    const std::pair<RegValue, QString> cases[] = {
        {RegValue::fromString("Login", "ann", REG_EXPAND_SZ_T), "ann"},
        {RegValue::fromDword("Login", 7), ""},
        {RegValue::fromString("Login", QString(300, QLatin1Char('x'))), ""},
        {RegValue::fromString("Login", QString(254, QLatin1Char('y'))), QString(254, QLatin1Char('y'))},
    };
    for (const auto& [stored, expected] : cases) {
        RegistryStore::writeValue(RegRoot::CurrentUser, kFeedStartup, stored);
        EXPECT_EQ(ReadFeedLogin(), expected);
        const auto now = RegistryStore::value(RegRoot::CurrentUser, kFeedStartup, QStringLiteral("Login"));
        ASSERT_TRUE(now);
        // The type is checked only for replaced values, as "ann" was stored as REG_EXPAND_SZ_T.
        if (expected.isEmpty()) {
            EXPECT_EQ(now->type, REG_SZ_T);
        }
        EXPECT_EQ(now->text(), expected);
    }
    EXPECT_EQ(GetProductName(), "Halv Nyro");
    EXPECT_EQ(GetProductNameForUrl(), "Halv_Nyro");
    EXPECT_EQ(GetProductVersion(), HALV_SUITE_VERSION);
}

TEST(HelpPage, BrowserFailureShowsTheErrorBox)
{
    DialogScript script;
    EXPECT_FALSE(OpenWebPage(QStringLiteral("file:///etc/passwd")));
    // The count must hold before last() is dereferenced; it adds up over the test, so the second
    // failure makes it 2.
    ASSERT_EQ(script.count(DialogKind::MessageBox), 1);
    EXPECT_EQ(script.last()->text, "Unable to launch web browser.  Error Code: 1155");
    // No browser on this desktop: the box gives the address.
    EXPECT_FALSE(OpenWebPage(QStringLiteral("https://www.halvnyro.example/y")));
    ASSERT_EQ(script.count(DialogKind::MessageBox), 2);
    EXPECT_TRUE(script.last()->text.endsWith("\n\nThe page is at:\nhttps://www.halvnyro.example/y"));
    // Made only now, since a catcher in place earlier would have taken the https address above and
    // no box would have come.
    UrlCatcher catcher;
    EXPECT_TRUE(OpenWebPage(QStringLiteral("https://www.halvnyro.example/x")));
    EXPECT_EQ(script.count(DialogKind::MessageBox), 2);
    EXPECT_EQ(catcher.opened.size(), 1);
}

