/*
 * Holds the fixed table of applications the bar can open and answers lookups in it. The list is
 * built on the first call of Entries(), and the searches by code and by command, the button list
 * and the tool tips all go through it. Its order is therefore also the order of the buttons. Suite
 * controls take their texts from SuiteControls, while the other entries are spelled out here.
 */
#include "appbar/applicationtable.h"

#include "appbar/workspaceapplications.h"
#include "outside/newscontrols/newscontrolids.h"

namespace {

using halv::SuiteControl;
using halv::SuiteControls;

// A suite control's popup as the bar opens it: the table's caption, ProgID
// and help topic.
ApplicationEntry control(SuiteControl c, bool resize, int image)
{
    return {SuiteControlCode(c), LaunchKind::Popup, SuiteControls::caption(c), SuiteControls::progId(c),
            SuiteControls::helpTopic(c), resize, image, {}};
}

} // namespace

const QList<ApplicationEntry>& ApplicationTable::Entries()
{
    using K = LaunchKind;
    // Built once and const from then on, so the pointers Find() hands out stay valid while the
    // program runs.
    static const QList<ApplicationEntry> entries = [] {
        ApplicationEntry timeAndSales = control(SuiteControl::TimeAndSales, true, 3);
        timeAndSales.helpTopic.clear(); // the bar's time and sales popup has no topic of its own
        return QList<ApplicationEntry>{
            timeAndSales,
            control(SuiteControl::Portfolio, false, 5),
            {AppWatchList, K::Program, {}, {}, {}, false, 6, QStringLiteral("quoteboard")},
            control(SuiteControl::MarketDepth, true, 11),
            {AppNews, K::NewsProgram, {}, {}, {}, false, 13, {}},
            control(SuiteControl::OptionChains, true, 16),
            {AppScanner, K::Program, {}, {}, {}, false, 22, QStringLiteral("scan")},
            control(SuiteControl::Ticker, true, 33),
            control(SuiteControl::SnapQuote, true, 23),
            control(SuiteControl::Chart, true, 24),
            {AppScrollingNews, K::Popup, QStringLiteral("Scrolling News"), QString::fromLatin1(kScrollingNewsProgId),
             QStringLiteral("scrlnews"), true, -1, {}},
            {AppBroadcast, K::Popup, QStringLiteral("Send Broadcast Message"), QString::fromLatin1(kBroadcastProgId), {},
             false, 28, {}},
        };
    }();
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
    // The subtraction below is unsigned and would wrap for a smaller id. With the base of 20000,
    // command 20006 gives code 6, the watch list.
    if (commandId <= kFirstCommand)
        return nullptr;
    return Find(int(commandId - kFirstCommand));
}

QList<int> ApplicationTable::ButtonCodes()
{
    QList<int> codes;
    // Scrolling News has image -1, so it can be found and opened but gets no button.
    for (const ApplicationEntry& entry : Entries())
        if (entry.image >= 0)
            codes.append(entry.code);
    return codes;
}

QString ApplicationTable::ToolTip(unsigned commandId)
{
    // These two buttons have fixed texts, answered before the table is searched; an id without an
    // entry gets an empty text.
    if (commandId == kHelpCommand)
        return QStringLiteral("Help (F1)");
    if (commandId == kWorkspacesCommand)
        return QStringLiteral("Workspaces");
    if (const ApplicationEntry* entry = FindCommand(commandId))
        return WorkspaceApplications::DisplayName(entry->code);
    return {};
}
