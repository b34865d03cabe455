/*
 * Builds a QMenu tree from a list of entries and finds commands in it again. Fill walks the
 * entries and calls itself for each submenu; FindAction descends the finished tree in the same
 * way. The two sides meet in the action property that Fill sets and CommandId reads.
 */
#include "appbar/menubuilder.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {
const char* const kCommandProperty = "commandId";
}

QMenu* MenuBuilder::Build(const std::vector<TallybarMenuItem>& items, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("131"));
    Fill(menu, items);
    return menu;
}

void MenuBuilder::Fill(QMenu* menu, const std::vector<TallybarMenuItem>& items)
{
    // The radio entries of one menu form one group.
    QActionGroup* group = nullptr;
    // The group pointer is local to each call, so radio entries in a submenu never exclude those
    // of the menu above.
    for (const TallybarMenuItem& item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        if (item.isSubmenu()) {
            QMenu* sub = menu->addMenu(item.text);
            sub->setEnabled(item.enabled);
            // A submenu's own action gets no id, so CommandId returns 0 for it, as it does for a
            // separator.
            Fill(sub, item.submenu);
            continue;
        }
        QAction* action = menu->addAction(item.text);
        action->setObjectName(QString::number(item.id));
        action->setProperty(kCommandProperty, item.id);
        action->setData(item.id);
        action->setEnabled(item.enabled);
        // An unchecked radio entry must be checkable too, or it could not take over the mark
        // later.
        if (item.checked || item.radio) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        if (item.radio) {
            if (!group) {
                group = new QActionGroup(menu);
                // This policy allows a menu in which no radio entry is checked; the plain
                // exclusive one would not let the checked entry be cleared.
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            group->addAction(action);
        }
        if (item.isDefault) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
            // A menu has one default action, so with several such entries the last one wins.
            menu->setDefaultAction(action);
        }
    }
}

int MenuBuilder::CommandId(const QAction* action)
{
    return action ? action->property(kCommandProperty).toInt() : 0;
}

QAction* MenuBuilder::FindAction(const QMenu* menu, int id)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (CommandId(action) == id)
            return action;
        // An action without a submenu passes null, which ends the recursion at once. The search is
        // depth first and needs a nonzero id, since 0 would match the first separator or submenu.
        if (QAction* inner = FindAction(action->menu(), id))
            return inner;
    }
    return nullptr;
}
