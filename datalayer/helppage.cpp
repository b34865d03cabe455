#include "datalayer/helppage.h"

#include "feedwire/suiteconstants.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"

namespace halv {

namespace {

const QString kHelpPath = QStringLiteral("/product/help/index.cfm");
constexpr uint32_t kLoginBytes = 255;
constexpr int kNoAssociation = 1155;

} // namespace

QString GetProductVersion()
{
    return Corewell::GetSuiteVersion();
}

QString GetProductName()
{
    return QString::fromLatin1(kProductName);
}

QString GetProductNameForUrl()
{
    return QString::fromLatin1(kProductNameForUrls);
}

QString ReadFeedLogin()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, halv::kFeedStartupKey, KeyRead, &key) == kRegSuccess) {
        char text[kLoginBytes];
        uint32_t type = 0;
        uint32_t size = sizeof text;
        const bool read = RegQueryValueEx(key, kLoginValue, &type, text, &size) == kRegSuccess
            && (type == REG_SZ_T || type == REG_EXPAND_SZ_T) && size > 0 && text[size - 1] == '\0';
        RegCloseKey(key);
        if (read)
            return QString::fromUtf8(text);
    }
    // Missing or unreadable: leave an empty value for the user to fill in.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, halv::kFeedStartupKey, KeyAllAccess, &key) == kRegSuccess) {
        // A refused write is logged by the registry store; the empty login stands.
        RegSetValueEx(key, kLoginValue, REG_SZ_T, "", 1);
        RegCloseKey(key);
    }
    return {};
}

QUrl HelpPageAddress(const char* topic)
{
    Corewell::QueryItems query{{QStringLiteral("version"), GetProductVersion()},
                               {QStringLiteral("loginid"), ReadFeedLogin()}};
    // With a topic the product goes as its URL form; without one, as the
    // name itself, blank and all, percent-encoded.
    const bool hasTopic = topic && *topic;
    if (hasTopic)
        query.append({QStringLiteral("app"), QString::fromUtf8(topic)});
    query.append({QStringLiteral("product"), hasTopic ? GetProductNameForUrl() : GetProductName()});
    return Corewell::ServicePageUrl(kHelpPath, query);
}

bool OpenHelpPage(const char* topic)
{
    return OpenWebPage(HelpPageAddress(topic).toString(QUrl::FullyEncoded));
}

bool OpenWebPage(const QString& address)
{
    if (Corewell::OpenUrl(address))
        return true;
    QString text = QStringLiteral("Unable to launch web browser.  Error Code: %1").arg(kNoAssociation);
    // A web page the desktop had no browser for: give its address to open by hand.
    const QString scheme = QUrl(address.trimmed()).scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        text += QStringLiteral("\n\nThe page is at:\n") + address.trimmed();
    afxMessageBox(text);
    return false;
}

} // namespace halv
