/*
 * Builds and opens the suite's web pages, formats prices by display code and tells whether the
 * main program is running. A page address starts from the host that WebHost reads and checks,
 * gains its path and encoded query in ServicePageUrl, and reaches the desktop through
 * ShowHelpTopic; OpenUrl takes a finished address and checks it by the same web address rule.
 * FormatPrice picks the notation and leaves fractions to FractionText. The functions keep no
 * results between calls, so the host and login are asked for again each time.
 */
#include "outside/corewell/corewell.h"
#include "platform/logcategory.h"

#include "feedwire/feedports.h"
#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"

#include <QCryptographicHash>

#include <QApplication>
#include <QDesktopServices>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace halv;

HALV_LOG_CATEGORY(lcCorewell, "outside.corewell")

namespace Corewell {

namespace {

const QString kDefaultWebHost = QStringLiteral("https://www.halvnyro.example");
const QString kHelpPath = QStringLiteral("/product/help/index.cfm");
const QString kProductForUrl = QString::fromLatin1(kProductNameForUrls);

// Display codes come from feed lines: cap the decimals so that a wild code
// cannot ask for an enormous text.
constexpr int kMaxDecimals = 20;

bool isWebAddress(const QUrl& url)
{
    // A host is required as well as the scheme, so a local file or a bare word does not pass.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// "%g" without the C library, whose decimal point follows the user's locale.
QString plainNumber(double value)
{
    return QString::asprintf("%g", value);
}

// A whole number as "%d" would print it, without overflowing an int.
QString wholeNumber(double whole)
{
    // Below this limit a double holds every whole number exactly and fits a 64-bit integer. Going
    // through the integer also prints a negative zero as "0".
    if (std::fabs(whole) < 9.0e15)
        return QString::number(static_cast<qint64>(whole));
    return QString::number(whole, 'f', 0);
}

// The denominator of a fraction display code, 0 when it has none.
int fractionDenominator(int code)
{
    // Several codes share a denominator, and 6 has none, so FormatPrice shows it as a plain
    // number.
    switch (code) {
    case 1: return 8;
    case 2: return 4;
    case 3: case 4: case 5: case 9: return 32;
    case 7: case 8: return 64;
    default: return 0;
    }
}

} // namespace

QString GetLoginId()
{
    return RegistryStore::readString(RegRoot::CurrentUser, kFeedStartupKey, kLoginValue);
}

QString GetSuiteVersion()
{
    return QString::fromLatin1(kSuiteVersion);
}

QString WebHost()
{
    QString host = RegistryStore::readString(RegRoot::CurrentUser, kSuiteStartupKey,
                                             QStringLiteral("WebHost"), kDefaultWebHost)
                       .trimmed();
    // ServicePageUrl puts its own slash between host and path, so trailing ones would double it.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // Only a web address: anything else could make the desktop open a file or
    // run a handler instead of a page.
    const QUrl url(host, QUrl::StrictMode);
    // The path and query are later appended as plain text, so a host that already carries a path,
    // query or fragment would produce a wrong address; the default is used instead.
    if (!isWebAddress(url) || !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
        return kDefaultWebHost;
    return host;
}

QUrl ServicePageUrl(const QString& path, const QueryItems& query)
{
    QString address = WebHost();
    // Without the slash, the path would run on into the host name.
    if (!path.startsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    address += path;
    QStringList pairs;
    // Key and value are encoded separately, so an "&" or "=" inside a value cannot start a new
    // pair: "a&b" becomes "a%26b". The path is not encoded here and must arrive ready for use.
    for (const auto& [key, value] : query)
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(key) + '='
                                     + QUrl::toPercentEncoding(value));
    if (!pairs.isEmpty())
        address += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    return QUrl(address, QUrl::StrictMode);
}

QUrl HelpPageUrl(const QString& topic)
{
    QueryItems query{{QStringLiteral("version"), GetSuiteVersion()},
                     {QStringLiteral("loginid"), GetLoginId()}};
    if (!topic.isEmpty())
        query.append({QStringLiteral("app"), topic});
    query.append({QStringLiteral("product"), kProductForUrl});
    return ServicePageUrl(kHelpPath, query);
}

bool ShowHelpTopic(const QString& topic)
{
    const QUrl url = HelpPageUrl(topic);
    if (QDesktopServices::openUrl(url))
        return true;
    // Without a browser the desktop only writes to stderr: say it where the
    // user looks, with the address to open by hand.
    qCWarning(lcCorewell, "no browser opened the help page");
    messageBox(QApplication::activeWindow(),
               QStringLiteral("Unable to launch a web browser to show help.\n\nThe help page is at:\n%1")
                   .arg(url.toString(QUrl::FullyEncoded)),
               QStringLiteral("Help"), MB_OK | MB_ICONWARNING);
    return false;
}

bool OpenUrl(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (!isWebAddress(url)) {
        // Text of unknown length is cut to 200 characters for the log.
        qCInfo(lcCorewell, "not a web address, not opened: %s", qUtf8Printable(address.left(200)));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

QString FractionText(double value, int denominator)
{
    // The parts are taken from the absolute value and the sign is put back once, on the whole
    // number or, without one, on the numerator: -0.5 in eighths gives "-4/8". Fractions are not
    // reduced, and a value between two steps keeps decimals: 0.3 in eighths gives "2.4/8".
    const double sign = value < 0 ? -1.0 : 1.0;
    const double a = value < 0 ? -value : value;
    const double w = std::trunc(a);
    const double r = a - w;
    if (r == 0)
        return wholeNumber(w * sign);
    if (w != 0)
        return QStringLiteral("%1 %2/%3").arg(wholeNumber(w * sign), plainNumber(r * denominator))
            .arg(denominator);
    return QStringLiteral("%1/%2").arg(plainNumber(sign * r * denominator)).arg(denominator);
}

QString FormatPrice(double value, int code)
{
    // Infinity and NaN have no whole part or fraction, so they leave before the code is looked at.
    if (!std::isfinite(value))
        return plainNumber(value);
    // Codes from 10 up carry the decimals: 12 means two. Code 10 rounds while code 0 below cuts
    // off, so 2.7 gives "3" with the one and "2" with the other.
    if (code >= 10)
        return QString::number(value, 'f', std::min(code - 10, kMaxDecimals));
    if (code >= 1) {
        const int denominator = fractionDenominator(code);
        return denominator ? FractionText(value, denominator) : plainNumber(value);
    }
    if (code == 0)
        return wholeNumber(std::trunc(value));
    return plainNumber(value);
}

quint16 GetLevel1Port()
{
    return FeedPorts::read(FeedPort::Level1);
}

QString MainProgramName()
{
    const QString program = QStringLiteral("HalvNyro");
    const QString scope = halv::WindowBus::suiteScope();
    return scope.isEmpty() ? program : program + QLatin1Char('@') + scope;
}

bool IsSuiteRunning(int flag)
{
    WindowBus& bus = WindowBus::instance();
    // With flag 0 the answer comes from trying to claim the program's name: a failed claim means
    // it is running. Other flags ask without making a claim here, so the two forms are not
    // interchangeable.
    if (flag == 0)
        return !bus.claimInstance(MainProgramName());
    return bus.isInstanceRunning(MainProgramName());
}

} // namespace Corewell
