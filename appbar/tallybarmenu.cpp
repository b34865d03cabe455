/*
 * Computes the bar's context menu as plain data from a state snapshot, without touching any
 * widget. Small helpers build on one another, radio() on check() and check() on entry(), and
 * Build() strings their results together in display order. Find() walks the finished tree to look
 * an entry up by command id.
 */
#include "appbar/tallybarmenu.h"

namespace {

using Item = TallybarMenuItem;

Item entry(int id, const QString& text, bool enabled = true)
{
    Item item;
    item.id = id;
    item.text = text;
    item.enabled = enabled;
    return item;
}

Item check(int id, const QString& text, bool checked, bool enabled = true)
{
    Item item = entry(id, text, enabled);
    item.checked = checked;
    return item;
}

Item radio(int id, const QString& text, bool on)
{
    Item item = check(id, text, on);
    item.radio = true;
    return item;
}

// A default item has id 0 and no text, which is just what isSeparator() tests.
Item separator() { return Item{}; }

// The id stays 0, so only the text keeps a submenu from counting as a separator; it must not be
// empty.
Item submenu(const QString& text, std::vector<Item> items)
{
    Item item;
    item.text = text;
    item.submenu = std::move(items);
    return item;
}

} // namespace

QString TallybarMenu::ConnectText(bool connected, bool link)
{
    if (connected)
        return link ? QStringLiteral("Dis&connect from NyroFeed") : QStringLiteral("&Connect to NyroFeed");
    return link ? QStringLiteral("Force NyroFeed to &Connect") : QStringLiteral("Launch NyroFeed and &Connect");
}

std::vector<TallybarMenuItem> TallybarMenu::Build(const TallybarMenuState& s)
{
    using namespace TallybarCmd;
    if (!s.menuAllowed)
        return {};

    Item connect = entry(Connect, ConnectText(s.connected, s.link));
    connect.isDefault = true;

    const bool feedUp = s.connected && s.link;
    // States 1 and 2 exclude each other, so at most one of Restore and Minimize is enabled, while
    // Close takes either; in state 0 these three are gray.
    const bool shown = s.workspaceState == 1;
    const bool minimized = s.workspaceState == 2;

    // Autohide depends on Always On Top: with alwaysOnTop false and autoHide true it shows
    // unchecked and grayed. The Options id is used twice, at the top level and in the Workspaces
    // submenu, so both entries carry the same command and Find() returns the top-level one, which
    // comes first.
    return {
        connect,
        entry(ToggleAutoConnect,
              s.autoConnect ? QStringLiteral("Turn Off Auto Connect") : QStringLiteral("Turn On Auto Connect")),
        separator(),
        submenu(QStringLiteral("&Preferences"),
                {check(AlwaysOnTop, QStringLiteral("Always On &Top"), s.alwaysOnTop),
                 check(AutoHide, QStringLiteral("Auto&hide"), s.alwaysOnTop && s.autoHide, s.alwaysOnTop)}),
        submenu(QStringLiteral("&Attach to..."),
                {radio(AttachTop, QStringLiteral("&Top"), s.edge == 1),
                 radio(AttachLeft, QStringLiteral("&Left"), s.edge == 0),
                 radio(AttachBottom, QStringLiteral("&Bottom"), s.edge == 3),
                 radio(AttachRight, QStringLiteral("&Right"), s.edge == 2), separator(),
                 radio(AttachNone, QStringLiteral("&None"), s.edge == -2)}),
        entry(Options, QStringLiteral("&Options...")),
        entry(MessageOfTheDay, QStringLiteral("System Message of the Day...")),
        check(NewsTicker, QStringLiteral("News Ticker"), s.newsTickerShown),
        separator(),
        submenu(QStringLiteral("&Workspaces"),
                {entry(WorkspaceManager, QStringLiteral("&Workspace Manager..."), feedUp),
                 entry(Options, QStringLiteral("Auto-Launch &Options...")), separator(),
                 entry(RestoreWorkspace, QStringLiteral("&Restore Workspace"), minimized),
                 entry(MinimizeWorkspace, QStringLiteral("&Minimize Workspace"), shown), separator(),
                 entry(CloseWorkspace, QStringLiteral("&Close Workspace"), shown || minimized)}),
        separator(),
        entry(Help, QStringLiteral("&Help...\tF1")),
        entry(CheckForUpdates, QStringLiteral("Check for Software Updates...")),
        entry(SupportChat, QStringLiteral("Halv.Nyro Live Customer Support Chat")),
        entry(PremiumServices, QStringLiteral("Order a Free Trial of Premium Services")),
        entry(Referrals, QStringLiteral("Cash Referral Program")),
        separator(),
        entry(About, QStringLiteral("&About %1...").arg(s.productName)),
        separator(),
        entry(Exit, QStringLiteral("E&xit\tAlt+F4")),
    };
}

const TallybarMenuItem* TallybarMenu::Find(const std::vector<TallybarMenuItem>& items, int id)
{
    for (const Item& item : items) {
        // Skipping separators matters for id 0 only; such a search then returns the first submenu
        // heading.
        if (item.id == id && !item.isSeparator())
            return &item;
        // Depth first: a submenu's entries are searched before the items after it. The pointer
        // refers into the caller's vector, so that vector must outlive it unchanged.
        if (const Item* inner = Find(item.submenu, id))
            return inner;
    }
    return nullptr;
}
