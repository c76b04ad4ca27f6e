#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QToolBar;

namespace tavol {

class ActionSet;
class CMainFrame;
class CProfile;
class CustomizeDialog;

// Toolbar customisation: the user toolbars (ids 59432 to 59441), made, deleted and given
// commands from the Customize dialog and kept in the profile's "Workspace" section as
// UserToolbar<id> = the bar's title, a line break, its command ids separated by commas; the
// customise button every bar ends with; and the modeless Customize dialog itself. The bars and
// the dialog are children of the frame; this keeps them by id and deletes the dialog when it goes.
// User-interface thread only.
class UserToolbars {
public:
    static constexpr int kFirst = 59432;
    static constexpr int kLast = 59441;

    // created is told of each user toolbar made from the dialog, before it is saved.
    UserToolbars(CMainFrame& frame, CProfile& profile, ActionSet& actions, std::function<void(QToolBar*)> created);
    ~UserToolbars();
    UserToolbars(const UserToolbars&) = delete;
    UserToolbars& operator=(const UserToolbars&) = delete;

    // A new user toolbar with the first free id, named name or "Custom N"; null when all ten
    // exist.
    QToolBar* create(const QString& name);
    // False when toolbar is not one of the user toolbars.
    bool remove(QToolBar* toolbar);
    // Puts the command's action on toolbar, before its customise button.
    void addCommand(QToolBar* toolbar, int id);
    std::vector<QToolBar*> bars() const;

    // The button at the end of a bar: quick hiding and showing of the bar's buttons, and
    // Customize... Added once per bar.
    void addCustomizeButton(QToolBar* toolbar);

    // Shows the Customize dialog, made the first time.
    void showDialog();
    CustomizeDialog* dialog() const;
    void closeDialog();

    // Makes again the bars the profile keeps, with their commands and buttons.
    void restore();

private:
    QToolBar* makeBar(int id, const QString& name);
    void save();

    CMainFrame& m_frame;
    CProfile& m_profile;
    ActionSet& m_actions;
    std::function<void(QToolBar*)> m_created;
    std::map<int, QToolBar*> m_bars;
    QPointer<CustomizeDialog> m_customize;
};

} // namespace tavol
