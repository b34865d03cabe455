/*
 * Builds the message-of-the-day address from the suite version, the stored login id and the
 * product name, and passes addresses on to the desktop's browser.
 */
#include "appbar/servicepages.h"

#include "appbar/productversion.h"
#include "feedwire/suiteconstants.h"
#include "outside/corewell/corewell.h"
#include "platform/registrystore.h"

using namespace halv;

QUrl ServicePages::MessageOfTheDay()
{
    return Corewell::ServicePageUrl(QStringLiteral("/product/motd/motd.cfm"),
                                    {{QStringLiteral("version"), QString::fromLatin1(halv::kSuiteVersion)},
                                     {QStringLiteral("loginid"), ReadLoginId()},
                                     {QStringLiteral("product"), QString::fromLatin1(halv::kProductName)}});
}

bool ServicePages::Open(const QUrl& url)
{
    // Fully encoded, so an escaped space stays %20 instead of turning back into a plain blank in
    // the string.
    return Corewell::OpenUrl(url.toString(QUrl::FullyEncoded));
}

QString ServicePages::ReadLoginId()
{
    const QString key = halv::kFeedStartupKey;
    const QString name = QStringLiteral("Login");
    const auto value = RegistryStore::value(RegRoot::CurrentUser, key, name);
    // Creating the value empty means that, if the write succeeds, the next call finds a string and
    // returns its empty text without writing again.
    if (!value) {
        // A refused write is logged by the registry store; no login either way.
        RegistryStore::writeString(RegRoot::CurrentUser, key, name, QString());
        return {};
    }
    // A value of another type is no login.
    if (value->type != REG_SZ_T && value->type != REG_EXPAND_SZ_T)
        return {};
    return value->text().left(255);
}
