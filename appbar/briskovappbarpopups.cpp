// The open popups as the workspaces see them, and the workspaces and dock
// menus.

#include "appbar/briskovappbar.h"
#include "appbar/briskovappbarparts.h"

#include "appbar/bartoolbar.h"
#include "common/custombutton.h"
#include "common/popupdialog.h"
#include "platform/windowbus.h"

#include <QMenu>
#include <QToolButton>

using namespace halv;
using namespace briskovappbarparts;

// --- popups and menus --------------------------------------------------------

QList<CPopupDialog*> CBriskovAppBar::Popups() const
{
    // Entries whose popup is gone or already destroyed are left out, so the result can be shorter
    // than m_popups.
    QList<CPopupDialog*> popups;
    for (const OpenPopupEntry& entry : m_popups)
        if (entry.popup && !entry.popup->isDestroyed())
            popups.append(entry.popup.data());
    return popups;
}

bool CBriskovAppBar::IsAlwaysOnTop() const
{
    return GetState().alwaysOnTop != 0;
}

void CBriskovAppBar::DestroyAllPopups()
{
    // DestroyPopups takes its list by value, so it walks a copy and a change to m_popups during
    // the loop cannot disturb it.
    DestroyPopups(m_popups);
}

void CBriskovAppBar::DestroyPopups(QList<OpenPopupEntry> popups)
{
    // Both tests run just before each call, so a popup that went away while an earlier one was
    // being destroyed is skipped.
    for (const OpenPopupEntry& entry : popups)
        if (entry.popup && halv::isWindow(entry.hwnd))
            entry.popup->DestroyWindow();
}

void CBriskovAppBar::DestroyPopup(Hwnd hwnd)
{
    // The explicit copy serves the same end as the by-value parameter of DestroyPopups. The loop
    // does not stop at the first match; an unknown handle does nothing.
    for (const OpenPopupEntry& entry : QList<OpenPopupEntry>(m_popups))
        if (entry.hwnd == hwnd && entry.popup)
            entry.popup->DestroyWindow();
}

void CBriskovAppBar::ShowPopup(Hwnd hwnd, ShowCommand command)
{
    for (const OpenPopupEntry& entry : m_popups) {
        if (entry.hwnd != hwnd || !entry.popup)
            continue;
        // Two commands minimize. Any other value ends in showNormal, which also brings a minimized
        // popup back.
        if (command == ShowCommand::Minimize || command == ShowCommand::ShowMinimized)
            entry.popup->showMinimized();
        else
            entry.popup->showNormal();
    }
}

void CBriskovAppBar::ShowWorkspacesMenu()
{
    auto* menu = new QMenu(this);
    // The menu stays open after this method returns, so it lives on the heap and deletes itself
    // when closed; the bar is its parent as a second owner.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The states are read once, when the menu opens; a later change of the workspace does not
    // alter the entries already shown.
    const auto enabled = CWorkspaceSession::EnabledCommands(m_workspace.state());
    auto add = [&](const QString& text, unsigned id, bool on) {
        // The id is captured by value because the entry is triggered after this method has
        // returned. With the bar as context object, the connection ends with the bar.
        QAction* action = menu->addAction(text, this, [this, id] { OnCommand(id); });
        action->setEnabled(on);
        return action;
    };
    // The manager entry needs both feed flags, whereas the options entry below is enabled in any
    // state.
    QAction* manager = add(QStringLiteral("&Workspace Manager..."), CWorkspaceSession::ID_WORKSPACE_MANAGER,
                           m_connected && m_link);
    menu->setDefaultAction(manager);
    add(QStringLiteral("Auto-Launch &Options..."), CWorkspaceSession::ID_AUTOLAUNCH_OPTIONS, true);
    menu->addSeparator();
    add(QStringLiteral("&Restore Workspace"), CWorkspaceSession::ID_WORKSPACE_RESTORE, enabled.restore);
    add(QStringLiteral("&Minimize Workspace"), CWorkspaceSession::ID_WORKSPACE_MINIMIZE, enabled.minimize);
    menu->addSeparator();
    add(QStringLiteral("&Close Workspace"), CWorkspaceSession::ID_WORKSPACE_CLOSE, enabled.close);
    // Without a workspaces button the point stays (0, 0), and the menu opens at the screen origin.
    QPoint at;
    if (QToolButton* button = m_toolbar->Button(ID_WORKSPACES_BUTTON)) {
        at = button->mapToGlobal(button->rect().bottomLeft());
        // The button shows no lasting check.
        connect(menu, &QMenu::aboutToHide, button, [button] { button->setChecked(false); });
    }
    menu->popup(at);
}

void CBriskovAppBar::ShowDockMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::pair<const char*, unsigned> entries[] = {
        {"&Top", TallybarCmd::AttachTop},
        {"&Left", TallybarCmd::AttachLeft},
        {"&Bottom", TallybarCmd::AttachBottom},
        {"&Right", TallybarCmd::AttachRight}};
    for (const auto& [text, id] : entries) {
        // Before C++20 a lambda cannot capture a structured binding, so the id is copied into a
        // plain constant first.
        const unsigned command = id;
        menu->addAction(QString::fromLatin1(text), this, [this, command] { OnCommand(command); });
    }
    // The popup position is in screen coordinates, hence the mapping from the button's own. The
    // button must exist when this is called.
    menu->popup(m_dockedButton->mapToGlobal(m_dockedButton->rect().bottomLeft()));
}
