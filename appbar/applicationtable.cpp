#include "appbar/applicationtable.h"

#include "appbar/workspaceapplications.h"

const QList<ApplicationEntry>& ApplicationTable::Entries()
{
    using K = LaunchKind;
    static const QList<ApplicationEntry> entries{
        {AppTimeAndSales, K::Popup, QStringLiteral("Time & Sales"), QStringLiteral("Brisko.BrxTimeAndSales.1"), {}, true, 3, {}},
        {AppPortfolio, K::Popup, QStringLiteral("Ledgera"), QStringLiteral("Brisko.Ledgera.1"), QStringLiteral("portfolio"), false, 5, {}},
        {AppWatchList, K::Program, {}, {}, {}, false, 6, QStringLiteral("quoteboard")},
        {AppMarketDepth, K::Popup, QStringLiteral("NASDAQ Level II"), QStringLiteral("Halv.LevelTwo.1"), QStringLiteral("L2"), true, 11, {}},
        {AppNews, K::NewsProgram, {}, {}, {}, false, 13, {}},
        {AppOptionChains, K::Popup, QStringLiteral("Option Chains"), QStringLiteral("Brisko.BrxOptionChains.1"), QStringLiteral("chains"), true, 16, {}},
        {AppScanner, K::Program, {}, {}, {}, false, 22, QStringLiteral("scan")},
        {AppTicker, K::Popup, QStringLiteral("Ticker - "), QStringLiteral("Brisko.BrxTicker.1"), QStringLiteral("ticker"), true, 33, {}},
        {AppSnapQuote, K::Popup, QStringLiteral("SnapQuote"), QStringLiteral("Brisko.SnapQuote.1"), QStringLiteral("snapquot"), true, 23, {}},
        {AppChart, K::Popup, QStringLiteral("Chart"), QStringLiteral("Brisko.Chart.1"), QStringLiteral("chart"), true, 24, {}},
        {AppScrollingNews, K::Popup, QStringLiteral("Scrolling News"), QStringLiteral("Brisko.ScrollingNews.1"), QStringLiteral("scrlnews"), true, -1, {}},
        {AppBroadcast, K::Popup, QStringLiteral("Send Broadcast Message"), QStringLiteral("Brisko.SendBroadcastMsgsCtrl.1"), {}, false, 28, {}},
    };
    return entries;
}

const ApplicationEntry* ApplicationTable::Find(int code)
{
    for (const ApplicationEntry& entry : Entries())
        if (entry.code == code)
            return &entry;
    return nullptr;
}

const ApplicationEntry* ApplicationTable::FindCommand(unsigned commandId)
{
    if (commandId <= kFirstCommand)
        return nullptr;
    return Find(int(commandId - kFirstCommand));
}

QList<int> ApplicationTable::ButtonCodes()
{
    QList<int> codes;
    for (const ApplicationEntry& entry : Entries())
        if (entry.image >= 0)
            codes.append(entry.code);
    return codes;
}

QString ApplicationTable::ToolTip(unsigned commandId)
{
    if (commandId == kHelpCommand)
        return QStringLiteral("Help (F1)");
    if (commandId == kWorkspacesCommand)
        return QStringLiteral("Workspaces");
    if (const ApplicationEntry* entry = FindCommand(commandId))
        return WorkspaceApplications::DisplayName(entry->code);
    return {};
}
