/*
 * Keeps one QAction per command id, made on demand as a child of the given owner and wired to the
 * routing callback. make sets up an action once (id as object name and property, status prompt,
 * checkable state, look group); refresh later pulls enabled, checked and temporary text from the
 * command chain for every action made so far.
 */
#include "app/ActionSet.h"

#include "app/CommandRouter.h"
#include "app/MenuResources.h"
#include "platform/CommandIds.h"

#include <QAction>
#include <QActionGroup>

namespace tavol {

ActionSet::ActionSet(QObject& owner, std::function<void(int id)> route)
    : m_owner(owner), m_route(std::move(route)), m_looks(new QActionGroup(&owner))
{
    m_looks->setExclusive(true);
}

bool ActionSet::isLook(int id)
{
    // Every id in this closed range counts as a look, so the look ids have to stay consecutive.
    return id >= ID_VIEW_APPLOOK_WIN_2000 && id <= ID_VIEW_APPLOOK_OFF_2007_AQUA;
}

QAction* ActionSet::make(int id, const QString& text)
{
    if (QAction* existing = find(id))
        return existing;
    auto* action = new QAction(text, &m_owner);
    action->setObjectName(QString::number(id));
    action->setProperty(kCommandProperty, id);
    action->setStatusTip(commandPrompt(id));
    if (isLook(id)) {
        action->setCheckable(true);
        action->setActionGroup(m_looks);
    }
    // Shown with their box from the start, ticked or not.
    if (id == ID_VIEW_PROOF_COLOURS || id == ID_VIEW_GAMUT_WARNING)
        action->setCheckable(true);
    // With the owner as context, the connection ends with the owner; an empty route makes
    // triggering do nothing.
    QObject::connect(action, &QAction::triggered, &m_owner, [this, id] {
        if (m_route)
            m_route(id);
    });
    m_actions[id] = action;
    return action;
}

QAction* ActionSet::find(int id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

int ActionSet::commandOf(const QAction* action)
{
    const QVariant id = action ? action->property(kCommandProperty) : QVariant();
    return id.isValid() ? id.toInt() : -1;
}

void ActionSet::refresh(const std::vector<CommandTarget*>& chain)
{
    for (const auto& [id, action] : m_actions) {
        const CmdUI ui = CommandRouter::update(chain, id);
        action->setEnabled(ui.enabled);
        // An item that says more for now ("Undo Move picture") keeps its own text to go back to.
        if (!ui.text.isEmpty()) {
            // The original text is stored only the first time, so a second temporary text cannot
            // overwrite it; it is put back and the property cleared once the chain gives no text.
            if (!action->property("ownText").isValid())
                action->setProperty("ownText", action->text());
            action->setText(ui.text);
        } else if (action->property("ownText").isValid()) {
            action->setText(action->property("ownText").toString());
            action->setProperty("ownText", QVariant());
        }
        // Once an answer makes an action checkable it stays so; setChecked is applied only to
        // checkable actions.
        if (ui.checked || ui.radio)
            action->setCheckable(true);
        if (action->isCheckable())
            action->setChecked(ui.checked);
    }
}

} // namespace tavol
