#pragma once

// The product's web help: the help page of the service's web site for a
// topic ("L2" for market depth, "quotebrd" for the watch list), with the
// suite's version, the user's feed login and the product name, opened in the
// desktop's browser. The web host is Corewell's setting ("WebHost" under
// "Software\Halv\HalvNyro\Startup"). Query values are percent-encoded, so a
// login or topic cannot add keys to the address.

#include <QString>
#include <QUrl>

namespace halv {

// True when the browser was asked to open the page.
bool OpenHelpPage(const char* topic);
// The address OpenHelpPage opens; reads (and repairs) the login as it does.
QUrl HelpPageAddress(const char* topic);

// The REG_SZ (or REG_EXPAND_SZ) "Login" under the feed's start-up key,
// at most 255 bytes with its NUL. A value that is missing, of another type or
// too long is written back as an empty REG_SZ, and the result is empty.
QString ReadFeedLogin();

QString GetProductVersion();
QString GetProductName();
// The product name with every blank replaced by "_".
QString GetProductNameForUrl();

// Opens a web address in the desktop's browser. On failure shows "Unable to
// launch web browser.  Error Code: %d", with the address when it is a web
// page the desktop found no browser for, and returns false. Only http and https
// addresses are opened; the code is always 1155, "no application is
// associated", as the desktop gives no reason of its own.
bool OpenWebPage(const QString& address);

} // namespace halv
