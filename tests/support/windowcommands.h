#pragma once

// A window's command as the user reaches it: the enabled action of that id
// (its object name) in the window, from its toolbar or its menus.

#include <QAction>
#include <QString>
#include <QWidget>

namespace halvtest {

inline QAction* enabledCommand(const QWidget* window, int id)
{
    for (QAction* action : window->findChildren<QAction*>(QString::number(id)))
        if (action->isEnabled())
            return action;
    return nullptr;
}

} // namespace halvtest
