#pragma once

#include "app/MenuResources.h"

#include <QList>
#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace tavol {

class ActionSet;

// Builds menus from their data (MenuResources): each command item becomes the set's action of
// its id, the first recent file stands for the four recent-file actions, and a popup holding
// only the toolbar placeholder becomes the list of bars and panes, filled anew each time it opens.
// Each menu refreshes the commands' state as it opens and leaves out its sub-menus that hold no
// command. The menus belong to the owner. User-interface thread only.
class MenuBuilder {
public:
    // refresh brings every command's state up to date; fillBars fills a menu with the bars and
    // panes.
    MenuBuilder(QWidget& owner, ActionSet& actions, std::function<void()> refresh,
                std::function<void(QMenu*)> fillBars);

    // One menu per top-level item, as the menu bar shows them; the "&Window" menu ends with
    // "Windows...".
    QList<QMenu*> buildMenus(const std::vector<MenuItem>& items);
    // Adds items to menu.
    void fillMenu(QMenu* menu, const std::vector<MenuItem>& items);
    // Makes the actions of every command among items (and their sub-items) without a menu.
    void makeActions(const std::vector<MenuItem>& items);

private:
    void prepareMenu(QMenu* menu);

    QWidget& m_owner;
    ActionSet& m_actions;
    std::function<void()> m_refresh;
    std::function<void(QMenu*)> m_fill_bars;
};

} // namespace tavol
