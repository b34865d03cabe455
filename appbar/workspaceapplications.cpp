/*
 * Holds the fixed table of workspace applications and looks rows up by code or by display name.
 * The table is built on the first call of All and lives until the program ends, so the pointers
 * returned by the find functions stay valid and need no owner.
 */
#include "appbar/workspaceapplications.h"

const QList<WorkspaceApplication>& WorkspaceApplications::All()
{
    using P = WorkspaceParameter;
    // Rows fill WorkspaceApplication by position. The last number is the recent-symbol history,
    // which is not always the code: SnapQuote is 81 with history 2, and Chart is 83 with history
    // 1.
    static const QList<WorkspaceApplication> apps{
        {3, QStringLiteral("Time & Sales"), P::Symbol, QStringLiteral("Enter a Symbol for Time & Sales"), 3},
        {5, QStringLiteral("Portfolio"), P::None, {}, 0},
        {6, QStringLiteral("Watch list"), P::WatchList, {}, 0},
        {11, QStringLiteral("Market Depth"), P::Symbol, QStringLiteral("Enter a Symbol for Market Depth"), 11},
        {13, QStringLiteral("News"), P::None, {}, 0},
        {16, QStringLiteral("Option Chains"), P::Symbol, QStringLiteral("Enter a Symbol for Option Chains"), 16},
        {22, QStringLiteral("Market Scanner"), P::None, {}, 0},
        {66, QStringLiteral("Ticker"), P::WatchList, {}, 0},
        {81, QStringLiteral("SnapQuote"), P::Symbol, QStringLiteral("Enter a Symbol for SnapQuote"), 2},
        {83, QStringLiteral("Chart"), P::Symbol, QStringLiteral("Enter a Symbol for Chart"), 1},
        {86, QStringLiteral("ScrollingNews"), P::None, {}, 0},
        {91, QStringLiteral("Broadcast Message"), P::None, {}, 0},
    };
    return apps;
}

const WorkspaceApplication* WorkspaceApplications::Find(int code)
{
    // All returns a reference, so the address taken here is that of the table's own row and not of
    // a copy.
    for (const WorkspaceApplication& app : All())
        if (app.code == code)
            return &app;
    return nullptr;
}

// The comparison is exact and case-sensitive: "Chart" is found, "chart" gives nullptr.
const WorkspaceApplication* WorkspaceApplications::FindByName(const QString& displayName)
{
    for (const WorkspaceApplication& app : All())
        if (app.displayName == displayName)
            return &app;
    return nullptr;
}

// An unknown code such as 7 shows as "7", so an entry made from it still has text.
QString WorkspaceApplications::DisplayName(int code)
{
    const WorkspaceApplication* app = Find(code);
    return app ? app->displayName : QString::number(code);
}
