/*
 * Keeps the user's own toolbars, each under a number from kFirst to kLast, both in the frame and
 * in the profile's Workspace section. Each number has one entry holding the bar's title, a
 * newline, then its command ids joined by commas. create, addCommand and remove change the map of
 * bars and then call save, which rewrites the entry of every number. restore rebuilds the bars
 * from those entries and gives each one the options button, whose menu hides or shows buttons and
 * opens the one customise dialog.
 */
#include "app/UserToolbars.h"

#include "app/ActionSet.h"
#include "app/CustomizeDialog.h"
#include "app/MainFrame.h"
#include "app/Profile.h"
#include "platform/CommandIds.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace tavol {

namespace {

const char* const kWorkspace = "Workspace";

std::string entryOf(int id)
{
    return "UserToolbar" + std::to_string(id);
}

} // namespace

UserToolbars::UserToolbars(CMainFrame& frame, CProfile& profile, ActionSet& actions,
                           std::function<void(QToolBar*)> created)
    : m_frame(frame), m_profile(profile), m_actions(actions), m_created(std::move(created))
{
}

UserToolbars::~UserToolbars()
{
    delete m_customize;
}

void UserToolbars::addCustomizeButton(QToolBar* toolbar)
{
    // Makes a second call harmless: a direct child with this name means the bar already has its
    // button.
    if (toolbar->findChild<QToolButton*>(QStringLiteral("customizeButton"), Qt::FindDirectChildrenOnly))
        return;
    auto* button = new QToolButton(toolbar);
    button->setObjectName(QStringLiteral("customizeButton"));
    button->setText(QStringLiteral("\u00BB"));
    button->setToolTip(QStringLiteral("Toolbar Options"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    // Quick customisation: each button of the bar can be hidden and shown again from here.
    QMenu* quick = menu->addMenu(QStringLiteral("Add or Remove Buttons"));
    // The list is rebuilt each time the menu opens, so it includes commands added since. Only
    // actions with a command id are listed, and each is named by its text before any tab.
    QObject::connect(menu, &QMenu::aboutToShow, toolbar, [toolbar, quick] {
        quick->clear();
        for (QAction* action : toolbar->actions()) {
            if (action->isSeparator() || ActionSet::commandOf(action) < 0)
                continue;
            QAction* toggle = quick->addAction(action->text().section(QLatin1Char('\t'), 0, 0));
            toggle->setCheckable(true);
            toggle->setChecked(action->isVisible());
            // Only visibility changes here. save writes the command whether it is shown or hidden.
            QObject::connect(toggle, &QAction::toggled, action, &QAction::setVisible);
        }
    });
    menu->addAction(m_actions.find(ID_VIEW_CUSTOMIZE));
    button->setMenu(menu);
    toolbar->addSeparator();
    toolbar->addWidget(button);
}

QToolBar* UserToolbars::create(const QString& name)
{
    int id = kFirst;
    // Takes the lowest free number, so a removed bar's number is used again. With kFirst and
    // kFirst+1 taken, the new bar gets kFirst+2 and the default name "Custom 3".
    while (id <= kLast && m_bars.count(id))
        ++id;
    if (id > kLast)
        return nullptr;
    QToolBar* toolbar = makeBar(id, name.isEmpty() ? QStringLiteral("Custom %1").arg(id - kFirst + 1) : name);
    if (m_created)
        m_created(toolbar);
    save();
    return toolbar;
}

QToolBar* UserToolbars::makeBar(int id, const QString& name)
{
    auto* toolbar = new QToolBar(name, &m_frame);
    // The object name is the bar's number, which is unique among these bars.
    toolbar->setObjectName(QString::number(id));
    toolbar->setIconSize(QSize(16, 16));
    m_frame.addToolBar(Qt::TopToolBarArea, toolbar);
    m_bars[id] = toolbar;
    return toolbar;
}

bool UserToolbars::remove(QToolBar* toolbar)
{
    for (auto it = m_bars.begin(); it != m_bars.end(); ++it) {
        if (it->second == toolbar) {
            m_bars.erase(it);
            m_frame.removeToolBar(toolbar);
            // Deletion waits for the event loop, so a bar removed from one of its own handlers is
            // not deleted while it is still running.
            toolbar->deleteLater();
            save();
            return true;
        }
    }
    return false;
}

void UserToolbars::addCommand(QToolBar* toolbar, int id)
{
    QAction* action = m_actions.find(id);
    if (!toolbar || !action)
        return;
    // Commands go before the customise button's separator.
    const QList<QAction*> actions = toolbar->actions();
    QAction* before = nullptr;
    // Searches from the end for the last separator. Without one, before stays null and the command
    // is appended.
    for (int i = int(actions.size()) - 1; i >= 0; --i) {
        if (actions[i]->isSeparator()) {
            before = actions[i];
            break;
        }
    }
    toolbar->insertAction(before, action);
    save();
}

std::vector<QToolBar*> UserToolbars::bars() const
{
    std::vector<QToolBar*> out;
    for (const auto& [id, bar] : m_bars)
        out.push_back(bar);
    return out;
}

void UserToolbars::showDialog()
{
    if (!m_customize)
        m_customize = new CustomizeDialog(m_frame);
    m_customize->show();
    m_customize->raise();
}

CustomizeDialog* UserToolbars::dialog() const
{
    return m_customize;
}

void UserToolbars::closeDialog()
{
    if (m_customize)
        m_customize->close();
}

void UserToolbars::save()
{
    for (int id = kFirst; id <= kLast; ++id) {
        const auto found = m_bars.find(id);
        if (found == m_bars.end()) {
            // A number with no bar has its entry deleted, so a removed bar does not come back on
            // restore.
            m_profile.DeleteProfileEntry(kWorkspace, entryOf(id));
            continue;
        }
        QStringList commands;
        for (QAction* action : found->second->actions())
            if (const int command = ActionSet::commandOf(action); command >= 0)
                commands << QString::number(command);
        m_profile.WriteProfileString(
            kWorkspace, entryOf(id),
            (found->second->windowTitle() + QLatin1Char('\n') + commands.join(QLatin1Char(','))).toStdString());
    }
}

void UserToolbars::restore()
{
    for (int id = kFirst; id <= kLast; ++id) {
        const QString stored = QString::fromStdString(m_profile.GetProfileString(kWorkspace, entryOf(id)));
        if (stored.isEmpty())
            continue;
        QToolBar* toolbar = makeBar(id, stored.section(QLatin1Char('\n'), 0, 0));
        // Ids that the action set does not find are dropped, so the bar shows only the commands
        // that still exist.
        for (const QString& command : stored.section(QLatin1Char('\n'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (QAction* action = m_actions.find(command.toInt()))
                toolbar->addAction(action);
        // restore calls neither save nor the creation callback; only create does.
        addCustomizeButton(toolbar);
    }
}

} // namespace tavol
