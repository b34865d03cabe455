#pragma once

// Corewell, the suite's common library. The main program and the controls call
// the seven operations below; every call is made on the caller's UI thread.
//
// Settings it reads (HKEY_CURRENT_USER):
// - the feed's start-up key, "Login": the user's login id (read only);
// - the feed's start-up key, "Level1Port": the level-1 port, read as every
//   client reads it (feedwire/feedports.h);
// - the suite's start-up key, "WebHost": the service's web host, an
//   http or https address such as "https://www.halvnyro.example" (the default
//   when the value is missing or not such an address).
//
// Web pages and help topics go to the desktop's browser through
// QDesktopServices::openUrl, so a process (or a test) can take them over with
// QDesktopServices::setUrlHandler.

#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

namespace Corewell {

// The user's login id; empty when none is stored.
QString GetLoginId();

// The suite's version (feedwire/suiteconstants.h).
QString GetSuiteVersion();

// Opens the help page of a topic, or the help index for an empty topic.
// False when no browser could be asked to open it; the user is then told so
// in a message box that gives the page's address.
bool ShowHelpTopic(const QString& topic = QString());

// Opens a web address in the desktop's browser. Only http and https
// addresses are opened.
bool OpenUrl(const QString& address);

// The display text of a price by its display code: codes of 10 and above give
// (code - 10) decimals; 1 to 9 are the feed's fraction codes (8ths, 4ths,
// 32nds, 64ths; 6 is plain); 0 the whole number toward zero; below 0 plain.
QString FormatPrice(double value, int code);

// The level-1 port of the local feed client.
quint16 GetLevel1Port();

// flag 0: whether another instance of the main program runs. The first caller
// that finds none becomes that instance: the check and the claim of the name
// on the window bus are one step, so two programs starting together cannot
// both pass. Any other flag: whether the suite runs with a logged-in user,
// that is whether a process (this one included) holds the main program's
// name. Without a session bus no other instance is ever seen. Call on the UI
// thread of a QApplication.
bool IsSuiteRunning(int flag);

// --- helpers for the suite's own web pages

using QueryItems = QList<std::pair<QString, QString>>;

// The service's web host (scheme and authority, no trailing '/').
QString WebHost();

// An address on the web host: path ("/product/...") and the query keys with
// their values, every value percent-encoded so it cannot add keys.
QUrl ServicePageUrl(const QString& path, const QueryItems& query);

// The help page of a topic (the help index for an empty topic).
QUrl HelpPageUrl(const QString& topic);

// A price as a fraction in 1/denominator, as FormatPrice writes its fraction
// codes: "12 3/8", "-2/4" (not reduced), a decimal numerator when the value is
// not a whole number of parts.
QString FractionText(double value, int denominator);

// --- the single-instance name of the main program

// The name the main program holds on the window bus while it runs:
// "HalvNyro", or, for a process given its own registry file (HALV_REGISTRY),
// "HalvNyro@" and a digest of that file's path, so that suites kept apart by
// their registries (as tests are) never see each other's main program.
QString MainProgramName();

} // namespace Corewell
