#pragma once

#include "platform/CommandTarget.h"

#include <vector>

namespace tavol {

// Hands a command to a chain of targets, first to last (active view, its document, its child
// frame, the main frame, the application), until one handles it. An item that no target answers
// for in its update handler is disabled, and a disabled command is not sent.
// User-interface thread only.
class CommandRouter {
public:
    static CmdUI update(const std::vector<CommandTarget*>& chain, int id);
    // True when a target handled the command.
    static bool route(const std::vector<CommandTarget*>& chain, int id);
};

} // namespace tavol
