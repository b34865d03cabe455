#pragma once

// Starts and steers the outside news program. A news window is known by its
// caption, the window name followed by " ~ Nyro - News" ("Nyro - News" alone
// without a name); a symbol reaches a running named window through the
// registry value "SharedMemory" and a registered message, over the window bus,
// so the window may live in any process of the suite.
//
// The news program is the "news" program next to the calling program, started
// by its full path with the symbol and the name as arguments of their own:
// no shell and no search path sees them.

#include "platform/windowmessages.h"

#include <QString>
#include <QStringList>

class CNewsLauncher {
public:
    // Registers the two messages; their numbers are kept process-wide.
    CNewsLauncher();

    // Hands the symbol to the running news window of that name, or starts the
    // news program for the name and symbol (either may be empty). False when
    // the hand-off value cannot be written, or the program cannot be started.
    bool LaunchNews(const QString& name, const QString& symbol);
    // The hand-off alone: a running named window gets the symbol; with no
    // such window (or only the unnamed one) nothing happens and it is true.
    bool ChangeNewsSymbol(const QString& name, const QString& symbol);
    // Sends the close message to every news window of that name, one after
    // the other; false as soon as one stays open.
    bool CloseNewsApp(const QString& name);

    static QString NewsCaption(const QString& name);
    // "-s" and the symbol when there is one, then "-n" and the name.
    static QStringList NewsArguments(const QString& name, const QString& symbol);

    // The program started: "news" next to this program, unless set otherwise
    // (an empty path restores that).
    static QString NewsProgram();
    static void SetNewsProgram(const QString& path);
    // Process id of the last news program this process started; 0 before.
    static qint64 LastStartedProcess();

    static QString HandOffKey();     // HKEY_CURRENT_USER
    static QString HandOffValueName();

    // "NEWS_LAUNCHER_CHANGE_SYMBOL_MESSAGE": posted, wParam 1, lParam the
    // symbol's length (UTF-8 bytes) + 1.
    static halv::MsgId ChangeSymbolMessage();
    // "NEWS_LAUNCHER_CLOSE_NEWSAPP_MESSAGE": sent, 0, 0.
    static halv::MsgId CloseNewsAppMessage();

private:
    // Writes the hand-off value and posts the change message to the window.
    bool HandOff(halv::Hwnd window, const QString& symbol);
};
