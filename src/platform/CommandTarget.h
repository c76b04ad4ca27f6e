#pragma once

#include <QString>

namespace tavol {

// The state an update handler gives a menu item or toolbar button before it is shown.
struct CmdUI {
    bool enabled = true;
    bool checked = false;
    bool radio = false; // checked shows as a radio mark
    QString text;       // the item's text when it says more than its menu's (empty: as it stands)
};

// Something commands are routed to: a view, a document, a frame, the application.
// User-interface thread only.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Handles the command and returns true, or returns false to let the next target try.
    virtual bool OnCmdMsg(int id) = 0;
    // Fills in the item's state and returns true when this target handles the command; false
    // lets the next target answer. An item nobody answers for is disabled.
    virtual bool OnUpdateCmdUI(int id, CmdUI& ui)
    {
        (void)id;
        (void)ui;
        return false;
    }
};

} // namespace tavol
