#pragma once

// The applications the bar opens, by application code (command = 20000 +
// code): how each one opens, its popup's caption, ProgID, help topic and
// resize flag, and its toolbar image. Display names come from the
// workspace table, which the workspace editor shares.

#include <QList>
#include <QString>

enum ApplicationCode : int {
    AppTimeAndSales = 3,
    AppPortfolio = 5,
    AppWatchList = 6,
    AppMarketDepth = 11,
    AppNews = 13,
    AppOptionChains = 16,
    AppScanner = 22,
    AppTicker = 66,
    AppSnapQuote = 81,
    AppChart = 83,
    AppScrollingNews = 86,
    AppBroadcast = 91,
};

enum class LaunchKind {
    Popup,       // a control in a host popup
    Program,     // a program of the suite
    NewsProgram, // the outside news program
};

struct ApplicationEntry {
    int code = 0;
    LaunchKind kind = LaunchKind::Popup;
    QString caption;   // popup caption
    QString progId;    // popup control
    QString helpTopic; // empty: none
    bool resize = false;
    int image = -1;    // toolbar image; -1: no button
    QString program;   // Program: the file name in the suite's folder
};

class ApplicationTable {
public:
    static constexpr unsigned kFirstCommand = 20000;
    static constexpr unsigned kWorkspacesCommand = 20001;
    static constexpr unsigned kHelpCommand = 20004;
    static constexpr int kWorkspacesImage = 1;
    static constexpr int kHelpImage = 4;

    static const QList<ApplicationEntry>& Entries();
    static const ApplicationEntry* Find(int code);
    static const ApplicationEntry* FindCommand(unsigned commandId);
    static unsigned CommandOf(int code) { return kFirstCommand + unsigned(code); }

    // The applications with a toolbar button, in button order.
    static QList<int> ButtonCodes();
    // The tool tip of a button: the display name, "Workspaces" or "Help (F1)".
    static QString ToolTip(unsigned commandId);
};
