#pragma once

// Turns menu entries into a QMenu. Each command's action carries its id as
// data and as object name, so the owner dispatches on QMenu::triggered and
// tests find entries by id.

#include "appbar/tallybarmenu.h"

#include <vector>

class QAction;
class QMenu;
class QWidget;

class MenuBuilder {
public:
    // A new menu owned by parent (may be null: then the caller deletes it).
    static QMenu* Build(const std::vector<TallybarMenuItem>& items, QWidget* parent = nullptr);

    // The command id an action of a built menu stands for; 0 for none.
    static int CommandId(const QAction* action);
    // The action of a command in a built menu or its submenus.
    static QAction* FindAction(const QMenu* menu, int id);

private:
    static void Fill(QMenu* menu, const std::vector<TallybarMenuItem>& items);
};
