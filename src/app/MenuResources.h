#pragma once

#include <QKeySequence>
#include <QString>
#include <vector>

namespace tavol {

// One entry of a menu as data: a command (text and id), a separator, or a popup with items.
// In texts, '&' marks the access key and "\t" leads the shortcut shown at the right.
struct MenuItem {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    QString text;
    int id = 0;
    std::vector<MenuItem> items;

    static MenuItem command(QString text, int id) { return {Kind::Command, std::move(text), id, {}}; }
    static MenuItem separator() { return {Kind::Separator, {}, 0, {}}; }
    static MenuItem popup(QString text, std::vector<MenuItem> items) { return {Kind::Popup, std::move(text), 0, std::move(items)}; }
};

struct Accelerator {
    QKeySequence keys;
    int id;
};

// The menu bar shown while no composition is open.
std::vector<MenuItem> menuWithoutDocument();
// The menu bar shown while a composition is active.
std::vector<MenuItem> menuWithDocument();
// Menu 313, the page view's context menu, registered under kContextMenuName (view/ViewHost.h).
std::vector<MenuItem> contextMenu();
// The page list's context menu, registered under kPageListMenuName (view/ViewHost.h).
std::vector<MenuItem> pageListMenu();
// Keys that send commands wherever the focus is in the main window.
std::vector<Accelerator> acceleratorTable();
// The status bar prompt of a framework command under the pointer; empty for the program's own.
QString commandPrompt(int id);
// The prompt shown when the pointer is over no command.
QString idlePrompt();

} // namespace tavol
