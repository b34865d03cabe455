#pragma once

// Context menu 131 of the Tallybar as data: what the entries say, which are
// checked, radio-marked, grayed or the default, computed from the feed state
// and the bar's settings alone. MenuBuilder turns the result into a QMenu.

#include "feedwire/suiteconstants.h"
#include <QString>
#include <vector>

// Command ids of the menu.
namespace TallybarCmd {
inline constexpr int Connect = 22776;
inline constexpr int ToggleAutoConnect = 33112;
inline constexpr int AlwaysOnTop = 32771;
inline constexpr int AutoHide = 32772;
inline constexpr int AttachTop = 22778;
inline constexpr int AttachLeft = 22779;
inline constexpr int AttachBottom = 22780;
inline constexpr int AttachRight = 22781;
inline constexpr int AttachNone = 22782;
inline constexpr int Options = 22775;
inline constexpr int MessageOfTheDay = 32793;
inline constexpr int NewsTicker = 32798;
inline constexpr int WorkspaceManager = 22785;
inline constexpr int RestoreWorkspace = 22788;
inline constexpr int MinimizeWorkspace = 22786;
inline constexpr int CloseWorkspace = 22787;
inline constexpr int Help = 57670;
inline constexpr int CheckForUpdates = 32794;
inline constexpr int SupportChat = 32796;
inline constexpr int PremiumServices = 32797;
inline constexpr int Referrals = 32795;
inline constexpr int About = 32773;
inline constexpr int Exit = 10108;
} // namespace TallybarCmd

// What the menu depends on, read when it opens.
struct TallybarMenuState {
    bool menuAllowed = true;     // cleared while a workspace is being launched
    bool connected = false;      // the feed client reports a server connection
    bool link = false;           // the admin link to the feed client is up
    bool alwaysOnTop = false;
    bool autoHide = false;
    int edge = -2;               // 0 left, 1 top, 2 right, 3 bottom, -2 floating
    int workspaceState = 0;      // 0 none, 1 shown, 2 minimized
    bool autoConnect = false;    // GetAutoConnect() when the menu opens
    bool newsTickerShown = false; // the dialog exists, is visible and its flag is set
    QString productName = QString::fromLatin1(halv::kProductName);
};

struct TallybarMenuItem {
    int id = 0;                 // 0 for a separator or a submenu
    QString text;               // empty for a separator
    bool checked = false;       // check mark
    bool radio = false;         // radio mark (shown only when checked)
    bool enabled = true;
    bool isDefault = false;     // drawn bold
    std::vector<TallybarMenuItem> submenu;

    bool isSeparator() const { return id == 0 && text.isEmpty(); }
    bool isSubmenu() const { return !submenu.empty(); }
};

class TallybarMenu {
public:
    // The entries of the menu in order; empty when no menu is allowed.
    static std::vector<TallybarMenuItem> Build(const TallybarMenuState& state);

    // The connect entry's text for the two feed flags.
    static QString ConnectText(bool connected, bool link);

    // The entry with the id, searched through the submenus; null when absent.
    static const TallybarMenuItem* Find(const std::vector<TallybarMenuItem>& items, int id);
};
