/*
 * Asks chain targets in order, nulls skipped: the first update answer decides the state, and an
 * enabled command goes to the first target whose OnCmdMsg accepts it.
 */
#include "app/CommandRouter.h"

namespace tavol {

CmdUI CommandRouter::update(const std::vector<CommandTarget*>& chain, int id)
{
    for (CommandTarget* target : chain) {
        CmdUI ui;
        if (target && target->OnUpdateCmdUI(id, ui))
            return ui;
    }
    CmdUI nobody;
    nobody.enabled = false;
    return nobody;
}

bool CommandRouter::route(const std::vector<CommandTarget*>& chain, int id)
{
    if (!update(chain, id).enabled)
        return false;
    for (CommandTarget* target : chain)
        if (target && target->OnCmdMsg(id))
            return true;
    return false;
}

} // namespace tavol
