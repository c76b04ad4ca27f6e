#pragma once

#include <QString>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QActionGroup;
class QObject;

namespace tavol {

class CommandTarget;

// The actions that stand for the commands in menus, bars and context menus: one per command id,
// made the first time an item asks for it, with the item's text and the command's status prompt.
// The visual looks share one exclusive group. Triggering an action hands its id to the route.
// The actions are children of the owner given when the set is made; the set only keeps them by
// id. User-interface thread only.
class ActionSet {
public:
    // The property that carries an action's command id (toolbars are saved by it).
    static constexpr const char* kCommandProperty = "tavolCommand";

    ActionSet(QObject& owner, std::function<void(int id)> route);

    // The action of id, made with text if there is none yet (an existing one keeps its text).
    QAction* make(int id, const QString& text);
    // The action of id, null if none has been made.
    QAction* find(int id) const;
    // The command id an action carries; -1 for an action that stands for no command.
    static int commandOf(const QAction* action);
    static bool isLook(int id);

    // Sets enabled, checked and radio state of every action as the chain answers for it.
    void refresh(const std::vector<CommandTarget*>& chain);

private:
    QObject& m_owner;
    std::function<void(int id)> m_route;
    QActionGroup* m_looks;
    std::map<int, QAction*> m_actions;
};

} // namespace tavol
