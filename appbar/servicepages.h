#pragma once

// The service's message-of-the-day page and the login id its address carries.

#include <QUrl>

class ServicePages {
public:
    // "/product/motd/motd.cfm?version=...&loginid=...&product=Halv%20Nyro" on
    // the service's web host; every query value is percent-encoded.
    static QUrl MessageOfTheDay();
    // Opens the address in the desktop's browser; false when none took it.
    static bool Open(const QUrl& url);

    // "Login" under the feed's start-up key (up to 255 characters);
    // a missing key or value is created empty, a value that is no text reads
    // as none.
    static QString ReadLoginId();
};
