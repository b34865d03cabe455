#pragma once

// The applications the bar opens, by application code (command = 20000 +
// code): how each one opens, its popup's caption, ProgID, help topic and
// resize flag, and its toolbar image. Display names come from the
// workspace table, which the workspace editor shares.

#include "feedwire/suitecontrols.h"
#include "outside/newscontrols/newscontrolids.h"

#include <QList>
#include <QString>

constexpr int SuiteControlCode(halv::SuiteControl control)
{
    return int(halv::SuiteControls::commandId(control) - halv::SuiteControls::kFirstCommand);
}

enum ApplicationCode : int {
    AppTimeAndSales = SuiteControlCode(halv::SuiteControl::TimeAndSales),
    AppPortfolio = SuiteControlCode(halv::SuiteControl::Portfolio),
    AppWatchList = 6,
    AppMarketDepth = SuiteControlCode(halv::SuiteControl::MarketDepth),
    AppNews = 13,
    AppOptionChains = SuiteControlCode(halv::SuiteControl::OptionChains),
    AppScanner = 22,
    AppTicker = SuiteControlCode(halv::SuiteControl::Ticker),
    AppSnapQuote = SuiteControlCode(halv::SuiteControl::SnapQuote),
    AppChart = SuiteControlCode(halv::SuiteControl::Chart),
    AppScrollingNews = int(kScrollingNewsCommandId - halv::SuiteControls::kFirstCommand),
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
    static constexpr unsigned kFirstCommand = halv::SuiteControls::kFirstCommand;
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
