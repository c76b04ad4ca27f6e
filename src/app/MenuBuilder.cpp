/*
 * Turns MenuItem trees into Qt menus owned by the owner widget, each command becoming the
 * ActionSet's action for its id. buildMenus makes one menu per top-level item and hands its items
 * to fillMenu, which recurses through popups. On aboutToShow every menu and sub-menu runs
 * prepareMenu, which hides sub-menus with no visible command and then calls the refresh callback.
 */
#include "app/MenuBuilder.h"

#include "app/ActionSet.h"
#include "platform/CommandIds.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace tavol {

MenuBuilder::MenuBuilder(QWidget& owner, ActionSet& actions, std::function<void()> refresh,
                         std::function<void(QMenu*)> fillBars)
    : m_owner(owner), m_actions(actions), m_refresh(std::move(refresh)), m_fill_bars(std::move(fillBars))
{
}

void MenuBuilder::fillMenu(QMenu* menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuItem::Kind::Popup: {
            QMenu* sub = menu->addMenu(item.text);
            QObject::connect(sub, &QMenu::aboutToShow, &m_owner, [this, sub] { prepareMenu(sub); });
            // Only a popup holding exactly one item, with id ID_VIEW_TOOLBAR, is treated as the
            // bars list. It is filled once now and again on each opening; Qt runs slots in
            // connection order, so prepareMenu runs before the refill.
            if (item.items.size() == 1 && item.items.front().id == ID_VIEW_TOOLBAR && m_fill_bars) {
                // The placeholder is replaced by the list of bars and panes when the menu opens.
                QObject::connect(sub, &QMenu::aboutToShow, &m_owner, [this, sub] { m_fill_bars(sub); });
                m_fill_bars(sub);
            } else {
                fillMenu(sub, item.items);
            }
            break;
        }
        case MenuItem::Kind::Command:
            // The single "Recent File" item expands into four actions with consecutive ids,
            // ID_FILE_MRU_FILE1 to ID_FILE_MRU_FILE1 + 3. Only the first takes the item's text;
            // the other three are made with an empty text.
            if (item.id == ID_FILE_MRU_FILE1) {
                for (int i = 0; i < 4; ++i)
                    menu->addAction(m_actions.make(ID_FILE_MRU_FILE1 + i, i == 0 ? item.text : QString()));
            } else {
                menu->addAction(m_actions.make(item.id, item.text));
            }
            break;
        }
    }
}

QList<QMenu*> MenuBuilder::buildMenus(const std::vector<MenuItem>& items)
{
    QList<QMenu*> menus;
    for (const MenuItem& item : items) {
        auto* menu = new QMenu(item.text, &m_owner);
        QObject::connect(menu, &QMenu::aboutToShow, &m_owner, [this, menu] { prepareMenu(menu); });
        fillMenu(menu, item.items);
        // The match is exact, ampersand included, so a popup titled "Window" would not get the
        // entry.
        if (item.text == QStringLiteral("&Window"))
            menu->addAction(m_actions.make(ID_WINDOW_MANAGER, QStringLiteral("Windows...")));
        menus.push_back(menu);
    }
    return menus;
}

void MenuBuilder::makeActions(const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::Command)
            m_actions.make(item.id, item.text);
        makeActions(item.items);
    }
}

void MenuBuilder::prepareMenu(QMenu* menu)
{
    // A sub-menu holding no command is left out.
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            bool hasCommand = false;
            for (QAction* inner : sub->actions())
                hasCommand = hasCommand || (!inner->isSeparator() && inner->isVisible());
            action->setVisible(hasCommand);
        }
    }
    if (m_refresh)
        m_refresh();
}

} // namespace tavol
